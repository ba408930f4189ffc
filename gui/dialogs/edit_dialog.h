#pragma once
// The text-entry dialogs: YEditDialog, a top-level window with a title, an edit "Editor" (one
// line, several lines, or one line above a second multi-line "Editor"), an on-screen keyboard
// bound to it, a panel for extra controls and a bottom row with "Ok" and an optional "Cancel".
// The modal functions build it on the stack, run it on the calling thread and copy the text out
// on Ok; ShowEditDialogNonModal opens it without a loop and hands the text to a listener when it
// closes with Ok.
//
// Threads: a dialog belongs to the thread that builds it; the modal functions may run on any
// thread with a message queue (the message boxes' rule). The text-result event is raised at once
// on that thread, inside the window's close handling.

#include <cstdint>
#include <memory>

#include "core/events/event.h"
#include "core/base/ystring.h"
#include "gui/control/control.h"

namespace veltrane::inline core {
class CharacterFilter;
}

namespace veltrane::inline gui {

class YButton;
class YContainer;
class YEdit;

/// The record of the text-result event: no queue (the event runs at once), the dialog as sender,
/// a reserved word (0) and the entered text, which lives only while the listeners run.
struct TextResult : YEventArgs {
    int64_t reserved = 0;
    const YString* text = nullptr;
};

/// Raised when an edit dialog closes with Ok. Listeners that throw a YException are skipped
/// quietly; other faults go to the error hook and the remaining listeners still run.
class TextResultEvent : public YEventOf<TextResult> {};

class YEditDialog : public YPlainControl {
public:
    enum Mode : int32_t { kSingleLine = 0, kMultiLine = 1, kWithInfo = 2 };

    /// A top-level window under the root container named `windowName` (also the key of its saved
    /// state), titled `title` (empty: no caption bar), owned by `parent`'s window. Mode 2 puts a
    /// second multi-line edit below the first; both are named "Editor". `viewer` makes the edit
    /// read-only without keyboard or selection and lets the window keep its size. `filter` is
    /// borrowed for the dialog's lifetime (the framework's filters are process-wide). Opened from
    /// a control inside a window, the dialog stands just below that control. Throws what the
    /// window's creation throws.
    YEditDialog(YControl* parent, const YString& windowName, const YString& title, const YString& text, bool withCancel,
                const CharacterFilter& filter, bool hiddenCharacters, int32_t mode, bool viewer);
    /// Drops the text-result listeners, then the control.
    ~YEditDialog() override;

    /// The base close handling, then, when the run ended with Ok (1), the text-result event with
    /// the edit's text.
    void OnClosed() override;

    YEdit* Editor() const { return editor_; }
    /// Mode 2's multi-line edit; null in the other modes.
    YEdit* InfoEditor() const { return infoEditor_; }
    /// The panel for extra controls (an empty transparent container that takes no height of its
    /// own): AddKnob and the values' own editors go into it.
    YContainer* Panel() const { return spacer_; }
    YButton* OkButton() const { return ok_; }
    /// Null without Cancel.
    YButton* CancelButton() const { return cancel_; }

    TextResultEvent textResult;

private:
    YButton* ok_ = nullptr;
    YButton* cancel_ = nullptr;
    YContainer* spacer_ = nullptr;
    YEdit* editor_ = nullptr;
    YEdit* infoEditor_ = nullptr;
};

// The modal functions: true, with the text replaced by the edit's, when the dialog ends with Ok;
// false with the text unchanged otherwise (Cancel, Escape, the close button). The forced cursor is
// suspended while the dialog is open. They throw what building or running the dialog throws.

/// "EditDialog": one line; Enter presses Ok.
bool EditDialog(YControl* parent, const YString& title, YString& text, bool withCancel, const CharacterFilter& filter,
                bool hiddenCharacters);
/// "EditDialogMultiLine": several lines; Enter starts a new line.
bool EditDialogMultiLine(YControl* parent, const YString& title, YString& text, bool withCancel,
                         const CharacterFilter& filter, bool hiddenCharacters);
/// "EditDialogWithInfo": one line above a multi-line edit captioned `infoCaption` (small) that
/// starts with `infoText`; on Ok both texts are replaced.
bool EditDialogWithInfo(YControl* parent, const YString& title, YString& text, const YString& infoCaption,
                        YString& infoText, bool withCancel, const CharacterFilter& filter, bool hiddenCharacters);
/// "EditDialogMultiLine" as a read-only viewer of `text` with only "Ok".
void ShowTextDialog(YControl* parent, const YString& title, const YString& text);

/// An "EditDialog" of one line shown with the modal flags but without a loop; `listener` (a
/// prepared record, see YEvent::MakeListener) joins its text-result event. The caller owns the
/// dialog and deletes it. Throws what the window's creation throws.
std::unique_ptr<YEditDialog> ShowEditDialogNonModal(YControl* parent, const YString& title, const YString& text,
                                                    const YListenerRecord& listener, bool withCancel,
                                                    const CharacterFilter& filter, bool hiddenCharacters);

/// The value controls' text entry through these dialogs ("ValueByText" at the pointer, and the
/// non-modal dialog of a maximum value); what the value controls use unless a test installs its
/// own service. GUI thread.
class TextEntryService;
TextEntryService& DialogTextEntryService();

}  // namespace veltrane::inline gui
