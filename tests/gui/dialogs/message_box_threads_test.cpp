// A box on the GUI thread and a worker's box open at the same time, each on its own thread's loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "core/text/utf8_codec.h"
#include "gui/dialogs/message_box.h"
#include "tests/gui/dialogs/message_box_fixture.h"

using namespace veltrane;

namespace {

using boxtest::MessageBoxTest;
using boxtest::WindowId;

class MessageBoxThreadsTest : public MessageBoxTest {};

TEST_F(MessageBoxThreadsTest, AGuiThreadBoxAndAWorkersBoxAtOnceAnswerAndRestoreTheCursor) {
    // Both orders of ending are run, because the two boxes share one forcedCursor and either may
    // be the last to put it back. Each pass logs two silent boxes, which is why the log holds four
    // entries after the loop.
    for (const bool workerEndsFirst : {true, false}) {
        SCOPED_TRACE(workerEndsFirst);
        windows->forcedCursor = 1;
        // The hook arrives here once for each box, so neither thread goes on until both boxes are
        // open, and forcedCursor is read while the two overlap.
        std::latch bothOpen(2);
        std::mutex mutex;
        std::vector<std::thread::id> loops;
        std::vector<int32_t> forcedWhileOpen;
        const std::thread::id guiThread = std::this_thread::get_id();
        std::latch firstDone(1);
        OnEachBox([&](MessageBoxWindow* box, WindowId window) {
            ASSERT_NE(box, nullptr);
            {
                std::lock_guard hold(mutex);
                loops.push_back(std::this_thread::get_id());
            }
            bothOpen.arrive_and_wait();
            {
                std::lock_guard hold(mutex);
                forcedWhileOpen.push_back(windows->forcedCursor);
            }
            // One box ends while the other is still open, then the other.
            const bool isWorker = std::this_thread::get_id() != guiThread;
            // With workerEndsFirst true the worker skips this wait, answers and counts the latch
            // down while the GUI thread waits; with false the roles swap. The waiting box has not
            // been answered yet, so it stays open meanwhile.
            if (isWorker != workerEndsFirst) firstDone.wait();
            AnswerSilently(*box, window);
            if (isWorker == workerEndsFirst) firstDone.count_down();
        });
        int32_t workerAnswer = -1;
        std::thread worker([&] {
            workerAnswer = AskThreeWayQuestion(nullptr, YCaptionRef(YString("Locked."), 24),
                                               YCaptionRef(YString("Cancel"), 24), YCaptionRef(YString("Ignore"), 24),
                                               YCaptionRef(YString("Try again"), 24), 2);
            system->EndThisThread();
        });
        // This box has to run before the join: the worker's hook blocks on bothOpen until the GUI
        // box opens too, so joining first would never return.
        const bool guiAnswer = AskQuestion(nullptr, YString("Go on?"), true);
        worker.join();
        EXPECT_TRUE(guiAnswer);
        EXPECT_EQ(workerAnswer, 3);
        // The worker has been joined, so the vectors can be read without the mutex.
        EXPECT_EQ(forcedWhileOpen, std::vector<int32_t>({-1, -1}));
        EXPECT_EQ(windows->forcedCursor, 1);  // restored whichever box ended last
        ASSERT_EQ(loops.size(), 2u);
        EXPECT_NE(loops[0], loops[1]);  // each box ran on its own thread's loop
        EXPECT_EQ(root->Children().size(), 0u);
    }
    const std::vector<YString> log = windows->SilentLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(std::find(log.begin(), log.end(), YString("Question | Go on? | Yes | No -> 3")), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), YString("Question | Locked. | Cancel | Ignore | Try again -> 3")),
              log.end());
    windows->forcedCursor = -1;
}

}  // namespace
