#pragma once
// For control tests: a headless window system installed as the GUI's, a root container, the flat
// style as the default style, and controls that paint a solid colour and count what they were
// asked to do. Each test starts and ends without window-state files in the user folder: a shown
// window saves its state there when it hides, and the next window of its name would read it.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/events/event_queue.h"
#include "core/base/lock.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/control/layout.h"
#include "gui/window/window_system.h"
#include "core/text/utf8_codec.h"
#include "io/files/system_folders.h"
#include "platform/display/headless_server.h"
#include "tests/support/flat_style.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace controltest {

/// Fills its own area with `colour` (Copy) and counts its paints and the events it got.
class SolidControl : public YControl {
public:
    SolidControl(YControl* parent, const YString& name, uint32_t fill = 0xFFC00000)
        : YControl(parent, name), colour(fill) {}

    void Paint(YDrawer& drawer) override {
        ++paints;
        if (solid_.Width() != 1) solid_.SetSize({1, 1});
        solid_.Row(0)[0] = colour;
        drawer.PatBlt({0, 0, Width() - 1, Height() - 1}, solid_, {0, 0, 0, 0}, 255, BlendMode::Copy);
    }
    bool OnEvent(InputEvent& event) override {
        events.push_back(event.kind);
        return YControl::OnEvent(event);
    }
    void GetContentSize(int32_t& width, int32_t& height) override {
        width = contentW;
        height = contentH;
    }

    uint32_t colour;
    std::atomic<int32_t> paints{0};
    std::vector<int32_t> events;
    int32_t contentW = 0;
    int32_t contentH = 0;

private:
    YBitmap solid_;
};

/// A layout that adds fixed accumulators and places its controls at the area's top-left.
class FixedLayout : public YLayout {
public:
    explicit FixedLayout(YControl& owner, LayoutAccumulators add = {}) : YLayout(owner), add_(add) {}
    void MeasureForLayout(YControl&, LayoutAccumulators& sums) override {
        sums.usedW += add_.usedW;
        sums.usedH += add_.usedH;
        sums.restMinW = std::max(sums.restMinW, add_.restMinW);
        sums.restMinH = std::max(sums.restMinH, add_.restMinH);
        sums.gapLeft += add_.gapLeft;
        sums.gapTop += add_.gapTop;
        sums.gapRight += add_.gapRight;
        sums.gapBottom += add_.gapBottom;
    }
    YPixelRect Arrange(YControl&, const YPixelRect& area) override {
        ++arranges;
        for (YControl* control : controls_) control->SetPosition(area.left, area.top);
        return {area.left + add_.usedW, area.top + add_.usedH, area.right, area.bottom};
    }
    int32_t arranges = 0;

private:
    LayoutAccumulators add_;
};

using veltrane::platform::display::HeadlessServer;

/// Removes the "Window_{name}.winstate" files of windows without a module (the user folder's own),
/// in a root of the test process's own: the test programs run side by side, and a shared user
/// folder let one test's clean-up remove the state another was about to read back.
inline void RemoveWindowStateFiles() {
    static const std::filesystem::path own = veltrane::test::UseOwnTestRoot("gui");
    std::error_code error;
    const std::filesystem::path folder = ToNative(GetSystemFolder(kSystemFolderUserData));
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Window_", 0) == 0 && entry.path().extension() == ".winstate")
            std::filesystem::remove(entry.path(), error);
    }
}

class GuiFixture {
public:
    // The program turns the process-wide event lock on at start; workers post events here too.
    GuiFixture() {
        RemoveWindowStateFiles();
        SetGlobalLockActive(true);
        auto server = std::make_unique<HeadlessServer>();
        headless = server.get();
        system = std::make_unique<YWindowSystem>(std::move(server), &guiLock);
        root = std::make_unique<YPlainControl>(nullptr, "root");
        root->SetRootContainer(true);
        GuiContext().windowSystem = system.get();
        GuiContext().rootContainer = root.get();
        GuiContext().defaultStyle = &DefaultFlatStyle();
    }
    ~GuiFixture() {
        root.reset();
        GuiContext() = YGuiContext();
        system.reset();
        SetGlobalLockActive(false);
        RemoveWindowStateFiles();
    }

    /// A shown top-level window of the size with its native window and layout enabled.
    YControl* MakeWindow(int32_t width, int32_t height, int32_t contentType = YControl::kWindow) {
        auto* window = new YPlainControl(root.get(), "window");
        window->SetContentType(contentType);
        window->SetSize(width, height);
        window->CreateNativeWindow(*system, "window", 0, 0, true);
        window->SetLayoutEnabled(true);
        return window;
    }

    /// Sends the input event to the window through the headless server and handles it.
    void InjectInput(YControl* window, veltrane::platform::display::ServerEvent event) {
        event.window = window->Native()->handle;
        headless->Inject(std::move(event));
        while (system->PumpMessages() > 0) {
        }
    }

    /// Injects an input event into the window and handles what it queued.
    void Inject(YControl* window, int32_t kind, int32_t x = 0, int32_t y = 0, int32_t key = 0, uint8_t modifiers = 0,
                int32_t wheel = 0) {
        veltrane::platform::display::ServerEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.key = key;
        e.modifiers = modifiers;
        e.wheel = wheel;
        InjectInput(window, e);
    }

    /// Flushes and paints the window now, then handles what the paint queued.
    void Repaint(YControl* window) {
        window->UpdateWindow();
        while (system->PumpMessages() > 0) {
        }
    }

    // Paints the window under the GUI lock until every worker has ended, then once more after a
    // whole invalidation, and runs the queued events. Returns the rounds painted meanwhile.
    int32_t PaintWhileWorkersRun(YControl* window, std::vector<std::thread>& workers) {
        std::atomic<bool> stop{false};
        std::thread joiner([&] {
            for (auto& worker : workers) worker.join();
            stop = true;
        });
        int32_t rounds = 0;
        do {
            ScopedLock hold(guiLock);
            Repaint(window);
            ++rounds;
        } while (!stop);
        joiner.join();
        window->Invalidate();
        Repaint(window);
        GlobalEventQueue().ExecutePending();
        return rounds;
    }

    YCriticalSection guiLock;
    HeadlessServer* headless = nullptr;
    std::unique_ptr<YWindowSystem> system;
    std::unique_ptr<YPlainControl> root;
};

}  // namespace controltest
