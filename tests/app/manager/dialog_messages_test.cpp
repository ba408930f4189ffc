// The manager's boxes once its window begins to close: each takes its cancel answer at once,
// without a box, so that nothing waits on a question nobody answers.
#include <gtest/gtest.h>

#include "app/manager/dialog_messages.h"
#include "tests/gui/dialogs/dialog_hooks.h"

using namespace veltrane;

namespace {

using namespace dialogtest;

class DialogMessagesTest : public DialogTest {};

TEST_F(DialogMessagesTest, OnceClosingEveryBoxTakesItsCancelAnswerUnshown) {
    OnRun({CloseRequest()});
    DialogMessages dialogs(root.get());
    dialogs.ShowInformation(YString("Shown while the window is open."));
    ASSERT_EQ(runs, 1);

    dialogs.closing.store(true);
    dialogs.ShowInformationOk(YString("a"));
    dialogs.ShowInformation(YString("b"));
    dialogs.ShowErrorMessage(YString("c"));
    dialogs.ShowReport(YString("d"), YString("Report"));
    EXPECT_FALSE(dialogs.AskQuestion(YString("Yes is the default?"), true));
    for (int32_t defaultAnswer : {0, 1, 2}) EXPECT_EQ(dialogs.AskYesNoCancel(YString("Go on?"), defaultAnswer), 2);
    YString folder("unchanged");
    EXPECT_FALSE(dialogs.ChooseFolder(YString("Folder"), YString("Choose"), folder));
    EXPECT_EQ(folder, YString("unchanged"));
    EXPECT_EQ(dialogs.OpenProgressWindow(YString("Working")), nullptr);
    EXPECT_EQ(runs, 1);
}

}  // namespace
