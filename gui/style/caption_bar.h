#pragma once
// The caption bar of the textured style: the live controls in the caption band of a window or a
// captioned panel. A transparent CaptionPanel spans the band; its text space takes the room at
// the left that the buttons leave, and the buttons (one per command of the control, then Help,
// Collapse, Minimize, Maximize and Close) are packed against the right edge. The style keeps the
// controls in a CaptionBar attached to the control under "CCDE"; each command keeps its button in
// a holder under "CSBC". Buttons, once made, are only shown and hidden. GUI thread.

#include <cstdint>
#include <vector>

#include "core/events/event.h"
#include "gui/control/attachment_table.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/static_texts.h"

namespace veltrane::inline core {
class YCommand;
}

namespace veltrane::inline gui {

struct CaptionVariant;
class YTexturedStyle;

/// The room of the caption text: as wide as the caption text in the caption font plus 8.
class CaptionTextSpace : public YPanel {
public:
    CaptionTextSpace(YControl* panel, const CaptionVariant* captionVariant);
    /// Only the width: the control's caption text in the variant's font (0..7), plus 8.
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// Its minimal size first, then the control base's.
    void Arrange() override;

    const CaptionVariant* variant;
};

/// The transparent panel over the caption band; the parent is the captioned control.
class CaptionPanel : public YPanel {
public:
    CaptionPanel(YControl* control, const CaptionVariant* captionVariant);
    /// Adds the variant's left and right content borders to the width.
    void AdjustMinimalSize(int32_t& width, int32_t& height) override;
    /// A left double-click raises doubleClickEvent (sender: the panel) and is taken. A left press
    /// on the band of a collapsed collapsible control opens it (and the double click that press
    /// may begin leaves it open).
    bool OnEvent(InputEvent& event) override;

    /// The double-click on the caption: collapses or expands a collapsible control; maximises or
    /// restores a resizable window (Ctrl held: restores it and lays it out again).
    void OnDoubleClick(YEventArgs& args);
    // The standard buttons' clicks, on the captioned control.
    void OnHelpClick(YEventArgs32B& args);
    void OnCollapseClick(YEventArgs32B& args);
    void OnMinimizeClick(YEventArgs32B& args);
    void OnMaximizeClick(YEventArgs32B& args);
    void OnCloseClick(YEventArgs32B& args);

    const CaptionVariant* variant;
    CaptionTextSpace* textSpace = nullptr;
    YEvent24 doubleClickEvent;

private:
    bool openedByPress_ = false;  // the last left press opened the collapsed control
};

/// A button of the caption bar.
class CaptionButton : public YButton {
public:
    CaptionButton(CaptionPanel* captionPanel, const YString& name, const YCaptionRef& caption);
    /// Hands the button's input records on to its command's input event (queued when the
    /// record names a queue).
    void ForwardInput(YEventArgs24& args);

    CaptionPanel* panel;
    YControl* spacer = nullptr;  // the 8-pixel gap after the button, made once
    YCommand* command = nullptr;
};

/// What a command keeps under "CSBC": its caption button, which goes with the holder.
struct CommandButtonHolder {
    CommandButtonHolder() = default;
    CommandButtonHolder(const CommandButtonHolder&) = delete;
    CommandButtonHolder& operator=(const CommandButtonHolder&) = delete;
    ~CommandButtonHolder();

    CaptionButton* button = nullptr;
};

/// The caption bar of a control (owned by its attachment table under "CCDE"). The panel is a
/// child of the control: it goes with the control, or with ReleaseCaptionPanel.
struct CaptionBar {
    static constexpr int32_t kTag = YAttachmentTable::MakeTag("CCDE");
    static constexpr int32_t kCommandTag = YAttachmentTable::MakeTag("CSBC");

    /// Places and fills the bar for the control's caption type, or hides the panel when the
    /// style has no caption band for it. Returns SetVisible's answer.
    int32_t Update(YTexturedStyle& style, YControl& control);
    /// Shows (making it once) or hides the button in `slot`; true when it was made now. Adds a
    /// shown button, and its spacer when wanted, to the panel's layout.
    bool UpdateButton(CaptionButton*& slot, bool visible, const YString& name, const YCaptionRef& caption,
                      const YListenerRecord& click, const YListenerRecord& second, bool spacerWanted, YCommand* command);

    CaptionPanel* panel = nullptr;
    CaptionButton* close = nullptr;
    CaptionButton* minimize = nullptr;
    CaptionButton* maximize = nullptr;
    CaptionButton* help = nullptr;
    CaptionButton* collapse = nullptr;
    int32_t count = 0;
    /// Set while Update runs: showing a button lays the window out again, whose arrangement
    /// would update the bar from inside its own update.
    bool updating = false;
    /// Commands whose full attachment table keeps them without a button (reported once).
    std::vector<const YCommand*> refused;
};

/// Stable ascending sort by the order byte, read as a signed 8-bit number (156 is -100).
void SortCommandsByOrder(std::vector<YCommand*>& list);
/// The command's caption-bar holder (slots 1 to 7, then 0), or null.
CommandButtonHolder* FindCommandButtonHolder(YCommand& command);

}  // namespace veltrane::inline gui
