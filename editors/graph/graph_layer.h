#pragma once
// GraphLayerControl: a passive child of a graph editor that paints one graph object on its own
// when the GUI draws in software, so the object can be repainted without the axes and the other
// objects. It covers the editor's layer rectangle; the object paints in the editor's coordinates
// through a drawer moved by the layer's place. Input and cursor queries go on to the editor.
// GUI thread only.

#include "gui/control/control.h"

namespace veltrane::inline presets {
class YGraphObjectBase;
}

namespace veltrane::editors {

class YGraphEditor;

class GraphLayerControl : public YControl {
public:
    GraphLayerControl(YGraphEditor& editor, YGraphObjectBase& graph);

    void Paint(YDrawer& drawer) override;
    bool OnEvent(InputEvent& event) override;
    int32_t HitTestFrame(YPixelPoint point) override;

private:
    YGraphEditor& editor_;
    YGraphObjectBase& graph_;
};

}  // namespace veltrane::editors
