// The test session's look at the screen while another client's windows come and go: a window
// destroyed between the listing and the look is no longer shown, and the test process goes on
// (Xlib's own handler ended it, leaving its Xvfb behind for ctest to wait on).

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/gui/window/xvfb_session.h"

namespace {

TEST(XvfbSessionTest, WindowsDestroyedWhileTheSessionLooksAreNotShown) {
    windowtest::XvfbSession session("640x480x24");
    if (!session.SkipReason().empty()) GTEST_SKIP() << "no display: " << session.SkipReason();
    Display* other = XOpenDisplay(session.DisplayName().c_str());
    ASSERT_NE(other, nullptr);
    std::atomic<bool> done{false};
    std::thread churn([&] {
        while (!done.load()) {
            Window windows[8];
            for (Window& window : windows) {
                window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
                XMapWindow(other, window);
            }
            XFlush(other);
            for (Window window : windows) XDestroyWindow(other, window);
            XFlush(other);
        }
    });
    int32_t most = 0;
    for (int i = 0; i < 200; ++i) most = std::max(most, session.ShownTopLevelWindows());
    done.store(true);
    churn.join();
    XSync(other, False);
    XCloseDisplay(other);
    EXPECT_LE(most, 8);
    EXPECT_EQ(session.ShownTopLevelWindows(), 0);
}

}  // namespace
