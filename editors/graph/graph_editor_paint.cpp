#include "editors/graph/graph_editor.h"

#include "graphics/drawer/drawer.h"

namespace veltrane::editors {

void YGraphEditor::Paint(YDrawer& drawer) {
    if (plotRect.IsEmpty()) return;
    YEventArgs24 record;
    record.sender = static_cast<YControl*>(this);
    PaintEvent.ExecuteImmediately(record);
    xGrid.clear();
    yGrid.clear();
    xGridSorted = false;
    yGridSorted = false;
    infoText = YString();
    cursorPos = GetCursorPosRelative();
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t i = graphs.Count() - 1; i >= 0; --i) {
            YGraphObjectBase* graph = graphs[i];
            const bool onTop = (graph->flags & 0x08) != 0;
            if ((graph->flags & 0x02) == 0 || onTop != (pass == 1) || graph->handleControl) continue;
            graph->Paint(drawer);
        }
    }
}

}  // namespace veltrane::editors
