#pragma once
// YCollapsibleContainer: a panel whose content folds away to give its room to other editors. A
// "Collapse" button shows while expanded, an "Expand" button (optionally placed in another part
// of the window) while collapsed. Collapsing shrinks the top window by as much as it grew when
// the panel was last expanded; the state is saved as "CollapsedState". GUI thread.

#include <cstdint>

#include "core/events/event.h"
#include "gui/control/control.h"
#include "gui/widgets/basic/cell.h"

namespace veltrane::inline gui {

class YButton;
class YLayout;
class YPanel;

class YCollapsibleContainer : public YControl {
public:
    enum Options : uint8_t { kRestoreWindowSize = 0x01, kAdjustExpandButton = 0x02 };
    struct Ratios {
        int32_t x = 100;
        int32_t y = 100;
    };

    /// `panelSide` 0..3 (left, right, top, bottom): the side the panel folds to; `buttonSide`
    /// the side layout that holds the collapse button. `expandParent` (may be null: the panel)
    /// and `expandLayout` (may be null) receive the expand button; both are borrowed.
    YCollapsibleContainer(YControl* parent, const YString& name, const YString& title, int32_t buttonSide,
                          int32_t panelSide, YControl* expandParent = nullptr, YLayout* expandLayout = nullptr,
                          bool titleOnCollapseButton = false, bool verticalTitle = false);

    /// The control base's borders; the first time the ratio pairs are taken from the panel's.
    void UpdateLayoutBorder() override;
    /// Applies a state changed by loading or by the bound byte.
    void Actualise() override;
    /// The base's reset; a collapsed panel is expanded.
    void ResetState() override;
    void NotifyChange(YControl* child) override;
    bool SaveState(YXmlNode& node) override;
    /// A missing "CollapsedState" loads as collapsed; applied by the next Actualise.
    void LoadState(YXmlNode& node) override;

    /// The click of both buttons: flips the state, applies it and resizes the window.
    void OnToggle();
    /// Brings the buttons, the content and the layout into line with the state.
    void ApplyCollapsedState();
    bool IsPanelCollapsed() const { return collapsedState.Get() != 0; }

    YPanel* content = nullptr;
    YButton* collapseButton = nullptr;
    YButton* expandButton = nullptr;
    YString title;
    bool horizontal = false;
    YCell collapsedState;
    bool changed = false;
    bool applied = false;
    int32_t windowGrowthX = -1;
    int32_t windowGrowthY = -1;
    bool expandButtonElsewhere = false;
    bool ownRatios = false;
    Ratios collapsedRatios;
    Ratios expandedRatios;
    YControl* linkedRatioControl = nullptr;  // borrowed; its ratios follow the state
    Ratios linkedCollapsedRatios;
    Ratios linkedExpandedRatios;
    YLayout* expandLayout = nullptr;  // borrowed
    uint8_t options = kRestoreWindowSize;

private:
    void OnToggleClick(YEventArgs32B& args);
    bool ExpandButtonMayShow() const;
};

}  // namespace veltrane::inline gui
