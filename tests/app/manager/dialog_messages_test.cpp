// The manager's boxes once its window begins to close: each takes its cancel answer at once,
// without a box, so that nothing waits on a question nobody answers.
#include <gtest/gtest.h>

#include "app/manager/dialog_messages.h"
#include "gui/caption/caption.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/basic/static_texts.h"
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

// A text given as mark-up shows as mark-up (its tags are no text); the plain boxes keep theirs.
TEST_F(DialogMessagesTest, MarkupBoxesShowTheirMarkupParsed) {
    std::vector<bool> documents;
    OnRun({CloseRequest()}, [&](YControl& window) {
        auto* box = dynamic_cast<MessageBoxWindow*>(&window);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->info, nullptr);
        const auto* caption = dynamic_cast<const YCaption*>(box->info->GetCaption(nullptr, 0, 0).Get());
        documents.push_back(caption != nullptr && caption->Document() != nullptr);
    });
    DialogMessages dialogs(root.get());
    dialogs.ShowMarkupInformation(YString("<b>There are no addons.</b><p><p>Remove them by hand."));
    dialogs.ShowMarkupInformationOk(YString("<b>Done.</b>"));
    dialogs.ShowInformation(YString("<b>plain</b>"));
    EXPECT_EQ(documents, (std::vector<bool>{true, true, false}));
}

}  // namespace
