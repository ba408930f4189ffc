#pragma once
// The step sequence as a graph editor layer. StepSequenceGraph paints the steps as bars from the
// base value and turns mouse input into step edits: a drag sets values (snapped to the
// quantization levels), a Ctrl-drag fine-tunes one locked step, the right button resets a step
// or asks for the step menu, and a chosen type is painted into every touched step.
// StepSequenceOutputGraph paints instead the waveform the generator renders from the steps, when
// the sequence has a generator. GUI thread only.

#include <cstdint>
#include <memory>

#include "audio/generator/shape_tables.h"
#include "core/events/event.h"
#include "editors/graph/graph_object.h"
#include "editors/graph/step_sequencer.h"
#include "graphics/bitmap/image_memory.h"
#include "graphics/bitmap/point_arrays.h"

namespace veltrane::editors {

class StepSequenceGraph : public YGraphObject {
public:
    enum Cursor : int32_t { kCursorArrow = 0, kCursorPen = 6, kCursorHidden = 13 };

    explicit StepSequenceGraph(StepSequence& sequence);

    void Paint(YDrawer& drawer) override;
    int32_t OnMouseEvent(InputEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;

    /// Resets step i to the base value (and the chosen type), raises StepChanged and repaints.
    void ResetStep(int32_t i);

    StepSequence& Sequence() { return *sequence_; }

    int32_t chosenType = -1;  // painted into touched steps; -1 none
    int32_t barColourIndex = 1;
    uint8_t barOpacity = 220;
    /// {0, the graph, 0, step} after every step edit.
    YEvent32 StepChanged;
    /// The step menu "Menu" of step i on the graph editor control: "Default value" (command 1)
    /// and, when the control has a help text, "Help" (command 2), through the widget menu service.
    void ShowStepMenu(YControl& editor, int32_t i);
    /// A choice of the step menu: 1 resets the remembered step, 2 opens the control's help.
    void OnStepMenu(int32_t command);

protected:
    /// The plot's rectangle and zoom; false without an editor.
    bool View(GraphPlotView& view) const;

private:
    struct PointerSlot {
        uint8_t left = 0;
        uint8_t right = 0;
        int32_t locked = -1;
    };
    void SetAbsolute(int32_t step, double fraction);
    void FineAdjust(int32_t step, YPixelPoint p, int32_t pointer);
    void RightAction(int32_t step, uint8_t modifiers);
    void Edited(int32_t step);

    StepSequence* sequence_;
    PointerSlot slots_[16];
    YPixelPoint last_{0, 0};
    YControl* menuEditor_ = nullptr;
    int32_t menuStep_ = -1;
    // Expires with the graph, so that a menu choice arriving later finds nobody.
    std::shared_ptr<StepSequenceGraph*> alive_ = std::make_shared<StepSequenceGraph*>(this);
};

class StepSequenceOutputGraph : public StepSequenceGraph {
public:
    using StepSequenceGraph::StepSequenceGraph;
    /// Without a generator the bars; with one the rendered cycle, filled to the zero row and
    /// outlined, one column per pixel taking the largest sample it covers.
    void Paint(YDrawer& drawer) override;

private:
    float render_[audio::kCycleLength] = {};
    SmallArray16 points_;
};

}  // namespace veltrane::editors
