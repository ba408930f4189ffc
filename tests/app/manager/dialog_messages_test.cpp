// The manager's boxes once its window begins to close: each takes its cancel answer at once,
// without a box, so that nothing waits on a question nobody answers.
#include <gtest/gtest.h>

#include "app/manager/dialog_messages.h"
#include "tests/gui/dialogs/dialog_hooks.h"

using namespace veltrane;

namespace {

using namespace dialogtest;

class DialogMessagesTest : public DialogTest {};

YString Y(const char* text) { return YString(text); }

TEST_F(DialogMessagesTest, OnceClosingEveryBoxTakesItsCancelAnswerUnshown) {
    OnRun({CloseRequest()});
    DialogMessages dialogs(root.get());
    dialogs.ShowInformation(Y("Shown while the window is open."));
    ASSERT_EQ(runs, 1);

    dialogs.closing.store(true);
    dialogs.ShowInformationOk(Y("a"));
    dialogs.ShowInformation(Y("b"));
    dialogs.ShowErrorMessage(Y("c"));
    dialogs.ShowReport(Y("d"), Y("Report"));
    EXPECT_FALSE(dialogs.AskQuestion(Y("Yes is the default?"), true));
    for (int32_t defaultAnswer : {0, 1, 2}) EXPECT_EQ(dialogs.AskYesNoCancel(Y("Go on?"), defaultAnswer), 2);
    YString folder("unchanged");
    EXPECT_FALSE(dialogs.ChooseFolder(Y("Folder"), Y("Choose"), folder));
    EXPECT_EQ(folder, Y("unchanged"));
    EXPECT_EQ(dialogs.OpenProgressWindow(Y("Working")), nullptr);
    EXPECT_EQ(runs, 1);
}

}  // namespace
