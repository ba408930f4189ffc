#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/events/caption_ref.h"
#include "core/events/event.h"
#include "core/base/ystring.h"

namespace veltrane::inline gui {
class YControl;
}

namespace veltrane::inline core {

/// A slot in which the caption bar keeps an object with a command (the holder of its button).
struct YCommandAttachment {
    int32_t tag = -1;  // four-character code; -1 = free
    int32_t kind = 0;
    std::shared_ptr<void> object;  // its deleter frees an owned object, does nothing otherwise
};

/// A named command or switch that a window registers with a control: caption, help text, a
/// one-byte state that can be saved with the window's state, and the event that carries its
/// action. Bound to the GUI thread.
class YCommand : public YEventReceiver {
public:
    // flags
    static constexpr uint8_t kShown = 0x01;
    static constexpr uint8_t kEnabled = 0x02;
    static constexpr uint8_t kEnabledWhileAllowed = 0x10;  // with kEnabled: only while allowed
    static constexpr uint8_t kSwitch = 0x20;               // toggles; its state is saved
    static constexpr uint8_t kListedInHelp = 0x81;         // both bits
    static constexpr uint8_t kDisplayFlags = 0x4C;         // bits 2, 3 and 6, passed on
    // flags2
    static constexpr uint8_t kUsesSwitchedCaption = 0x10;
    static constexpr uint8_t kUsesWideCaption = 0x20;
    static constexpr uint8_t kOpaque = 0x40;
    static constexpr uint8_t kDisplayFlags2 = 0x0F;

    /// value is taken over (its first byte is the switch state; empty reads as off).
    YCommand(const YString& name, const YCaptionRef& caption, bool persist, std::vector<uint8_t> value = {0});
    ~YCommand() override = default;

    /// Applies the state to what the command controls; the default does nothing.
    virtual void ApplyValue() {}

    bool IsOn() const { return !value.empty() && value[0] != 0; }
    bool IsFlagged() const { return !flagState.empty() && flagState[0] != 0; }

    // Declared in the reverse order of their release: events first, then the slots, texts
    // and captions, then the receiver part.
    YCaptionRef caption;
    YCaptionRef switchedCaption;  // shown while the switch is on (with kUsesSwitchedCaption)
    YCaptionRef flaggedCaption;   // shown while the flagged state is set
    YCaptionRef wideCaption;      // shown where it fits (with kUsesWideCaption)
    std::vector<uint8_t> value;
    std::vector<uint8_t> flagState{0};
    YString name;  // also the attribute name of the saved state
    YString helpText;
    YCommandAttachment attachments[8];
    YControl* owner = nullptr;   // the control that registered the command
    void* windowData = nullptr;  // kept for the window system
    YEvent32B OnExecute;         // the action; record {queue, sender = window, 0, this}
    YEvent32B OnClick;           // the caption-bar button's click records
    YEvent32B OnEvent3;
    int32_t minWidth = 0;
    int32_t maxWidth = 0x7FFFFFFF;
    uint8_t flags = 0xD3;
    uint8_t flags2 = 1;
    uint8_t code = 0;              // caption-bar order, ascending
    uint32_t colour = 0x00808080;  // 0xAARRGGBB; alpha 0: takes the control's colorize colour
    int32_t buttonValue = 0;       // handed to the caption-bar button
};

/// What the caption bar shows for one command; the style paints it.
struct YCaptionBarButton {
    YCommand* command = nullptr;
    YCaptionRef caption;
    YCaptionRef switchedCaption;  // empty handle unless the command uses it
    YCaptionRef flaggedCaption;
    YCaptionRef wideCaption;  // empty handle unless the command uses it
    YString helpText;
    uint32_t colour = 0;
    int32_t minWidth = 0;
    int32_t maxWidth = 0;
    int32_t buttonValue = 0;
    uint8_t displayFlags = 0;
    uint8_t displayFlags2 = 0;
    uint8_t opacity = 180;
    bool shown = false;
    bool enabled = false;
    bool toggles = false;
    bool switchedOn = false;
    bool flagged = false;
};

/// The help texts a control's help lists: those of the commands flagged for help (0x81) with a
/// non-empty text, in registration order.
std::vector<YString> CommandHelpTexts(const std::vector<std::unique_ptr<YCommand>>& commands);

/// The caption bar's buttons for a control's commands, by ascending code (equal codes in
/// registration order). windowAllowsEnabling enables the commands that are enabled only while
/// it allows.
std::vector<YCaptionBarButton> CaptionBarButtons(const std::vector<std::unique_ptr<YCommand>>& commands,
                                                 bool windowAllowsEnabling);

}  // namespace veltrane::inline core
