#pragma once
// YSelector ("selector"): shows named items side by side, or as a grid, and lets the user pick
// one by a click or with the Left and Right keys. The items are either a free list (AddItem) or
// the choices of a bound choice value, which then takes the picked index. The selection is a
// bindable cell, so an owner may keep it in a variable of its own. GUI thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/events/caption_ref.h"
#include "core/base/ystring.h"
#include "gui/widgets/basic/bindable_cell.h"
#include "gui/widgets/values/value_control.h"

namespace veltrane::inline gui {

class YValue;

class YSelector : public YValueControl {
public:
    enum SelectorFlags : uint8_t { kGrid = 0x01 };
    /// The control type of selectors.
    static constexpr int32_t kControlType = 20;
    /// The style metric of the selected item's gradient depth.
    static constexpr int32_t kSelectedGradientMetric = 34;

    struct Item {
        YPixelRect rect{0, 0, -1, -1};
        YCaptionRef caption;
    };

    /// With a value and `fill`, the items are the value's choices and its choice is selected.
    YSelector(YControl* parent, const YString& name, YValue* value = nullptr, bool ownsValue = false, bool fill = true);
    ~YSelector() override;

    /// Appends an item showing the caption (centred both ways); returns its index.
    virtual int32_t AddItem(const YCaptionRef& caption);
    virtual int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
    const Item& ItemAt(int32_t index) const { return items_[static_cast<size_t>(index)]; }
    /// One item per choice of the value, then the value's choice selected.
    void FillFromValue(YValue& value);
    /// Selects the item (clamped into the items); a write that leaves the selection as it was
    /// does nothing more. Otherwise the value takes the index, the layout is redone and, with
    /// `notify`, the change event is posted.
    void Select(int32_t index, bool notify);
    int32_t Selected() const { return selection.Get(); }
    int32_t Hover() const { return hover_; }
    /// The value's choice: round(normalised position x (count - 1)), 0 below two choices.
    static int32_t ChoiceOf(const YValue& value);
    /// The hovered item's fill: the colour at alpha ((A + 1) * 30) / 256.
    static uint32_t HoverColour(uint32_t colour);

    void ReadXml(YXmlNode& element) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    uint8_t GetPlasticAxes() override;
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    void Actualise() override;
    bool OnEvent(InputEvent& event) override;
    /// The link cursor over the whole control.
    int32_t HitTestFrame(YPixelPoint point) override;
    bool SaveState(YXmlNode& node) override;
    void LoadState(YXmlNode& node) override;
    void SetValue(YValue* value, bool owns) override;

    /// The index of the selected item.
    YBindableCell<int32_t> selection{0};
    /// Columns of the grid mode.
    int32_t columns = 1;
    /// Added to the widest and tallest caption when measuring.
    int32_t itemMargin = 2;
    uint8_t selectorFlags = 0;

private:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    int32_t ItemAt(YPixelPoint point) const;
    void SetHover(int32_t index);
    /// The selection clamped into the items, passed to the value, then a relayout.
    void TakeSelection();

    std::vector<Item> items_;
    int32_t hover_ = -1;
};

/// Builds a selector as a child of the parent (which owns it) over the value (borrowed, it must
/// outlive the selector; null: a free list filled with AddItem).
using SelectorConstruction = std::function<YSelector*(YControl* parent, const YString& name, YValue* value)>;

/// Replaces the selector class CreateSelector builds (tests); an empty function brings back
/// YSelector itself.
void SetSelectorClass(SelectorConstruction construction);

/// A new selector: the installed class, else a YSelector over the value (not owned, filled).
YSelector* CreateSelector(YControl* parent, const YString& name, YValue* value);

/// Installs the GUI definitions' creator of "selector" (the GUI's start does this).
void InstallSelectorCreator();

}  // namespace veltrane::inline gui
