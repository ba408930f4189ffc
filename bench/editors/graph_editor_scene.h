#pragma once
// For the graph editor benchmarks: the font library and captions started, then a headless window
// of the given size holding one arranged graph editor filling it.

#include <cstdint>

#include "bench/gui/headless_window.h"
#include "editors/graph/graph_editor.h"
#include "graphics/font/font_library.h"
#include "gui/caption/caption.h"
#include "gui/startup/gui_services.h"

using namespace veltrane;

/// Starts the font library and the captions before the window exists.
struct FontsStarted {
    FontsStarted() {
        AcquireFontLibrary();
        InstallCaption();
        InstallGuiServices();
    }
    ~FontsStarted() { ReleaseFontLibrary(); }
};

struct GraphEditorScene : FontsStarted, HeadlessBenchWindow {
    GraphEditorScene(int32_t width, int32_t height) : HeadlessBenchWindow(width, height) {
        editor = new veltrane::editors::YGraphEditor(window, "graph");
        editor->SetSize(width, height);
        editor->Arrange();
    }

    veltrane::editors::YGraphEditor* editor = nullptr;
};
