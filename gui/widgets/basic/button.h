#pragma once
// YButton: the push button, switch button, radio button (buttons sharing one integer) and modal
// dialog button; YRepeaterButton repeats its click while held. GUI thread; caption setters take
// the control's lock.
//
// Teardown runs in member order: a button first releases its click event (its listeners are
// disconnected), then its wide, flagged and switched captions, then the button base's state and
// reset events, then the static-text part.

#include <cstdint>

#include "core/events/event.h"
#include "gui/control/gui_timer.h"
#include "gui/widgets/basic/cell.h"
#include "gui/widgets/basic/static.h"

namespace veltrane::inline gui {

/// The static text with the two events every button has. Built with a fresh empty caption of
/// its own (the control holds the only share).
class YButtonBase : public YStatic {
public:
    YButtonBase(YControl* parent, const YString& name);

    /// The control base's reset, then resetEvent at once with {no queue, the button, 0}.
    void OnResetState();
    void ResetState() override { OnResetState(); }
    /// Raises stateEvent at once with {no queue, the button, value}.
    void RaiseStateEvent(int64_t value);

    YEvent24 resetEvent;
    YEvent32B stateEvent;
};

class YButton : public YButtonBase {
public:
    enum Flags : uint8_t {
        kHasSwitchedCaption = 0x01,
        kMousePressed = 0x02,
        kKeyPressed = 0x04,
        kSwitchable = 0x10,
        kToggleOnClick = 0x20,
        kUnswitchable = 0x40,
        kWideCaption = 0x80,
    };
    enum Flags2 : uint8_t { kButtonColored = 0x01, kDefaultButton = 0x04 };
    /// Content type "button", shows focus. The control takes a share of `caption` (an empty
    /// handle leaves it a fresh empty caption); the three state captions start as fresh empty
    /// ones. A handler that names a receiver (YEvent::MakeListener) is connected to clickEvent
    /// as it is, duplicates included; one without a receiver connects nothing.
    YButton(YControl* parent, const YString& name, const YCaptionRef& caption, const YListenerRecord& handler = {});
    ~YButton() override;
    /// A standard dialog button of kind 0 to 5 (Ok, Cancel, Close, Yes, No, Process); any other
    /// kind has an empty caption. Owned by the parent.
    static YButton* YButton_Standard(YControl* parent, const YString& name, int32_t kind);

    void ReadXml(YXmlNode& element) override;
    /// The control base's, then a press in progress is cancelled.
    void Arrange() override;
    /// Pressed (8) while on, mouse-pressed or key-pressed.
    uint8_t GetDrawState() override;
    bool PaintBackground(YDrawer& drawer) override;
    bool OnEvent(InputEvent& event) override;
    int32_t HitTestFrame(YPixelPoint point) override;
    bool SaveState(YXmlNode& node) override;
    void LoadState(YXmlNode& node) override;
    /// Makes the caption private with text-layout flags 0.
    void OnCaptionChanged(YCaptionRef& caption) override;
    /// The wide caption when it fits, else the flagged, switched or normal one.
    YCaptionRef GetCaption(YDrawer* drawer, int32_t availableWidth, int32_t availableHeight) override;
    using YStatic::GetCaption;

    /// Switch state and change event, then the click event (queued; raised at once and ending
    /// the window's modal run for a modal button).
    virtual void Click(YPixelPoint position);
    virtual bool OnPress(YPixelPoint position);
    /// Clicks only when the position (window coordinates) lies on the button.
    virtual void OnRelease(YPixelPoint position);
    virtual void OnKeyPress(YPixelPoint position);
    /// Enter released: Click with the same position.
    virtual void OnKeyRelease(YPixelPoint position);

    /// A radio button switches on by the radio rule (false leaves an off one off); any other
    /// button takes the state.
    void SetSwitched(bool on);
    bool IsOn() const;
    void SetSwitchedValue(int32_t value);
    void SetUnswitchedValue(int32_t value);
    void SetGroup(int32_t* group);
    void SetShowBackground(bool show);
    void SetSwitchedCaption(const YCaptionRef& caption);
    void SetFlaggedCaption(const YCaptionRef& caption);
    void SetWideCaption(const YCaptionRef& caption);
    void ClearSwitchedCaption();
    /// Makes the button its window's default button (Enter presses it) with font 1.
    void SetDefaultButton();

    // What every measure and arrangement reads (GetCaption, Arrange) first, in one cache line.
    uint8_t buttonFlags = kToggleOnClick;
    uint8_t buttonFlags2 = 0;
    YCell switchedState;
    YCell flagState;
    int32_t* group = nullptr;
    YCaptionRef switchedCaption;
    YCaptionRef flaggedCaption;
    YCaptionRef wideCaption;
    int32_t switchedValue = 0;
    int32_t unswitchedValue = -1;
    YButton* nextInGroup = nullptr;
    int32_t backgroundColourIndex = -1;
    uint32_t backgroundColour = 0x00FFFFFF;
    uint8_t pressedAlpha = 255;
    uint8_t backgroundAlpha = 255;
    int8_t highlightOverride = -1;
    bool circularShape = false;
    bool highlightState = false;
    bool invertedBackground = false;
    YEvent32B clickEvent;

protected:
    /// The radio rule; true when something changed.
    bool SwitchRadio();
    void SetSwitchedState(bool on);

private:
    void ReplaceExtraCaption(YCaptionRef& field, const YCaptionRef& caption);
};

class YRepeaterButton : public YButton, public YTimer {
public:
    YRepeaterButton(YControl* parent, const YString& name, const YCaptionRef& caption,
                    const YListenerRecord& handler = {});

    void Arrange() override;
    bool OnPress(YPixelPoint position) override;
    void OnRelease(YPixelPoint position) override;
    void OnKeyPress(YPixelPoint position) override;
    void OnKeyRelease(YPixelPoint position) override;
    /// The repeat step: a click, then the next interval a tenth shorter, at least the minimum.
    void OnTimer() override;
    void Stop();

    int32_t currentInterval = 0;
    int32_t minimalInterval = 40;
    int32_t firstDelay = 500;
};

}  // namespace veltrane::inline gui
