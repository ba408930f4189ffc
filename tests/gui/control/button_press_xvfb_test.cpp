// A press and a release on a button of a real window (the SDL2 back end under a private Xvfb,
// the textured style painting the window's caption band), sent by XTest with the press held
// while the window repaints: the button's command runs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/control/gui_timer.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/basic/button.h"
#include "gui/window/window_system.h"
#include "tests/gui/style/textured_test_util.h"
#include "tests/gui/window/xvfb_session.h"

using namespace veltrane;

using namespace texturedtest;

namespace {

/// The window: counts its button's commands.
class Box : public YPlainControl {
public:
    explicit Box(YControl* parent) : YPlainControl(parent, "box") {}
    void Clicked(YEventArgs32B&) { ++commands; }
    std::atomic<int32_t> commands{0};
};

/// The frame tick of a window whose content moves: repaints all of it, caption band included.
class FrameTick : public YTimer {
public:
    explicit FrameTick(YControl& window) : window_(window) {}
    void OnTimer() override {
        window_.Invalidate();
        window_.FlushInvalidation();
    }

private:
    YControl& window_;
};

class ButtonPressTest : public styletest::StyleTest {};

TEST_F(ButtonPressTest, APressHeldWhileTheCaptionRepaintsStillRunsTheButtonsCommand) {
    windowtest::XvfbSession session;
    if (!session.SkipReason().empty()) GTEST_SKIP() << "no display: " << session.SkipReason();
    windowtest::DisplayOverride display(session.DisplayName());
    auto server = veltrane::platform::display::CreateSdlWindowServer();
    if (server == nullptr) GTEST_SKIP() << "no display: SDL could not open " << session.DisplayName();

    // A window element with a large caption band: every paint of the window paints its caption.
    Package package = Minimal();
    YXmlNode& caption = Child(Element(package, "window"), "largecaption");
    Set(caption, "captionheight", 20);
    SetText(caption, "color", "808080");
    YTexturedStyle style;
    Load(style, package);

    YCriticalSection guiLock;
    {
        YWindowSystem system(std::move(server), &guiLock);
        GuiContext().windowSystem = &system;
        auto root = std::make_unique<YPlainControl>(nullptr, "root");
        root->SetRootContainer(true);
        GuiContext().rootContainer = root.get();

        auto* box = new Box(root.get());
        box->SetStyle(&style);
        auto* ok = new YButton(box, "ok", YCaptionRef(YString("OK"), 24));
        ok->modalValue = 1;  // the command ends the modal run with 1
        ok->clickEvent.Connect(box, &Box::Clicked);
        ok->SetSize(60, 24);
        ok->SetPosition(20, 40);
        box->CreateWindow(nullptr, "Question", 40, 50, 140, 90);

        FrameTick tick(*box);
        tick.Start(20);

        std::atomic<bool> done{false};
        std::thread clicker;
        system.SetModalRunHook([&](veltrane::platform::display::WindowId window) {
            clicker = std::thread([&, window] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const auto frame = system.Server().Frame(window);
                session.MovePointer(frame.left + 50, frame.top + 52);
                session.Press(1);
                // The press repaints the button, and with it the caption band, before the release.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                session.Release(1);
                for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (!done) system.EndModalLoop(window, -1);
            });
        });
        int32_t result = 0;
        {
            ScopedLock hold(guiLock);
            result = box->RunModal();
        }
        done = true;
        clicker.join();
        tick.Stop();
        EXPECT_EQ(result, 1);
        EXPECT_EQ(box->commands.load(), 1);
        system.SetModalRunHook(nullptr);
        root.reset();
        GuiContext() = YGuiContext();
    }
}

}  // namespace
