#pragma once
// YValueControl: the base of every control that shows and edits a value object (trackers, knobs,
// value buttons, switchers, the drag-edited controls). A static-text control whose caption
// always shows the value's text; it binds a value and, for interval controls, a maximum value,
// and may own both. It supplies the value bar, the change notification, the saved state, reset
// to the default, the right-click parameter menu and the small editing operations. GUI thread
// (the caption is replaced through YStatic's locked handle).

#include <cstdint>
#include <memory>

#include "gui/widgets/basic/static.h"

namespace veltrane::inline gui {

class YValue;

class YValueControl : public YStatic {
public:
    enum ValueFlags : uint8_t {
        kHorizontal = 0x01,
        kOwnsValue = 0x02,
        kOwnsMaxValue = 0x04,
        kChoicePopup = 0x08,
        kTextEntry = 0x10,
        kKeepOrder = 0x40,
        kGroupedPopup = 0x80,
    };
    enum MenuFlags : uint8_t { kParameterMenu = 0x01, kCaptionStyle = 0x02 };
    /// The style colour the value bar and the caption tint use until styles give a value colour.
    static constexpr int32_t kValueColourIndex = 3;

    YValueControl(YControl* parent, const YString& name, YValue* value = nullptr, bool ownsValue = false,
                  YValue* maxValue = nullptr, bool ownsMaxValue = false);
    /// Deletes the owned values and the editor.
    ~YValueControl() override;

    /// The caption attributes, then the "value" and "maxvalue" children through the type
    /// registry (owned; null for an unknown type).
    void ReadXml(YXmlNode& element) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// Every value control stretches along x only.
    uint8_t GetPlasticAxes() override { return 1; }
    /// The control base's arrangement, then the style's inner and client rectangles
    /// (YStyle::GetClientRects) are stored and the value text rebuilt.
    void Arrange() override;
    /// The value bar from the value's origin to its position, then the caption (the value text)
    /// in the style's client rectangle: a tracker's value field where its style shows one.
    void Paint(YDrawer& drawer) override;
    void Actualise() override;
    bool SaveState(YXmlNode& node) override;
    void LoadState(YXmlNode& node) override;
    void OnStateLoaded() override;
    /// Replaces the value (an owned one is deleted); the maximum value stays.
    virtual void SetValue(YValue* value, bool owns);
    virtual YString GetDefaultParameterName() { return YString(); }
    /// The linked label's caption text, else GetDefaultParameterName.
    virtual YString GetParameterName();
    /// The caption a style shows as the control's label: a new empty single-line caption here;
    /// the knob answers a share of its own label.
    virtual YCaptionRef GetLabelCaption();

    /// Rebuilds the caption from the value (swapping interval ends out of order first).
    void UpdateValueText();
    /// A right click (event given) opens the menu or resets by the "RightClickDefault" gesture;
    /// without an event it resets. True when handled or changed.
    bool ResetToDefault(const InputEvent* event = nullptr);
    void ShowParameterMenu();
    /// The parameter menu under the name the composite widgets use.
    void ShowValueMenu() { ShowParameterMenu(); }
    void OnParameterMenu(int32_t command);
    void StepValue(int32_t units, bool onMaximum);
    void SetNormalisedValue(double x, bool onMaximum);
    /// A press starts the tap, a release hands the elapsed period to the value.
    void Tap(bool press, bool onMaximum);
    /// Opens text entry ("Enter new value" or "Enter new maximum value", then " : " and the
    /// parameter name when there is one) for the value or the maximum value; the dialog becomes
    /// the control's editor, replacing (and deleting) the previous one. Nothing without that
    /// value. Goes through the installed TextEntryService, else the edit dialogs.
    void EditAsText(bool maximum);
    /// The result of text entry: the text is read (a text the value cannot read leaves it as it
    /// was), clamped, and the change runs either way.
    void OnValueText(const YString& text);
    void OnMaxValueText(const YString& text);
    /// Opens the grid, the popup window of sections or the popup menu of the value's entries
    /// (through ChoicePopupService); nothing without a value or without kChoicePopup.
    void ShowChoicePopup();
    /// The choice popup under the name the composite widgets use.
    void ShowChoiceMenu() { ShowChoicePopup(); }
    /// The chosen entry index (-1: nothing chosen) becomes the value; the change runs even when
    /// the entry was already the current one.
    void OnChoiceSelected(int32_t index);
    /// The next (+1) or previous (-1) entry, wrapping at both ends; only for a discrete value
    /// without a maximum value.
    void StepChoice(int32_t direction);
    /// The bar's rectangle in the content rectangle (empty extent when o = v).
    YPixelRect BarRect() const;
    /// The inner and client rectangles (control pixels) the style gave at the last arrangement;
    /// the content rectangle with a style that is no YStyle.
    const YPixelRect& InnerRect() const { return innerRect_; }
    const YPixelRect& ValueTextRect() const { return valueTextRect_; }

    /// The process-wide tap start (ms, 0 when none); shared by all value controls.
    static int64_t& TapStartTime();
    /// The millisecond clock of taps (tests install a virtual one; null: the system's).
    using TapClock = int64_t (*)();
    static void SetTapClock(TapClock clock);

    YValue* Value() const { return value_; }
    YValue* MaxValue() const { return maxValue_; }

    uint8_t valueFlags = kHorizontal | kChoicePopup | kTextEntry | 0x20 | kGroupedPopup;
    uint8_t menuFlags = kParameterMenu;  // the value menu is on until a control turns it off
    int16_t barAlpha = 0;
    int16_t colourAmount = -1;
    uint8_t valueCaptionAlpha = 255;
    int32_t captionAlphaMetric = -1;
    int32_t captionTintMetric = -1;
    std::unique_ptr<YControl> editor;

private:
    YValue* ChosenValue(bool onMaximum) const { return onMaximum ? maxValue_ : value_; }
    void DeleteOwned();
    uint32_t ValueColour(YDrawer& drawer) const;

    YValue* value_ = nullptr;
    YValue* maxValue_ = nullptr;
    YPixelRect innerRect_;
    YPixelRect valueTextRect_;
};

}  // namespace veltrane::inline gui
