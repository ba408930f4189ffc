#pragma once
// For the graph editor benchmarks: the font library and captions started, a headless window of
// the given size in the flat style, and one arranged graph editor filling it.

#include <cstdint>
#include <memory>

#include "editors/graph/graph_editor.h"
#include "graphics/font/font_library.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "tests/support/flat_style.h"

struct GraphEditorScene {
    GraphEditorScene(int32_t width, int32_t height) {
        AcquireFontLibrary();
        InstallCaption();
        system = std::make_unique<YWindowSystem>(std::make_unique<veltrane::platform::display::HeadlessServer>(), &lock);
        GuiContext().windowSystem = system.get();
        GuiContext().defaultStyle = &DefaultFlatStyle();
        root = std::make_unique<YPlainControl>(nullptr, "root");
        root->SetRootContainer(true);
        window = new YPlainControl(root.get(), "window");
        window->SetContentType(YControl::kWindow);
        window->SetSize(width, height);
        window->CreateNativeWindow(*system, "bench", 0, 0, false);
        editor = new veltrane::editors::YGraphEditor(window, "graph");
        editor->SetSize(width, height);
        editor->Arrange();
    }
    /// Closes the window (with the editor) and clears the GUI context. A scene that owns the
    /// graphs the editor shows calls it first in its own destructor, while they still exist.
    void Close() {
        if (root == nullptr) return;
        root.reset();
        GuiContext() = YGuiContext();
    }
    ~GraphEditorScene() {
        Close();
        ReleaseFontLibrary();
    }
    GraphEditorScene(const GraphEditorScene&) = delete;
    GraphEditorScene& operator=(const GraphEditorScene&) = delete;

    YCriticalSection lock;
    std::unique_ptr<YWindowSystem> system;
    std::unique_ptr<YPlainControl> root;
    YPlainControl* window = nullptr;
    veltrane::editors::YGraphEditor* editor = nullptr;
};
