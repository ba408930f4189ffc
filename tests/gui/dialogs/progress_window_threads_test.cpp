// A worker's own progress window, driven through the progress port while the GUI thread paints.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "core/progress_port.h"
#include "gui/dialogs/progress_window.h"
#include "gui/widgets/basic/progress_bar.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace {

class ProgressWindowThreadsTest : public widgettest::WidgetTest {};

TEST_F(ProgressWindowThreadsTest, AWorkersWindowThroughThePortWhileTheGuiThreadPaints) {
    YControl* main = MakeWindow(300, 100);
    // The worker only fills these in; they are checked on the GUI thread once PaintWhileWorkersRun
    // has returned.
    double shown = -1;
    int64_t refreshes = 0;
    bool ownThread = false;
    std::vector<std::thread> workers;
    workers.emplace_back([&] {
        std::unique_ptr<YProgressWindow> window;
        {
            // The GUI lock is held for building and showing the window and then let go. The loop
            // below runs without it, so that the GUI thread can paint in between.
            ScopedLock hold(guiLock);
            window = std::make_unique<YProgressWindow>(main, YCaptionRef(YString("Installing"), 24), 0.0, 1.0, 0.0, true,
                                                       2, YString("Install"));
            window->Show();
        }
        ownThread = window->Native()->owner == std::this_thread::get_id();
        ProgressReporter reporter;
        reporter.window = window.get();
        YProgressWindowControl& port = *reporter.window;
        port.SetRange(0, 0, 400, 0, YString("Files"), true);
        for (int32_t n = 0; n < 400; ++n) {
            port.SetRange(1, 0, 4, 0, YString::FromInt(n), false);
            // Four steps of 1.0 fill the inner range 0..4. Only the last step is forced, and only
            // when n is 0, 50, 100 up to 350: eight forced refreshes in all.
            for (int32_t k = 0; k < 4; ++k) port.AddProgress(1, 1.0, k == 3 && n % 50 == 0);
            port.AddProgress(0, 1.0, false);
            // 400 rounds of 20 ms make 8000 virtual ms, enough for far more than 10 refreshes at
            // one per 100 ms.
            headless->AdvanceClock(20);  // the statistics timer and the throttles move on
        }
        port.SetProgress(400, 0, 1);
        shown = window->Bar(0)->Value();
        refreshes = window->WindowRefreshes();
        {
            // Destroying the window takes the lock again, and it happens on the thread that owns
            // the window, before that thread is ended.
            ScopedLock hold(guiLock);
            window.reset();
        }
        system->EndThisThread();
    });
    EXPECT_GT(PaintWhileWorkersRun(main, workers), 0);
    EXPECT_TRUE(ownThread);
    EXPECT_DOUBLE_EQ(shown, 400.0);
    EXPECT_GT(refreshes, 10);
}

}  // namespace
