/*
 * Draws a step sequence as bars and lets pointers edit it; a derived graph draws the generator's
 * output as a curve instead. OnMouseEvent turns a point into a step index and chooses between an
 * absolute edit, a fine edit and the right button's reset or menu. The edits write the step first
 * and then go through Edited, which tells the listeners and repaints. Button state is kept per
 * pointer in slots_, while last_, the reference point for fine edits, is shared by the pointers.
 */
#include "editors/graph/step_sequence_graph.h"

#include <algorithm>
#include <cmath>

#include "audio/generator/signal_generator.h"
#include "editors/graph/graph_editor.h"
#include "graphics/colour/graph_fill_colors.h"
#include "graphics/drawer/drawer.h"
#include "gui/widgets/menus/widget_menus.h"
#include "gui/window/input_event.h"

namespace veltrane::editors {
namespace {

YPixelRect IntersectStepRect(const YPixelRect& a, const YPixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Restores the drawer's clip when the paint ends.
class StepClipScope {
public:
    StepClipScope(YDrawer& drawer, const YPixelRect& clip) : drawer_(drawer), saved_(drawer.GetClipRect()) {
        drawer_.SetClipRect(clip);
    }
    ~StepClipScope() { drawer_.SetClipRect(saved_); }
    // A copy would restore the clip a second time when its own life ends.
    StepClipScope(const StepClipScope&) = delete;
    StepClipScope& operator=(const StepClipScope&) = delete;

private:
    YDrawer& drawer_;
    YPixelRect saved_;
};

uint32_t StepColourWithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

}  // namespace

StepSequenceGraph::StepSequenceGraph(StepSequence& sequence) : sequence_(&sequence) {
    colourIndex = 1;
    ownColour = 0x00FFFFFF;
    opacity = 1.0f;
    flags = kInitialFlags;
}

// On false the view is left unfilled, so callers must not read it.
bool StepSequenceGraph::View(GraphPlotView& view) const {
    if (graphEditor == nullptr) return false;
    view = graphEditor->PlotView();
    return true;
}

void StepSequenceGraph::Paint(YDrawer& drawer) {
    const int32_t n = sequence_->Count();
    GraphPlotView v;
    if (n <= 0 || !View(v)) return;
    const double xSpan = v.xZoomEnd - v.xZoomStart, ySpan = v.yZoomEnd - v.yZoomStart;
    // Width in pixels of the whole sequence at the current zoom: a plot from 0 to 401 showing half
    // of the axis gives 400 / 0.5 = 800, or 50 for each of 16 steps.
    const double W = (v.x1 - v.x0 - 1) / xSpan;
    // Written as a negated test so that NaN is rejected too, along with steps narrower than a
    // pixel. An empty zoom window gives infinity, which the second test catches.
    if (!(W / n >= 1) || !std::isfinite(W)) return;
    const YPixelRect clip = IntersectStepRect(drawer.GetClipRect(), {v.x0 + 1, v.y0 + 1, v.x1 - 1, v.y1 - 1});
    if (clip.IsEmpty()) return;
    StepClipScope scope(drawer, clip);
    const uint32_t style = drawer.GetStdColor(barColourIndex);
    // Scales the style colour's own alpha: 255 with a bar opacity of 128 gives (256 * 128) >> 8 =
    // 128.
    const uint32_t colour = StepColourWithAlpha(style, (((style >> 24) + 1) * barOpacity) >> 8);
    const double P = (v.y1 - v.y0 - 1) / ySpan;
    const double minimum = sequence_->Minimum, span = sequence_->Maximum - minimum;
    // A range without height puts every value at the base: no division by nothing.
    const auto height = [&](double value) {
        const double f = span != 0 ? (value - minimum) / span : (sequence_->Base - minimum);
        const double h = std::trunc(P * ((span != 0 ? f : 0.0) - v.yZoomStart));
        return static_cast<int32_t>(std::clamp(h, -1e6, 1e6));
    };
    const int32_t hb = height(sequence_->Base);
    const double* values = sequence_->Values();
    for (int32_t i = 0; i < n; ++i) {
        // At 50 pixels a step, with x0 = 0 and no scroll, step 1 covers 51 to 100 and shrinks to
        // 52 to 99, which leaves two free pixels to its neighbours. Bars of one or two pixels are
        // not shrunk, or they would vanish.
        int32_t c1 = v.x0 + 1 + static_cast<int32_t>(std::trunc(i * W / n - v.xZoomStart * W));
        int32_t c2 = v.x0 + static_cast<int32_t>(std::trunc((i + 1) * W / n - v.xZoomStart * W));
        if (c2 - c1 >= 2) {
            ++c1;
            --c2;
        }
        const int32_t hv = height(values[i]);
        // The bar spans from base to value whichever is higher, so a value below the base hangs
        // down from it. Both ends are held inside the plot's border.
        YPixelRect bar{c1, std::max(v.y0 + 1, v.y1 - 1 - std::max(hv, hb)), c2,
                       std::min(v.y1 - 1, v.y1 - 1 - std::min(hv, hb))};
        drawer.FillRectangle(bar, colour, BlendMode::AlphaBlend);
    }
}

// Call this after the step has been written, since listeners run at once and may read the
// sequence.
void StepSequenceGraph::Edited(int32_t step) {
    YEventArgs32 record;
    record.sender = this;
    record.value2 = step;
    StepChanged.ExecuteImmediately(record);
    if (YGraphEditor* editor = EditorOf(*this)) editor->Invalidate();
}

void StepSequenceGraph::ResetStep(int32_t i) {
    // The index can be -1 from a point outside the steps, or outdated if the sequence became
    // shorter while the menu was open.
    if (i < 0 || i >= sequence_->Count()) return;
    sequence_->SetStepValue(i, sequence_->Base, chosenType);
    Edited(i);
}

void StepSequenceGraph::SetAbsolute(int32_t step, double fraction) {
    sequence_->SetStepValue(step, sequence_->ValueAt(fraction), chosenType);
    Edited(step);
}

// Pixel y grows downwards, so moving up gives a positive d: from 120 to 117 is 3. Purely sideways
// moves change nothing. The reference is renewed after d is taken, so the next call measures its
// own movement and not the sum.
void StepSequenceGraph::FineAdjust(int32_t step, YPixelPoint p, int32_t pointer) {
    const int32_t d = last_.y - p.y;
    if (d == 0) return;
    const double value = sequence_->FineAdjusted(sequence_->Values()[step], d);
    if (p.x != last_.x || p.y != last_.y) {
        YGraphEditor* editor = EditorOf(*this);
        last_ = editor != nullptr ? editor->SetCursorPos(last_, p, pointer > 0) : p;
    }
    sequence_->SetStepValue(step, value, chosenType);
    Edited(step);
}

void StepSequenceGraph::RightAction(int32_t step, uint8_t modifiers) {
    if (step < 0) return;
    if (!IsMenuGesture(modifiers)) {
        ResetStep(step);
    } else if (YGraphEditor* editor = EditorOf(*this)) {
        ShowStepMenu(*editor, step);
    }
}

void StepSequenceGraph::ShowStepMenu(YControl& editor, int32_t i) {
    // The editor and step are stored because the menu's callback receives just a command number;
    // opening another menu replaces them.
    menuEditor_ = &editor;
    menuStep_ = i;
    // The choice may arrive after the graph is gone. The weak pointer lets the callback notice
    // this and do nothing, where a captured this would dangle.
    std::weak_ptr<StepSequenceGraph*> alive = alive_;
    GetWidgetMenuService()->OpenMenu(editor, YString("Menu"), ParameterMenuItems(editor), [alive](int32_t command) {
        if (auto graph = alive.lock()) (*graph)->OnStepMenu(command);
    });
}

void StepSequenceGraph::OnStepMenu(int32_t command) {
    if (command == 1) {
        ResetStep(menuStep_);
    } else if (command == 2 && menuEditor_ != nullptr) {
        GetWidgetMenuService()->ShowHelpWindow(*menuEditor_);
    }
}

int32_t StepSequenceGraph::OnMouseEvent(InputEvent& event) {
    const int32_t n = sequence_->Count();
    YGraphEditor* editor = EditorOf(*this);
    if (n <= 0 || editor == nullptr) return 0;
    if (event.kind == InputEvent::kFocusLost) {
        // The button releases may go to another window, so all slots are reset; otherwise later
        // moves would still count as dragging.
        for (PointerSlot& slot : slots_) slot = PointerSlot{};
        return 0;
    }
    const YPixelPoint origin = editor->WindowPosition();
    const YPixelPoint p{event.x - origin.x, event.y - origin.y};
    const double t = mapping.PixelToX(p.x);
    const double fi = std::trunc(n * t);
    // Step under the pointer: with 16 steps, t = 0.3 gives 4.8 and so step 4, while t = 1 gives
    // 16, which is outside and becomes -1. NaN fails the comparisons and also becomes -1.
    const int32_t s = fi >= 0 && fi < n ? static_cast<int32_t>(fi) : -1;
    // Pointer numbers above 15 share the last slot, and negative ones use slot 0.
    PointerSlot& slot = slots_[std::clamp(event.pointer, 0, 15)];
    const bool ctrl = (event.modifiers & InputEvent::kCtrl) != 0;
    switch (event.kind) {
        case InputEvent::kLeftDown:
            slot.left = 1;
            slot.locked = -1;
            last_ = p;
            // A press is handled as a first move, so a plain click sets the step at once. With
            // Ctrl held the press merely locks the step, because last_ equals p and FineAdjust
            // sees no distance.
            [[fallthrough]];
        case InputEvent::kMove:
            if (slot.left) {
                if (ctrl) {
                    // The first step hit stays locked until the next press or loss of focus, so a
                    // fine drag that drifts sideways keeps editing the same step.
                    if (slot.locked < 0 && s >= 0) slot.locked = s;
                    if (slot.locked >= 0) {
                        FineAdjust(slot.locked, p, event.pointer);
                        return 1;
                    }
                } else if (s >= 0) {
                    SetAbsolute(s, mapping.PixelToY(p.y));
                    return 1;
                }
            }
            if (!slot.right) return 0;
            // Dragging with the right button held repeats the action, so without the menu gesture
            // it resets the steps it passes over.
            RightAction(s, event.modifiers);
            return 1;
        case InputEvent::kRightDown:
            slot.right = 1;
            RightAction(s, event.modifiers);
            return 1;
        case InputEvent::kRightDoubleClick:
            if (!slot.right) return 0;
            RightAction(s, event.modifiers);
            return 1;
        case InputEvent::kLeftUp:
            if (!slot.left) return 0;
            slot.left = 0;
            return 1;
        case InputEvent::kRightUp:
            if (!slot.right) return 0;
            slot.right = 0;
            return 1;
        default: return 0;
    }
}

int32_t StepSequenceGraph::GetCursor(int32_t, int32_t) {
    if (!slots_[0].left && !slots_[0].right) return kCursorArrow;
    YGraphEditor* editor = EditorOf(*this);
    const bool ctrl = editor != nullptr && (editor->GetKeyModifiers() & InputEvent::kCtrl) != 0;
    return ctrl ? kCursorHidden : kCursorPen;
}

void StepSequenceOutputGraph::Paint(YDrawer& drawer) {
    audio::SignalGenerator* generator = Sequence().Generator();
    if (generator == nullptr) {
        StepSequenceGraph::Paint(drawer);
        return;
    }
    GraphPlotView v;
    if (!View(v)) return;
    // Renders the pending shape anew on each paint, so the curve follows edits that the repaint
    // was asked for.
    generator->RenderStepSequence(generator->PendingShape, render_, 1.0);
    const YPixelRect clip = IntersectStepRect(drawer.GetClipRect(), {v.x0, v.y0, v.x1, v.y1});
    if (clip.IsEmpty()) return;
    StepClipScope scope(drawer, clip);
    const uint32_t colour = GetColor(drawer);
    const uint32_t a = std::max<uint32_t>(colour >> 24, 1);
    const double ySpan = v.yZoomEnd - v.yZoomStart;
    const double height = v.y1 - v.y0;
    // Row of the level 0, which lies at fraction 0.5 once -1 .. 1 is mapped to 0 .. 1. For a plot
    // from 0 to 200 without zoom this is 100, and the fill starts from there.
    const int32_t base = static_cast<int32_t>(std::lround(v.y1 - height * (0.5 - v.yZoomStart) / ySpan));
    const int32_t columns = clip.right - clip.left + 1;
    points_.Truncate(0);
    points_.Grow(columns);
    const int64_t width = static_cast<int64_t>(v.x1) - v.x0 + 1;
    int64_t previousK = -1;
    float s = 0;
    for (int32_t x = clip.left; x <= clip.right; ++x) {
        // Maps the column to a sample of the cycle, multiplying in 64 bits before dividing so that
        // neither precision nor range is lost. The clamp keeps the index inside render_.
        const int64_t k = std::clamp<int64_t>((static_cast<int64_t>(x) - v.x0) * audio::kCycleLength / width, 0,
                                              audio::kCycleLength - 1);
        if (previousK < 0) {
            s = render_[k];
        } else if (k != previousK) {
            // Takes the maximum of the samples passed since the previous column, so a narrow peak
            // between two columns still shows. If the cycle has four times as many samples as the
            // plot has columns, the second column takes the highest of samples 1 to 4. Where
            // several columns share a sample, s is kept.
            s = render_[previousK + 1];
            for (int64_t j = previousK + 2; j <= k; ++j) s = std::max(s, render_[j]);
        }
        previousK = k;
        const double y = v.y1 -
                         height * ((std::clamp(static_cast<double>(s), -1.0, 1.0) + 1) * 0.5 - v.yZoomStart) / ySpan;
        points_.Append(YPointF{static_cast<double>(x), y});
    }
    // The fill goes first so that the line lies on top of it. Its alpha is about 100/256 of the
    // line's: 255 gives (256 * 100) >> 8 = 100.
    drawer.PaintHorizontalGraph(points_, base,
                                GraphFillColors(StepColourWithAlpha(colour, ((a + 1) * 100) >> 8),
                                                StepColourWithAlpha(colour, ((a + 1) * 100) >> 8)),
                                BlendMode::AlphaBlend, {0, 0});
    drawer.PaintHorizontalPolyLine(points_,
                                   LinePaint{StepColourWithAlpha(colour, a), drawer.ScaleX(2), BlendMode::AlphaBlend},
                                   {0, 0});
}

}  // namespace veltrane::editors
