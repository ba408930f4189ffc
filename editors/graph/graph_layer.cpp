/*
 * Paints a single graph object through a drawer that shifts its output, so the object can keep
 * using editor coordinates inside a smaller child control. Paint builds the shifted drawer for
 * each call from the editor's current layer rectangle. Fonts, colours, metrics and state flags
 * still come from the target drawer. The control holds plain references, so the editor and the
 * graph object must outlive it.
 */
#include "editors/graph/graph_layer.h"

#include "editors/graph/graph_editor.h"
#include "graphics/drawer/offset_drawer.h"

namespace veltrane::editors {
namespace {

// Moves the drawing by an offset and leaves the style questions to the drawer it wraps.
class ForwardingOffsetDrawer : public YOffsetDrawer {
public:
    ForwardingOffsetDrawer(YDrawer& target, YPixelPoint origin) : YOffsetDrawer(&target, origin), target_(target) {}
    YAlphaMask& GetStdIcon(int32_t index) override { return target_.GetStdIcon(index); }
    YBitmap& GetStdBitmap(int32_t index) override { return target_.GetStdBitmap(index); }
    YFont& GetStdFont(int32_t index) override { return target_.GetStdFont(index); }
    uint32_t GetStdColor(int32_t index) override { return target_.GetStdColor(index); }
    uint32_t AdjustColor(uint32_t colour) override { return target_.AdjustColor(colour); }
    int32_t GetStdMetric(int32_t index) override { return target_.GetStdMetric(index); }
    int32_t ScaleX(int32_t length) override { return target_.ScaleX(length); }
    int32_t ScaleY(int32_t length) override { return target_.ScaleY(length); }
    uint8_t GetStateFlags() override { return target_.GetStateFlags(); }
    void SetStateFlags(uint8_t flags) override { target_.SetStateFlags(flags); }

private:
    YDrawer& target_;
};

}  // namespace

GraphLayerControl::GraphLayerControl(YGraphEditor& editor, YGraphObjectBase& graph)
    : YControl(&editor, YString("GraphLayer")), editor_(editor), graph_(graph) {
    SetContentType(kNoBackground);
    overlayControl = true;
    tabStop = false;
    showFocus = false;
}

void GraphLayerControl::Paint(YDrawer& drawer) {
    const YPixelRect& layer = editor_.layerRect;
    // With the layer's left edge at 40, an object drawing at editor x 100 lands at 60 in this
    // control.
    ForwardingOffsetDrawer moved(drawer, {-layer.left, -layer.top});
    // Edges are inclusive, hence the added 1: 40 to 239 is 200 pixels wide.
    moved.SetSizeOverride({layer.right - layer.left + 1, layer.bottom - layer.top + 1});
    graph_.Paint(moved);
}

bool GraphLayerControl::OnEvent(InputEvent& event) { return editor_.OnEvent(event); }

int32_t GraphLayerControl::HitTestFrame(YPixelPoint point) {
    // The editor expects its own coordinates, so the control's offset is added back.
    const YPixelPoint at = ParentOffset();
    return editor_.HitTestFrame({point.x + at.x, point.y + at.y});
}

}  // namespace veltrane::editors
