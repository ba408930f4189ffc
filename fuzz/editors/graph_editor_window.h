#pragma once
// For the graph editor fuzz targets: a 240 x 160 headless window in the plain style holding one
// arranged graph editor of the same size.

#include "editors/graph/graph_editor.h"
#include "fuzz/gui/headless_gui.h"
#include "gui/style/plain_style.h"

using namespace veltrane;

struct GraphEditorWindow {
    YPlainControl* window;
    veltrane::editors::YGraphEditor* editor;
};

/// Makes the window under the GUI's root (which owns it) and the editor inside; the style must
/// outlive both.
inline GraphEditorWindow OpenGraphEditorWindow(HeadlessGui& gui, YPlainStyle& style) {
    auto* window = new YPlainControl(gui.root.get(), "window");
    window->SetStyle(&style);
    window->SetSize(240, 160);
    window->CreateNativeWindow(gui.system, "fuzz", 0, 0, true);
    window->SetLayoutEnabled(true);
    auto* editor = new veltrane::editors::YGraphEditor(window, "graph");
    editor->SetSize(240, 160);
    editor->Arrange();
    return {window, editor};
}
