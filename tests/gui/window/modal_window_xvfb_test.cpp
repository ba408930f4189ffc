// A modal window on the SDL2 back end under a private Xvfb, with no window manager and under
// openbox: the desktop sees a dialog in the modal state belonging to its owner, and it stays
// above its owner when the owner is raised, shown again or clicked; the click's keys go to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui/window/window_system.h"
#include "tests/gui/window/window_test_client.h"
#include "tests/gui/window/xvfb_desktop.h"
#include "tests/gui/window/xvfb_session.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::WindowId;
using windowtest::RecordingClient;

class ModalWindowXvfbTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        session_.emplace();
        if (!session_->SkipReason().empty()) GTEST_SKIP() << "no display: " << session_->SkipReason();
        if (GetParam()) {
            manager_.emplace("/usr/bin/openbox", session_->DisplayName());
            if (!manager_->Failure().empty()) GTEST_SKIP() << "no window manager: " << manager_->Failure();
        }
        const char* old = std::getenv("DISPLAY");
        oldDisplay_ = old ? old : "";
        setenv("DISPLAY", session_->DisplayName().c_str(), 1);
        auto server = veltrane::platform::display::CreateSdlWindowServer();
        if (server == nullptr) GTEST_SKIP() << "no display: SDL could not open " << session_->DisplayName();
        system_ = std::make_unique<YWindowSystem>(std::move(server), &guiLock_);
        probe_.emplace(session_->DisplayName());
    }
    void TearDown() override {
        system_.reset();
        probe_.reset();
        manager_.reset();
        session_.reset();
        if (oldDisplay_.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", oldDisplay_.c_str(), 1);
    }

    WindowId Open(RecordingClient& client, int32_t x, int32_t y, int32_t width, int32_t height, WindowId owner) {
        YWindowSystem::WindowSpec spec;
        spec.title = owner == 0 ? "Owner" : "Question";
        spec.x = x;
        spec.y = y;
        spec.width = width;
        spec.height = height;
        spec.owner = owner;
        auto record = system_->CreateNativeWindow(&client, spec);
        return record ? record->handle : 0;
    }
    uint64_t X(WindowId window) { return system_->GetNativeSurface(window).window; }
    // Pumps for a while, or until `done` holds (three seconds at most).
    template <typename Done>
    bool PumpUntil(Done done) {
        for (int i = 0; i < 300; ++i) {
            system_->PumpMessages();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool Above(WindowId upper, WindowId lower) {
        const int32_t a = probe_->StackIndex(X(upper)), b = probe_->StackIndex(X(lower));
        return a >= 0 && b >= 0 && a > b;
    }

    std::optional<windowtest::XvfbSession> session_;
    std::optional<windowtest::WindowManagerProcess> manager_;
    std::optional<windowtest::DesktopProbe> probe_;
    std::string oldDisplay_;
    YCriticalSection guiLock_;
    std::unique_ptr<YWindowSystem> system_;
};

TEST_P(ModalWindowXvfbTest, TheModalWindowIsAModalDialogOfItsOwnerAndStaysAboveIt) {
    RecordingClient owner, box;
    const WindowId ownerWindow = Open(owner, 40, 40, 400, 300, 0);
    const WindowId boxWindow = Open(box, 140, 120, 160, 90, ownerWindow);
    ASSERT_NE(ownerWindow, 0u);
    ASSERT_NE(boxWindow, 0u);
    system_->ShowWindow(ownerWindow, true);
    system_->SetWindowModal(boxWindow, true);
    system_->ShowWindow(boxWindow, true);
    system_->SetForegroundWindow(boxWindow);
    ASSERT_TRUE(PumpUntil([&] { return probe_->IsShown(X(boxWindow)) && probe_->IsShown(X(ownerWindow)); }));

    EXPECT_EQ(probe_->TransientFor(X(boxWindow)), X(ownerWindow));
    const std::vector<std::string> state = probe_->AtomNames(X(boxWindow), "_NET_WM_STATE");
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_MODAL"), state.end());
    EXPECT_EQ(probe_->AtomNames(X(boxWindow), "_NET_WM_WINDOW_TYPE"),
              (std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"}));
    EXPECT_TRUE(PumpUntil([&] { return Above(boxWindow, ownerWindow); }));

    // The program raises or shows its owner: the box stays above it and keeps the keys.
    system_->SetForegroundWindow(ownerWindow);
    EXPECT_TRUE(PumpUntil([&] { return Above(boxWindow, ownerWindow) && probe_->Focus() == X(boxWindow); }))
        << "after the owner was raised";
    system_->ShowWindow(ownerWindow, true);
    EXPECT_TRUE(PumpUntil([&] { return Above(boxWindow, ownerWindow); })) << "after the owner was shown";

    // The owner laid out anew under the box: SDL raises a window whose size or minimum it sets.
    system_->Server().SetMinimumSize(ownerWindow, 380, 280);
    system_->Server().Resize(ownerWindow, 420, 320);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(PumpUntil([&] { return Above(boxWindow, ownerWindow); })) << "after the owner's size changed";

    // Another program raised the owner; a click on it brings the box back and gives it the keys.
    probe_->RaiseFromOutside(X(ownerWindow));
    const auto frame = system_->Server().Frame(ownerWindow);
    session_->MovePointer(frame.left + 20, frame.top + 250);
    session_->Click(1);
    EXPECT_TRUE(PumpUntil([&] { return Above(boxWindow, ownerWindow) && probe_->Focus() == X(boxWindow); }))
        << "after a click on the owner";
    {
        std::lock_guard hold(owner.mutex);
        for (const InputEvent& e : owner.inputs) EXPECT_NE(e.kind, InputEvent::kLeftDown);
    }

    // Its run over, the box is an ordinary window again.
    system_->SetWindowModal(boxWindow, false);
    system_->ShowWindow(boxWindow, false);
    PumpUntil([&] { return !probe_->IsShown(X(boxWindow)); });
    const std::vector<std::string> after = probe_->AtomNames(X(boxWindow), "_NET_WM_STATE");
    EXPECT_EQ(std::find(after.begin(), after.end(), "_NET_WM_STATE_MODAL"), after.end());
}

INSTANTIATE_TEST_SUITE_P(Desktops, ModalWindowXvfbTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Openbox" : "NoWindowManager");
                         });

}  // namespace
