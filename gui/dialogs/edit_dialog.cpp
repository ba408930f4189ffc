/*
 * Builds a window around one or two text edits and returns what was typed by one of two routes.
 * The constructor does all the layout work, and its mode and viewer flag decide which controls
 * exist. The modal functions keep the dialog on their stack, wait in RunModal and read the edits
 * once it returns 1. The non-modal ones hand the dialog to the caller at once, so their text
 * arrives through textResult, raised from OnClosed. Both routes rest on the modal value 1 that the
 * Ok button carries.
 */
#include "gui/dialogs/edit_dialog.h"

#include <functional>
#include <utility>
#include <vector>

#include "core/text/character_filter.h"
#include "gui/control/gui_context.h"
#include "gui/definitions/layouts.h"
#include "gui/dialogs/cursor_override_scope.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/text/text_entry.h"
#include "gui/window/window_system.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kIconOk = 45;
constexpr int32_t kIconCancel = 46;
constexpr char16_t kMaskCharacter = u'#';

// The modalValue given here is what the dialog's run ends with: 1 is tested by OnClosed and
// RunEditDialog, and any other value, such as Cancel's 2, leaves the caller's text alone.
YButton* RowButton(YControl& window, YLayout& row, const char* name, int32_t icon, int32_t modalValue) {
    auto* button = new YButton(&window, YString(name), YCaptionRef::FromTextAndStdIcon(YString(name), icon, 1));
    button->modalValue = modalValue;
    row.AddControl(*button);
    return button;
}

// A multi-line edit of the dialog: the rest of the height, five lines, at least 200 by 200.
YEdit* MultiLineEdit(YControl& window, const YString& text) {
    auto* edit = new YEdit(&window, YString("Editor"), text, false);
    edit->MakeMultiLine();
    edit->contentLines = 5;
    // Takes the spare height of the stack; its neighbours there (the one-line edit, the keyboard
    // and the panel) have ratio 0 and keep their own height.
    edit->layoutRatioY = 100;
    edit->layoutBorderX = edit->layoutBorderY = 5;
    edit->minClientSizeX = edit->minClientSizeY = 200;
    return edit;
}

// Forwards the edit's changes to the dialog's own OnChange, so a listener can watch the dialog
// without knowing its edits. With kWithInfo both edits are relayed, and the listener hears changes
// from either.
void Relay(YEdit& edit, YControl& dialog) { edit.OnChange.Connect(&dialog.OnChange, &YEvent24::Raise); }

}  // namespace

// The control hangs below the root container, while parent only goes to CreateWindow and the
// placement at the end. The window must be created first, because the viewer's width is measured
// on the work area of its native handle.
YEditDialog::YEditDialog(YControl* parent, const YString& windowName, const YString& title, const YString& text,
                         bool withCancel, const CharacterFilter& filter, bool hiddenCharacters, int32_t mode, bool viewer)
    : YPlainControl(GuiContext().rootContainer, windowName) {
    CreateWindow(parent, title, 0, 0, 0, 0);
    if (viewer) {
        int32_t workWidth = 0;
        if (YWindowSystem* system = WindowSystem()) {
            const auto area = system->GetWorkAreaOfWindow(Native() != nullptr ? Native()->handle : 0);
            // The right edge is inclusive, hence the + 1. An area from 0 to 1919 gives 1920; a
            // quarter is 480, and at scale 1.5 the minimum width becomes 320. Without a window
            // system the width stays 0, and a scale of 0 or less counts as 1.
            workWidth = area.right - area.left + 1;
        }
        const double scale = StyleInstance().Scale();
        minClientSizeX = static_cast<int32_t>(workWidth / 4 / (scale > 0 ? scale : 1.0));
    }
    saveWindowSize = viewer;
    saveSubControlState = false;
    if (title.IsEmpty()) SetCaptionType(0);

    YLayout& buttonRow = AppendLayout<YSideLayout>(*this, YSideLayout::kBottom);
    AppendLayout<YOccupyBorderLayout>(*this, 0, 0, 0, 8);

    // Created before the modes part, since each branch places it in its own layout. Ratio 0 keeps
    // it from claiming spare height while it is empty.
    spacer_ = new YContainer(this, YString());
    spacer_->SetContentType(kNoBackground);
    spacer_->layoutRatioY = 0;

    if (mode == kMultiLine || mode == kWithInfo) {
        YLayout& stack = AppendLayout<YStackLayout>(*this, YStackLayout::kVertical);
        if (mode == kWithInfo) {
            editor_ = new YEdit(this, YString("Editor"), text, false);
            editor_->minClientSizeX = editor_->minClientSizeY = 20;
            editor_->layoutRatioY = 0;
            editor_->layoutBorderX = editor_->layoutBorderY = 5;
            stack.AddControl(*editor_);
            // Starts with the main text as a placeholder; EditDialogWithInfo puts the real
            // information text in before the dialog runs.
            infoEditor_ = MultiLineEdit(*this, text);
            infoEditor_->SetFilter(filter);
            stack.AddControl(*infoEditor_);
            Relay(*infoEditor_, *this);
        } else {
            editor_ = MultiLineEdit(*this, text);
            stack.AddControl(*editor_);
        }
        Relay(*editor_, *this);
        if (!viewer) {
            editor_->SetFilter(filter);
            // The keyboard is bound to editor_, so with kWithInfo it serves the upper one-line
            // edit and not the information edit.
            YControl* keyboard = editor_->CreateKeyboard(this);
            keyboard->layoutRatioY = 0;
            stack.AddControl(*keyboard);
        }
        stack.AddControl(*spacer_);
    } else {
        editor_ = new YEdit(this, YString("Editor"), text, false);
        editor_->layoutBorderX = editor_->layoutBorderY = 5;
        editor_->SetFilter(filter);
        Relay(*editor_, *this);
        SetClientControl(editor_->CreateKeyboard(this));
        AppendLayout<YSideLayout>(*this, YSideLayout::kBottom).AddControl(*spacer_);
        AppendLayout<YSideLayout>(*this, YSideLayout::kTop).AddControl(*editor_);
    }

    // Everything is selected, so the first key typed replaces the old text; for an empty text the
    // range is 0 to 0.
    if (viewer) editor_->SetReadOnly(true);
    else editor_->SetSelection(0, editor_->GetText().Length());
    if (hiddenCharacters) editor_->maskChar = kMaskCharacter;

    ok_ = RowButton(*this, buttonRow, "Ok", kIconOk, 1);
    ok_->minClientSizeY = 24;
    ok_->SetDefaultButton();
    if (withCancel) cancel_ = RowButton(*this, buttonRow, "Cancel", kIconCancel, 2);

    editor_->SetFocus();
    // Only a parent that lies inside another window moves the dialog. With a null parent, or one
    // that is itself a top window, the placement from CreateWindow stands.
    if (parent != nullptr && !parent->IsTopWindow() && parent->TopWindow() != nullptr) PopupAtCursor(parent, true);
}

YEditDialog::~YEditDialog() = default;

// The base handling runs first. The record then points at a local copy of the text, which is gone
// when this method returns, so the event has to run immediately and a listener must copy what it
// wants to keep.
void YEditDialog::OnClosed() {
    YControl::OnClosed();
    if (modalResult != 1 || editor_ == nullptr) return;
    const YString text = editor_->GetText();
    TextResult result;
    result.sender = this;
    result.text = &text;
    textResult.ExecuteImmediately(result);
}

namespace {

// The cursor scope spans the whole run and ends on either return. The edits can still be read
// after RunModal because the dialog object lives in the caller's frame. Both output texts are
// written only after a result of 1.
bool RunEditDialog(YEditDialog& dialog, YString& text, YString* infoText) {
    CursorOverrideScope cursor;
    if (dialog.RunModal() != 1) return false;
    text = dialog.Editor()->GetText();
    if (infoText != nullptr && dialog.InfoEditor() != nullptr) *infoText = dialog.InfoEditor()->GetText();
    return true;
}

}  // namespace

bool EditDialog(YControl* parent, const YString& title, YString& text, bool withCancel, const CharacterFilter& filter,
                bool hiddenCharacters) {
    YEditDialog dialog(parent, YString("EditDialog"), title, text, withCancel, filter, hiddenCharacters,
                       YEditDialog::kSingleLine, false);
    return RunEditDialog(dialog, text, nullptr);
}

bool EditDialogMultiLine(YControl* parent, const YString& title, YString& text, bool withCancel,
                         const CharacterFilter& filter, bool hiddenCharacters) {
    YEditDialog dialog(parent, YString("EditDialogMultiLine"), title, text, withCancel, filter, hiddenCharacters,
                       YEditDialog::kMultiLine, false);
    return RunEditDialog(dialog, text, nullptr);
}

bool EditDialogWithInfo(YControl* parent, const YString& title, YString& text, const YString& infoCaption,
                        YString& infoText, bool withCancel, const CharacterFilter& filter, bool hiddenCharacters) {
    YEditDialog dialog(parent, YString("EditDialogWithInfo"), title, text, withCancel, filter, hiddenCharacters,
                       YEditDialog::kWithInfo, false);
    // InfoEditor() is not null here, because kWithInfo always creates it.
    dialog.InfoEditor()->SetCaption(infoCaption, 1);
    dialog.InfoEditor()->SetText(infoText);
    return RunEditDialog(dialog, text, &infoText);
}

void ShowTextDialog(YControl* parent, const YString& title, const YString& text) {
    // Uses the same window name, and so the same saved-state key, as EditDialogMultiLine, but only
    // the viewer turns saveWindowSize on. The run's result is ignored, as there is no text to
    // return.
    YEditDialog dialog(parent, YString("EditDialogMultiLine"), title, text, false, TheAnyTextFilter(), false,
                       YEditDialog::kMultiLine, true);
    CursorOverrideScope cursor;
    dialog.RunModal();
}

std::unique_ptr<YEditDialog> ShowEditDialogNonModal(YControl* parent, const YString& title, const YString& text,
                                                    const YListenerRecord& listener, bool withCancel,
                                                    const CharacterFilter& filter, bool hiddenCharacters) {
    auto dialog = std::make_unique<YEditDialog>(parent, YString("EditDialog"), title, text, withCancel, filter,
                                                hiddenCharacters, YEditDialog::kSingleLine, false);
    // Connected before the dialog is shown, so the listener is in place however soon Ok is
    // pressed.
    dialog->textResult.ConnectRecord(listener);
    dialog->ShowModalAsync();
    return dialog;
}

// ---- The value controls' text entry

namespace {

/// An edit dialog whose text result calls a function.
class CallbackEditDialog final : public YEditDialog {
public:
    CallbackEditDialog(YControl& owner, const YString& windowName, const YString& title, const YString& text,
                       const CharacterFilter& filter, std::function<void(const YString&)> result)
        : YEditDialog(&owner, windowName, title, text, true, filter, false, kSingleLine, false),
          result_(std::move(result)) {
        // Connected in the body, when the base's event and result_ both exist already.
        textResult.Connect(this, &CallbackEditDialog::OnText);
    }

private:
    void OnText(TextResult& result) {
        // An empty function is skipped, since calling one would throw. The text is passed by
        // reference and lives only for this call.
        if (result_ && result.text != nullptr) result_(*result.text);
    }
    std::function<void(const YString&)> result_;
};

class DialogTextEntry final : public TextEntryService {
public:
    // Lifts nest: after true, true, false one scope is still held. A false without a matching true
    // does nothing. The scopes sit on the heap because each must outlive the call that opened it.
    void LiftCursorOverride(bool lift) override {
        if (lift) lifts_.push_back(std::make_unique<CursorOverrideScope>());
        else if (!lifts_.empty()) lifts_.pop_back();
    }
    std::unique_ptr<YControl> OpenValueDialog(YControl& owner, const YString& title, const YString& text,
                                              const CharacterFilter& filter,
                                              std::function<void(const YString&)> result) override {
        auto dialog = std::make_unique<CallbackEditDialog>(owner, YString("ValueByText"), title, text, filter,
                                                           std::move(result));
        // Replaces the position the constructor may have chosen below the owner with one at the
        // pointer, before the window is shown.
        dialog->PopupAtCursor(nullptr, true);
        dialog->ShowModalAsync();
        return dialog;
    }
    std::unique_ptr<YControl> OpenEditDialogNonModal(YControl& owner, const YString& title, const YString& text,
                                                     const CharacterFilter& filter,
                                                     std::function<void(const YString&)> result) override {
        // Unlike OpenValueDialog, this keeps the constructor's placement relative to the owner.
        auto dialog = std::make_unique<CallbackEditDialog>(owner, YString("EditDialog"), title, text, filter,
                                                           std::move(result));
        dialog->ShowModalAsync();
        return dialog;
    }

private:
    std::vector<std::unique_ptr<CursorOverrideScope>> lifts_;
};

}  // namespace

TextEntryService& DialogTextEntryService() {
    // Built on the first call and shared by all callers, so the stack of lifted cursor scopes is
    // common to them too.
    static DialogTextEntry service;
    return service;
}

}  // namespace veltrane::inline gui
