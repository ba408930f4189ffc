// The text-entry dialogs run headless: the modal-run hook injects what the user types and presses.

#include "gui/dialogs/edit_dialog.h"

#include <gtest/gtest.h>

#include "core/events/event_queue.h"
#include "core/text/character_filter.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/text/text_entry.h"
#include "tests/gui/dialogs/dialog_hooks.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

using dialogtest::Act;
using dialogtest::Click;
using dialogtest::CloseRequest;
using dialogtest::Key;
using dialogtest::Type;
using veltrane::test::Ascii;

namespace {

constexpr int32_t kEditEnter = 13;
constexpr int32_t kEditEscape = 27;

// The cast is not checked, so these finders fit only windows that are a YEditDialog. Click is
// given the function rather than a button because the dialog does not exist yet when the list of
// acts is written.
YControl* OkOf(YControl& window) { return static_cast<YEditDialog&>(window).OkButton(); }
YControl* CancelOf(YControl& window) { return static_cast<YEditDialog&>(window).CancelButton(); }

class EditDialogTest : public dialogtest::DialogTest {};

/// Counts the text results it hears and keeps the last text.
class ResultListener : public YEventReceiver {
public:
    // The text is copied into a std::string, so the checks can read it after the event argument is
    // gone. Needs a result.text that is not null.
    void OnText(TextResult& result) {
        ++count;
        sender = result.sender;
        text = Ascii(*result.text);
    }
    void OnChange(YEventArgs24&) { ++changes; }
    int count = 0;
    int changes = 0;
    void* sender = nullptr;
    std::string text;
};

}  // namespace

TEST_F(EditDialogTest, EachModeBuildsItsEditsKeyboardButtonsAndPanel) {
    // Mode picks the edits (0 one line, 1 several lines, 2 a name line plus an info edit) and
    // viewer makes the text read-only. The last row shares mode 1 with the second, so what differs
    // between them comes from viewer alone: no selection, no Keyboard and a saved window size.
    struct Case {
        int32_t mode;
        bool viewer;
        bool cancel;
        bool multiLine;
    } cases[] = {{0, false, true, false}, {1, false, false, true}, {2, false, true, false}, {1, true, false, true}};
    for (const Case& c : cases) {
        // Names the failing row as one number: 20 is mode 2, 11 is mode 1 as a viewer.
        SCOPED_TRACE(c.mode * 10 + c.viewer);
        YEditDialog dialog(nullptr, YString("Probe"), YString("Title"), YString("hello"), c.cancel, TheAnyTextFilter(),
                           false, c.mode, c.viewer);
        EXPECT_EQ(dialog.Name(), YString("Probe"));
        EXPECT_EQ(dialog.GetCaption(), YString("Title"));
        EXPECT_TRUE(dialog.IsTopWindow());
        YEdit* editor = dialog.Editor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Name(), YString("Editor"));
        EXPECT_EQ(editor->IsMultiLine(), c.multiLine);
        EXPECT_EQ(Ascii(editor->GetText()), "hello");
        EXPECT_EQ(editor->IsReadOnly(), c.viewer);
        EXPECT_EQ(editor->HasSelection(), !c.viewer);  // the whole text is selected for typing over
        EXPECT_EQ(dialog.FocusControl(), editor);
        // Kept as the dialogs have always named them: both edits of mode 2 are "Editor".
        if (c.mode == 2) {
            ASSERT_NE(dialog.InfoEditor(), nullptr);
            EXPECT_EQ(dialog.InfoEditor()->Name(), YString("Editor"));
            EXPECT_TRUE(dialog.InfoEditor()->IsMultiLine());
        } else {
            EXPECT_EQ(dialog.InfoEditor(), nullptr);
        }
        EXPECT_EQ(dialogtest::Named(dialog, "Keyboard") != nullptr, !c.viewer);
        ASSERT_NE(dialog.OkButton(), nullptr);
        EXPECT_EQ(dialog.OkButton()->Name(), YString("Ok"));
        // A button's modal value becomes the result of the run: 1 for Ok, 2 for Cancel. The last
        // test here ends its loop with the same 1.
        EXPECT_EQ(dialog.OkButton()->modalValue, 1);
        EXPECT_EQ(dialog.defaultButton, dialog.OkButton());
        EXPECT_EQ(dialog.CancelButton() != nullptr, c.cancel);
        if (c.cancel) {
            EXPECT_EQ(dialog.CancelButton()->modalValue, 2);
        }
        ASSERT_NE(dialog.Panel(), nullptr);
        EXPECT_EQ(dialog.Panel()->layoutRatioY, 0);
        EXPECT_EQ(dialog.saveWindowSize, c.viewer);
        EXPECT_FALSE(dialog.saveSubControlState);
    }
    // An empty title: no caption bar.
    YEditDialog bare(nullptr, YString("Bare"), YString(), YString(), false, TheAnyTextFilter(), false, 0, false);
    EXPECT_EQ(bare.CaptionType(), 0);
}

// Each dialog opens with its text selected, so the first key replaces it. The call returns true on
// Ok and writes the new text back through the argument that supplied the old one.
TEST_F(EditDialogTest, EnterEndsTheSingleLineDialogButStartsALineInTheMultiLineOne) {
    YString text("old");
    // The trailing Escape tells the two endings apart: if Enter did not close the dialog, Escape
    // would cancel it and the call would return false.
    OnRun({Type(u"new"), Key(kEditEnter), Key(kEditEscape)});
    EXPECT_TRUE(EditDialog(nullptr, YString("Name"), text, true, TheAnyTextFilter(), false));
    EXPECT_EQ(Ascii(text), "new");  // the selected text was typed over

    // Several lines: Enter is a line break, Ok must be clicked.
    YString lines("a");
    // Enter replaces the selected "a" with a line break and "b" follows it, which gives "\nb".
    OnRun({Key(kEditEnter), Type(u"b"), Click(OkOf)});
    EXPECT_TRUE(EditDialogMultiLine(nullptr, YString("Notes"), lines, true, TheAnyTextFilter(), false));
    EXPECT_EQ(Ascii(lines), "\nb");

    // With info: both texts come back on Ok; Enter in the name line presses Ok.
    YString name("Preset 3");
    YString info("first");
    // This callback has to run while the dialog is open and before Enter closes it, otherwise
    // "second" could not come back in info. It sets the info text directly and leaves the typed
    // "Warm" to the focused name line.
    OnRun({Type(u"Warm"), Key(kEditEnter)}, [](YControl& window) {
        auto& dialog = static_cast<YEditDialog&>(window);
        EXPECT_EQ(Ascii(dialog.InfoEditor()->GetText()), "first");
        EXPECT_EQ(Ascii(dialog.InfoEditor()->GetCaption()), "Information");
        EXPECT_EQ(dialog.InfoEditor()->CaptionType(), 1);
        dialog.InfoEditor()->SetText(YString("second"));
    });
    EXPECT_TRUE(EditDialogWithInfo(nullptr, YString("Enter the name of the new preset"), name, YString("Information"),
                                   info, true, TheAnyTextFilter(), false));
    EXPECT_EQ(Ascii(name), "Warm");
    EXPECT_EQ(Ascii(info), "second");
}

// Something is typed before each ending, so there is a change to throw away. A false return must
// go with untouched arguments, and the info dialog has two of them to keep.
TEST_F(EditDialogTest, CancelEscapeAndClosingLeaveTheTextUnchanged) {
    const std::vector<std::vector<Act>> endings = {{Click(CancelOf)}, {Key(kEditEscape)}, {CloseRequest()}};
    for (const auto& ending : endings) {
        std::vector<Act> acts{Type(u"typed")};
        acts.insert(acts.end(), ending.begin(), ending.end());
        // One OnRun serves both dialogs below: the same acts are played to EditDialog and then to
        // EditDialogWithInfo.
        OnRun(acts);
        YString text("kept");
        YString info("info");
        EXPECT_FALSE(EditDialog(nullptr, YString("T"), text, true, TheAnyTextFilter(), false));
        EXPECT_EQ(Ascii(text), "kept");
        EXPECT_FALSE(EditDialogWithInfo(nullptr, YString("T"), text, YString("I"), info, true, TheAnyTextFilter(), false));
        EXPECT_EQ(Ascii(text), "kept");
        EXPECT_EQ(Ascii(info), "info");
    }
}

TEST_F(EditDialogTest, HiddenCharactersShowAsHashesAndComeBackReal) {
    YString text;
    std::string shown;
    // The hook is set directly, not through OnRun, because the shown text has to be read between
    // the typing and the Enter that closes the dialog.
    system->SetModalRunHook([this, &shown](dialogtest::WindowId id) {
        auto* dialog = dynamic_cast<YEditDialog*>(system->Find(id)->client);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Editor()->maskChar, u'#');
        Inject(*dialog, id, Type(u"s3cret"));
        // Typed characters may still be waiting as messages; without this loop the display text
        // could be read before they reach the edit.
        while (system->PumpMessages() > 0) {
        }
        shown = Ascii(dialog->Editor()->GetDisplayText());
        Inject(*dialog, id, Key(kEditEnter));
    });
    EXPECT_TRUE(EditDialog(nullptr, YString("Password"), text, true, TheAnyTextFilter(), true));
    EXPECT_EQ(shown, "######");
    EXPECT_EQ(Ascii(text), "s3cret");

    // The integer filter refuses letters.
    YString number("5");
    OnRun({Type(u"1a2b"), Key(kEditEnter)});
    EXPECT_TRUE(EditDialog(nullptr, YString("Count"), number, true, TheIntegerFilter(), false));
    EXPECT_EQ(Ascii(number), "12");
}

TEST_F(EditDialogTest, TheTextViewerIsReadOnlyWithOnlyOkAndAQuarterOfTheWorkAreaWide) {
    OnRun({Type(u"x"), Key(kEditEnter)}, [](YControl& window) {
        auto& dialog = static_cast<YEditDialog&>(window);
        EXPECT_EQ(dialog.Name(), YString("EditDialogMultiLine"));
        EXPECT_TRUE(dialog.Editor()->IsReadOnly());
        EXPECT_EQ(dialog.CancelButton(), nullptr);
        EXPECT_EQ(dialogtest::Named(dialog, "Keyboard"), nullptr);
        // 1920 / 4 is 480 pixels, taken as a lower bound, so a wider dialog passes too.
        EXPECT_GE(dialog.Width(), 1920 / 4);  // the headless monitor's work area is 1920 wide
    });
    ShowTextDialog(nullptr, YString("Log"), YString("line 1\nline 2"));
    EXPECT_EQ(runs, 1);
}

TEST_F(EditDialogTest, TheNonModalDialogRaisesItsTextOnceAndOnlyOnOk) {
    YControl* owner = MakeWindow(200, 100);
    // Of the four endings only Enter counts as Ok, so only that row expects a result; the "42"
    // followed by Escape must be dropped without a call.
    struct Ending {
        std::vector<Act> acts;
        int results;
    } endings[] = {{{Type(u"42"), Key(kEditEnter)}, 1},
                   {{Type(u"42"), Key(kEditEscape)}, 0},
                   {{Click(CancelOf)}, 0},
                   {{CloseRequest()}, 0}};
    for (const Ending& ending : endings) {
        // Made anew for each ending so that its counts start at 0, and declared before the dialog
        // so that it outlives the connections the dialog holds to it.
        ResultListener listener;
        auto dialog = ShowEditDialogNonModal(owner, YString("Value"), YString("7"),
                                             YEvent::MakeListener(&listener, &ResultListener::OnText), true,
                                             TheNumberFilter(), false);
        dialog->OnChange.Connect(&listener, &ResultListener::OnChange);
        EXPECT_EQ(dialog->Name(), YString("EditDialog"));
        EXPECT_EQ(dialog->OwnerWindow(), owner);
        // The dialog is already open and no modal loop is running, so the acts go straight to its
        // native window instead of through the modal-run hook.
        for (const Act& act : ending.acts) Inject(*dialog, dialog->Native()->handle, act);
        while (system->PumpMessages() > 0) {
        }
        GlobalEventQueue().ExecutePending();  // the edit's change, which the dialog's change follows
        GlobalEventQueue().ExecutePending();
        EXPECT_EQ(listener.count, ending.results);
        if (ending.results == 1) {
            EXPECT_EQ(listener.text, "42");
            EXPECT_EQ(listener.sender, dialog.get());
            EXPECT_GT(listener.changes, 0);  // the edit's changes reach the dialog's change event
        }
        EXPECT_FALSE(dialog->IsVisible());
        dialog.reset();  // its listeners go with it
    }
}

TEST_F(EditDialogTest, ADialogOpenedFromAButtonStandsJustBelowIt) {
    YControl* owner = MakeWindow(300, 200);
    owner->MoveWindowTo(400, 300);
    auto* button = new YButton(owner, YString("Rename"), YCaptionRef(YString("Rename"), 24));
    button->SetSize(80, 20);
    button->SetPosition(100, 50);
    OnRun({Key(kEditEscape)}, [&](YControl& window) {
        const YPixelPoint at = window.WindowScreenPosition();
        const YPixelPoint origin = owner->WindowScreenPosition();
        // The top of the dialog meets the lower edge of the button: with the button at y 50 and 20
        // high, that is 70 below the owner's origin.
        EXPECT_EQ(at.y, origin.y + button->WindowPosition().y + button->Height());
        // Centred under the button, so the offset is negative when the dialog is the wider one.
        // For the button's 80 and a dialog of, say, 300 it is (80 - 300) / 2 = -110, and the
        // dialog begins 110 pixels left of the button.
        EXPECT_EQ(at.x, origin.x + button->WindowPosition().x + (button->Width() - window.Width()) / 2);
        EXPECT_FALSE(window.saveWindowPos);
    });
    YString text("a");
    EditDialog(button, YString("Rename"), text, true, TheAnyTextFilter(), false);
    EXPECT_EQ(runs, 1);
}

TEST_F(EditDialogTest, ValueTextEntryOpensTheValueByTextDialogAtThePointer) {
    YControl* owner = MakeWindow(200, 100);
    std::vector<std::string> texts;
    // The returned pointer owns the dialog, so it has to stay alive while the keys are injected.
    // Collecting the texts in a vector proves both that "2.25" arrived and that it arrived once.
    std::unique_ptr<YControl> dialog = DialogTextEntryService().OpenValueDialog(*owner, YString("Enter new value"),
                                                                                YString("1.5"), TheNumberFilter(),
                                                                                [&texts](const YString& text) {
                                                                                    texts.push_back(Ascii(text));
                                                                                });
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Name(), YString("ValueByText"));
    EXPECT_TRUE(dialog->IsVisible());
    Inject(*dialog, dialog->Native()->handle, Type(u"2.25"));
    Inject(*dialog, dialog->Native()->handle, Key(kEditEnter));
    while (system->PumpMessages() > 0) {
    }
    EXPECT_EQ(texts, std::vector<std::string>{"2.25"});
}

TEST_F(EditDialogTest, AModalRunEndedByTheWindowSystemRaisesTheTextOfItsOk) {
    // The silent hook ends the loop itself: the dialog still learns the run ended with Ok.
    YEditDialog dialog(nullptr, YString("GraphExpression"), YString("Expression evaluator"), YString("x*x"), false,
                       TheAnyTextFilter(), false, YEditDialog::kSingleLine, false);
    ResultListener listener;
    dialog.textResult.Connect(&listener, &ResultListener::OnText);
    // 1 is the modal value of Ok. No key or click reaches the dialog, so the result comes from how
    // the loop ended, with the untouched "x*x" as its text.
    system->SetModalRunHook([this](dialogtest::WindowId id) { system->EndModalLoop(id, 1); });
    EXPECT_EQ(dialog.RunModal(), 1);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(listener.text, "x*x");
}
