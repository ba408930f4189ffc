// A modal run on the SDL2 back end under a private Xvfb, ended by a click that XTest sends.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/window/window_system.h"
#include "tests/gui/window/xvfb_session.h"

using namespace veltrane;

namespace {

/// Ends its window's modal run with 1 when clicked.
class OkButton : public YControl {
public:
    // The button is its own receiver, so a left click that reaches it runs Clicked, and
    // EndModal(1) makes RunModal on the box return 1.
    OkButton(YControl* parent) : YControl(parent, "ok") { LeftClickEvent.Connect(this, &OkButton::Clicked); }
    void Clicked(YEventArgs24&) { EndModal(1); }
};

TEST(ModalClickTest, AnXTestClickOnTheButtonEndsTheModalRun) {
    windowtest::XvfbSession session;
    if (!session.SkipReason().empty()) GTEST_SKIP() << "no display: " << session.SkipReason();
    const char* old = std::getenv("DISPLAY");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string oldDisplay = old ? old : "";
    setenv("DISPLAY", session.DisplayName().c_str(), 1);
    auto server = veltrane::platform::display::CreateSdlWindowServer();
    if (server == nullptr) GTEST_SKIP() << "no display: SDL could not open " << session.DisplayName();
    YCriticalSection guiLock;
    {
        YWindowSystem system(std::move(server), &guiLock);
        GuiContext().windowSystem = &system;
        auto root = std::make_unique<YPlainControl>(nullptr, "root");
        root->SetRootContainer(true);
        GuiContext().rootContainer = root.get();

        auto* box = new YPlainControl(root.get(), "box");
        auto* ok = new OkButton(box);
        ok->SetSize(40, 20);
        ok->SetPosition(20, 30);
        box->CreateWindow(nullptr, "Question", 40, 50, 100, 80);

        std::atomic<bool> done{false};
        std::thread clicker;
        system.SetModalRunHook([&](veltrane::platform::display::WindowId window) {
            // The hook just starts this thread and returns, so the click is sent while the test's
            // own thread is inside the run.
            clicker = std::thread([&, window] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const auto frame = system.Server().Frame(window);
                // The button covers x 20 to 59 and y 30 to 49 in the box, so (30, 40) from the
                // frame's corner is ten pixels inside its left and top edges.
                session.MovePointer(frame.left + 30, frame.top + 40);
                session.Click(1);
                // Never hang: give up after five seconds.
                for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                // A click that missed ends the run with -1, so the test fails on the result
                // instead of blocking.
                if (!done) system.EndModalLoop(window, -1);
            });
        });
        int32_t result = 0;
        {
            ScopedLock hold(guiLock);
            result = box->RunModal();
        }
        // Set before join, this ends the clicker's polling within about 10 ms. The thread uses
        // locals by reference, so it must finish before they go.
        done = true;
        clicker.join();
        EXPECT_EQ(result, 1);
        system.SetModalRunHook(nullptr);
        root.reset();
        // The context still holds the address of the local system, so it is cleared before that
        // object goes.
        GuiContext() = YGuiContext();
    }
    if (oldDisplay.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", oldDisplay.c_str(), 1);
}

}  // namespace
