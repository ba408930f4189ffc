#pragma once
// For the benchmarks that paint controls: a headless window server, the GUI context in the flat
// style, and one top-level window of the given size under a root container.

#include <cstdint>
#include <memory>

#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "tests/support/flat_style.h"

using namespace veltrane;

struct HeadlessBenchWindow {
    HeadlessBenchWindow(int32_t width, int32_t height) {
        InstallGuiServices();
        system = std::make_unique<YWindowSystem>(std::make_unique<veltrane::platform::display::HeadlessServer>(), &lock);
        GuiContext().windowSystem = system.get();
        GuiContext().defaultStyle = &DefaultFlatStyle();
        root = std::make_unique<YPlainControl>(nullptr, "root");
        root->SetRootContainer(true);
        window = new YPlainControl(root.get(), "window");
        window->SetContentType(YControl::kWindow);
        window->SetSize(width, height);
        window->CreateNativeWindow(*system, "bench", 0, 0, false);
    }
    /// Closes the window (with its controls) and clears the GUI context. A benchmark that owns
    /// what the controls show calls it first in its own destructor, while that still exists.
    void Close() {
        if (root == nullptr) return;
        root.reset();
        GuiContext() = YGuiContext();
    }
    ~HeadlessBenchWindow() { Close(); }
    HeadlessBenchWindow(const HeadlessBenchWindow&) = delete;
    HeadlessBenchWindow& operator=(const HeadlessBenchWindow&) = delete;

    YCriticalSection lock;
    std::unique_ptr<YWindowSystem> system;
    std::unique_ptr<YPlainControl> root;
    YPlainControl* window = nullptr;
};
