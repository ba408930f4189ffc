// The input side of the envelope graph: hit tests, drags, insertion and deletion, the pen, the
// eraser, the wheel, keys and the cursor. Edits hold the envelope's lock exclusively; the change
// event and the context menu always run after it is released.

#include <algorithm>
#include <cmath>

#include "core/base/exception.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/graph_axis.h"
#include "editors/graph/graph_editor.h"
#include "editors/graph/graph_object.h"
#include "gui/window/input_event.h"

namespace veltrane::editors {

using audio::EnvelopePoint;
using audio::PointTypeInfo;
using audio::YEnvelope;

namespace {

// GetCursor returns these values as plain integers, and -1 from that method means the graph makes
// no choice of its own.
enum Cursor : int32_t {
    kArrow = 0,
    kLink = 4,
    kPen = 6,
    kMove = 9,
    kArrowUpDown = 11,
    kArrowLeftRight = 12,
    kHidden = 13
};


// Locked blocks both axes; FixedX and FixedY block one each. A point with FixedX alone can still
// be dragged up and down.
bool FreeX(const EnvelopePoint& p) { return !p.Has(audio::FixedX) && !p.Has(audio::Locked); }
bool FreeY(const EnvelopePoint& p) { return !p.Has(audio::FixedY) && !p.Has(audio::Locked); }
// True when a drag could change neither coordinate. OnLeftPress and GetCursor then pass over the
// point and try the handles beneath it.
bool FullyFixed(const EnvelopePoint& p) { return p.Has(audio::Locked) || (p.Has(audio::FixedX) && p.Has(audio::FixedY)); }
// Stricter than not being fully fixed: one fixed axis is enough to keep a point from deletion,
// even though it can still move along the other.
bool Removable(const EnvelopePoint& p) { return !p.Has(audio::FixedX) && !p.Has(audio::FixedY) && !p.Has(audio::Locked); }
// The type is clamped before the table lookup, so a value outside the table reads its first or
// last entry instead of indexing past the end.
uint32_t TypeFlags(const EnvelopePoint& p) {
    return PointTypeInfo::Of(std::clamp(p.Type, 0, audio::kPointTypeCount - 1)).flags;
}
// A segment takes its type from the point at its left end. It has a circle to grab if that type
// uses at least one of the two curvature values.
bool HasCircle(const EnvelopePoint& p) {
    return (TypeFlags(p) & (PointTypeInfo::UsesCurvatureX | PointTypeInfo::UsesCurvature)) != 0;
}
// With several bits in m, one matching modifier is enough.
bool Has(const InputEvent& e, uint8_t m) { return (e.modifiers & m) != 0; }

// The pixel columns a pen or eraser step covers, from the reference column to the pointer's and
// `reach` beyond it; in place the pen reaches both ways (`both`), the eraser only ahead.
void StepRange(int32_t refX, int32_t x, int32_t reach, bool both, int64_t& lo, int64_t& hi) {
    // The reference column was covered by the previous step, so the range starts next to it. With
    // refX 100, x 110 and reach 3 the columns are 101 to 113; in the other direction, from 110 to
    // 100, they are 97 to 109. The sums are made in 64 bits so that extreme coordinates do not
    // overflow.
    if (refX < x) {
        lo = static_cast<int64_t>(refX) + 1;
        hi = static_cast<int64_t>(x) + reach;
    } else if (refX == x) {
        // At x 100 with reach 3 the pen covers 97 to 103 and the eraser 100 to 103.
        lo = both ? static_cast<int64_t>(x) - reach : x;
        hi = static_cast<int64_t>(x) + reach;
    } else {
        lo = static_cast<int64_t>(x) - reach;
        hi = static_cast<int64_t>(refX) - 1;
    }
}

// Searches by address, because equal coordinates do not identify a point. Gives -1 when the point
// is no longer in the envelope, which a drag stores as its hit index and so ends.
int32_t IndexOf(const YEnvelope& e, const EnvelopePoint* p) {
    for (int32_t i = 0; i < e.Count(); ++i)
        if (&e.Point(i) == p) return i;
    return -1;
}

// The smoothing factors of the other selected, unlocked points follow the dragged point.
void CopyToSelection(YEnvelope& e, const EnvelopePoint& from, bool smoothing) {
    // Nothing is copied unless the dragged point is itself part of a selection of two or more. The
    // source has to be an element of this envelope, since the loop recognises it by address.
    if (!from.Has(audio::Selected) || e.CountSelectedPoints() < 2) return;
    for (int32_t i = 0; i < e.Count(); ++i) {
        EnvelopePoint& p = e.Point(i);
        if (&p == &from || !p.Has(audio::Selected) || p.Has(audio::Locked)) continue;
        // True copies the two smoothing factors, false the two curvature values.
        if (smoothing) {
            p.SmoothX1 = from.SmoothX1;
            p.SmoothX2 = from.SmoothX2;
        } else {
            p.CurvatureX = from.CurvatureX;
            p.Curvature = from.Curvature;
        }
    }
}

}  // namespace

// ---- hit tests ----

int32_t YEnvelopeGraph::HitPoint(YGraphEditor& editor, bool touch, int32_t x, int32_t y) {
    // OnLeftPress calls the hit tests under a shared hold and OnDoubleClick under an exclusive
    // one, so this lock has to be one that the same thread can take again.
    if (envelope_ == nullptr) return -1;
    ScopedLock hold(GetLock(), true, false);
    // Half the side of the square that counts as a hit, doubled for touch. Pointer 0 is the mouse
    // and higher numbers are touch.
    const int32_t r = editor.ScaleLength(6) * (touch ? 2 : 1);
    // The points are in x order: start at the first one that can lie within reach.
    const YEnvelope& e = *envelope_;
    int32_t from = 0;
    // The X value one pixel beyond the left edge of the reach. The spare pixel allows for the
    // truncation in the exact test below: with x 100 and r 6 the search starts at pixel 93.
    const double left = (x - r - 1 - PlotLeft) * XInverse - XOffset;
    // The binary search needs pixels that grow with X and a finite bound; otherwise the scan
    // starts at point 0 and still gives a correct answer.
    if (XScale > 0 && std::isfinite(left)) {
        int32_t b = e.Count();
        while (from < b) {
            // Finds the first point whose X is not below the bound. Halving the difference instead
            // of the sum keeps the midpoint from overflowing.
            const int32_t m = from + (b - from) / 2;
            if (e.Point(m).X < left) from = m + 1;
            else b = m;
        }
    }
    for (int32_t i = from; i < e.Count(); ++i) {
        const EnvelopePoint& p = e.Point(i);
        // Later points lie further right, so none of them can be hit. Without a positive scale
        // that does not hold, and the whole list is scanned.
        if (XScale > 0 && XToPixel(p.X) > x + r + 1) break;
        // The 64-bit difference keeps the subtraction from overflowing for points far outside the
        // view. Where points overlap, the lowest index wins.
        if (std::abs(static_cast<int64_t>(TruncatePixel(XToPixel(p.X))) - x) <= r &&
            std::abs(static_cast<int64_t>(TruncatePixel(YToPixel(p.Y))) - y) <= r)
            return i;
    }
    return -1;
}

// Returns the index of the point that starts the segment, as the curvature is stored there. The
// last point starts no segment and is not tested.
int32_t YEnvelopeGraph::HitCurvatureCircle(YGraphEditor& editor, bool touch, int32_t x, int32_t y) {
    if (envelope_ == nullptr) return -1;
    ScopedLock hold(GetLock(), true, false);
    const int32_t r = editor.ScaleLength(4) * (touch ? 2 : 1);
    // The circle's position is computed from curve_, so the curve is evaluated before the loop.
    // OnLeftPress tests circles before lines, which means HitLine there finds a curve that has
    // just been evaluated.
    EvaluateCurve();
    for (int32_t i = 0; i + 1 < envelope_->Count(); ++i) {
        if (!HasCircle(envelope_->Point(i))) continue;
        double cx = 0, cy = 0;
        ComputeCurvatureCircle(envelope_->Point(i), envelope_->Point(i + 1), curve_, cx, cy);
        if (std::abs(static_cast<int64_t>(TruncatePixel(XToPixel(cx))) - x) <= r &&
            std::abs(static_cast<int64_t>(TruncatePixel(YToPixel(cy))) - y) <= r)
            return i;
    }
    return -1;
}

// Returns the index of the segment's left point. The distance is measured straight up or down from
// the pointer to the curve, not at right angles to it, so a steep segment has a narrow target.
int32_t YEnvelopeGraph::HitLine(YGraphEditor& editor, bool touch, int32_t x, int32_t y) {
    if (envelope_ == nullptr) return -1;
    ScopedLock hold(GetLock(), true, false);
    // This test does not evaluate the curve itself; it relies on the one last built and reports no
    // hit if that was built from another envelope.
    if (envelope_->Count() < 2 || curve_.BuiltFrom != envelope_) return -1;
    const double xv = (x - PlotLeft) * XInverse - XOffset;
    const double v = curve_.ValueAt(xv);
    const int32_t r = editor.ScaleLength(2) * (touch ? 2 : 1);
    // Written as a negated comparison so that a value that is not a number counts as a miss.
    if (!(std::abs(YToPixel(v) - y) <= r)) return -1;
    const int32_t segment = envelope_->FindSegmentAt(xv);
    // Callers use both the returned point and the next one, so a position past the last point must
    // not count as a segment.
    return segment >= 0 && segment < envelope_->Count() - 1 ? segment : -1;
}

// A point's controller is a horizontal bar through the point, reaching out by its smoothing
// factors. `left` tells which half was hit; the column of the point itself counts as the right
// half.
int32_t YEnvelopeGraph::HitSmoothingController(YGraphEditor& editor, bool touch, int32_t x, int32_t y, bool& left) {
    left = false;
    if (envelope_ == nullptr) return -1;
    ScopedLock hold(GetLock(), true, false);
    const YEnvelope& e = *envelope_;
    if (e.Count() < 2) return -1;
    const int32_t m = touch ? 2 : 1;
    const int32_t ry = editor.ScaleLength(6) * m, rx = editor.ScaleLength(8) * m;
    for (int32_t i = 0; i < e.Count(); ++i) {
        const EnvelopePoint& p = e.Point(i);
        const int32_t px = TruncatePixel(XToPixel(p.X));
        if (std::abs(static_cast<int64_t>(TruncatePixel(YToPixel(p.Y))) - y) > ry) continue;
        double l = 0, r = 0;
        GetSmoothingLimits(e, i, l, r);
        const double s1 = p.SmoothX1;
        // In bell mode and with LockSides, one factor serves both sides, so the right half of the
        // bar is measured with the left factor.
        const double s2 = (e.Mode == audio::ModeBells || p.Has(audio::LockSides)) ? p.SmoothX1 : p.SmoothX2;
        // A factor is the share of the way from the point to its limit: at X 4 with a left limit
        // of 2 and a factor of 0.5, the bar's left end is at 3.
        const int32_t a = TruncatePixel(XToPixel(p.X + s1 * (l - p.X)));
        const int32_t b = TruncatePixel(XToPixel(p.X + s2 * (r - p.X)));
        // The zone close around the point counts even when both factors are 0; without it a bar of
        // no length could not be grabbed to pull it open.
        if (std::abs(static_cast<int64_t>(px) - x) <= rx || (x >= a && x <= b)) {
            left = x < px;
            return i;
        }
    }
    return -1;
}

// ---- events ----

void YEnvelopeGraph::ResetPointer(PointerDragState& state, int32_t x, int32_t y) {
    state.HitIndex = -1;
    state.Kind = MovePoint;
    state.ChangeOwed = false;
    state.Fine = false;
    state.RefX = x;
    state.RefY = y;
}

int32_t YEnvelopeGraph::OnMouseEvent(InputEvent& event) {
    YGraphEditor* editor = EditorOf(*this);
    if (editor == nullptr || envelope_ == nullptr) return 0;
    // The pointer number indexes Pointers from here on, and HandleEvent does not check it again.
    if (event.pointer < 0 || event.pointer >= kPointerCount) return 0;
    // Event coordinates are relative to the same origin as the window position; everything below
    // works in coordinates local to the editor.
    const int32_t x = event.x - editor->WindowPosition().x;
    const int32_t y = event.y - editor->WindowPosition().y;
    try {
        return HandleEvent(*editor, event, x, y);
    } catch (const YException&) {
        return 0;  // the lock could not be taken: nothing happened
    }
}

int32_t YEnvelopeGraph::HandleEvent(YGraphEditor& editor, InputEvent& event, int32_t x, int32_t y) {
    PointerDragState& state = Pointers[event.pointer];
    const int32_t pointer = event.pointer;
    const YPixelRect& client = editor.ClientRect();
    const bool inClient = x >= client.left && x <= client.right && y >= client.top && y <= client.bottom;
    switch (event.kind) {
        case InputEvent::kLeftDown:
            // The reset comes before the bounds check, so a press outside the client area also
            // ends a drag left over from this pointer.
            ResetPointer(state, x, y);
            if (!inClient) return 0;
            if (Has(event, InputEvent::kCtrl) || envelope_->Mode == audio::ModeDrawing) {
                // Passing x as its own reference makes the first pen step cover both sides of the
                // pointer; the moves that follow pass the previous column.
                DrawAt(editor, pointer, x, y, x);
                return 1;
            }
            OnLeftPress(editor, state, event, x, y);
            return 1;
        case InputEvent::kRightDown:
            ResetPointer(state, 0, 0);
            // A plain right press only resets the pointer; the menu opens on release. With Ctrl
            // the press starts an erasing stroke instead.
            if (!Has(event, InputEvent::kCtrl)) return 0;
            state.RefX = x;
            state.RefY = y;
            EraseBetween(editor, pointer, x, x);
            return 1;
        case InputEvent::kMiddleDown:
            state.RefX = x;
            state.RefY = y;
            DrawAt(editor, pointer, x, y, x);
            return 1;
        case InputEvent::kMove:
            editor.Invalidate();
            // With no drag under way, held buttons mean a pen or eraser stroke. Storing the
            // position afterwards lets the next step begin where this one ended, so a fast
            // movement leaves no gap in the columns covered.
            if (!state.Dragging()) {
                if (editor.pressedMiddle) {
                    DrawAt(editor, pointer, x, y, state.RefX);
                } else if (editor.pressedLeft &&
                           (envelope_->Mode == audio::ModeDrawing || Has(event, InputEvent::kCtrl))) {
                    DrawAt(editor, pointer, x, y, state.RefX);
                } else if (editor.pressedRight && !editor.pressedLeft && !editor.pressedMiddle &&
                           Has(event, InputEvent::kCtrl)) {
                    EraseBetween(editor, pointer, x, state.RefX);
                } else {
                    return 0;
                }
                state.RefX = x;
                state.RefY = y;
                return 1;
            }
            // Cleared before each step, because the step itself sets it when a modifier is held.
            // Fine movement can thus be switched on and off during one drag.
            state.Fine = false;
            DragStep(editor, state, event, x, y);
            // A growing selection rectangle does not alter the envelope, so it reports no change.
            if (state.Kind != SelectRect) NotifyDragChange(state);
            if (state.Fine) {
                // In fine mode the cursor is put back to the reference after each step, so the
                // next event again measures a small offset from there and the drag is not stopped
                // by the screen edge. The position that SetCursorPos returns becomes the new
                // reference.
                if (x != state.RefX || y != state.RefY) {
                    const YPixelPoint now = editor.SetCursorPos({state.RefX, state.RefY}, {x, y}, pointer > 0);
                    state.RefX = now.x;
                    state.RefY = now.y;
                }
            } else {
                state.RefX = x;
                state.RefY = y;
            }
            return 1;
        case InputEvent::kLeftUp:
            if (state.Dragging()) {
                const int32_t kind = state.Kind;
                // The drag ends before the change is raised, so the handler sees no active drag
                // and is given index -1. The kind was copied first because it is still needed.
                state.HitIndex = -1;
                if (kind == SelectRect) {
                    ScopedLock hold(GetLock(), true, true);
                    YEnvelope& e = *envelope_;
                    // Shift adds the enclosed points to the existing selection; without it the
                    // rectangle replaces the selection.
                    if (!Has(event, InputEvent::kShift)) e.DeselectAll();
                    // The rectangle keeps its starting corner first, so a drag to the left or
                    // downwards has its ends reversed. From X 0.8 to 0.2 the tests use 0.2 and
                    // 0.8.
                    const double x1 = std::min(SelectionRect.X1, SelectionRect.X2),
                                 x2 = std::max(SelectionRect.X1, SelectionRect.X2);
                    const double y1 = std::min(SelectionRect.Y1, SelectionRect.Y2),
                                 y2 = std::max(SelectionRect.Y1, SelectionRect.Y2);
                    SelectionRect = {x1, y1, x2, y2};
                    for (EnvelopePoint* p : e.Points) {
                        // The small tolerance keeps points exactly on the edge inside despite
                        // rounding.
                        if (x1 <= p->X + 1e-10 && p->X <= x2 + 1e-10 && y1 <= p->Y + 1e-10 && p->Y <= y2 + 1e-10)
                            p->Flags |= audio::Selected;
                    }
                }
                editor.Invalidate();
                if (state.ChangeOwed) RaiseChange(state.HitIndex);
                return 1;
            }
            // A release without a drag ends a pen stroke, which settles its owed change in the
            // same way as the middle button.
            [[fallthrough]];
        case InputEvent::kMiddleUp:
            if (!state.ChangeOwed) return 0;
            RaiseChange(state.HitIndex);
            return 1;
        case InputEvent::kRightUp:
            // With a modifier held the release closes an erasing stroke, so it raises the owed
            // change and opens no menu.
            if (Has(event, InputEvent::kCtrl) || Has(event, InputEvent::kShift)) {
                if (!state.ChangeOwed) return 0;
                RaiseChange(state.HitIndex);
                return 1;
            }
            OnRightRelease(editor, event, x, y);
            return 1;
        case InputEvent::kLeftDoubleClick:
            if (!inClient) return 0;
            OnDoubleClick(editor, state, x, y);
            return 1;
        case InputEvent::kWheel: return OnWheel(editor, event, x, y) ? 1 : 0;
        case InputEvent::kKeyUp:
            if (event.key == 0x41 && Has(event, InputEvent::kCtrl)) {
                {
                    ScopedLock hold(GetLock(), true, true);
                    envelope_->SelectAll();
                }
                editor.Invalidate();
                return 1;
            }
            if (event.key == 0x2E && envelope_->CountSelectedPoints() > 0) {
                {
                    ScopedLock hold(GetLock(), true, true);
                    envelope_->DeleteSelected();
                }
                // Called after the inner block has released the exclusive lock.
                NotifyAllChanged();
                editor.Invalidate();
                return 1;
            }
            return 0;
        case InputEvent::kFocusLost:
            // The button releases may go to another window, so every pointer is reset; otherwise a
            // drag would carry on when the focus returns.
            for (PointerDragState& s : Pointers) ResetPointer(s, 0, 0);
            editor.Invalidate();
            return 0;
        default: return 0;
    }
}

void YEnvelopeGraph::OnLeftPress(YGraphEditor& editor, PointerDragState& state, const InputEvent& event, int32_t x,
                                 int32_t y) {
    const bool touch = event.pointer > 0;
    bool repaint = false;
    bool deselect = false;
    {
        // A shared hold across all the tests keeps the hit index valid until it has been checked.
        // The order decides what wins where targets overlap: point, circle, smoothing bar, line,
        // then empty space.
        ScopedLock hold(GetLock(), true, false);
        YEnvelope& e = *envelope_;
        bool left = false;
        const int32_t point = HitPoint(editor, touch, x, y);
        if (point >= 0 && !FullyFixed(e.Point(point))) {
            // Grabbing one of several selected points moves them all and keeps the selection.
            // Grabbing an unselected point, or the sole selected one, moves just that point and
            // clears the selection.
            if (e.Point(point).Has(audio::Selected) && e.CountSelectedPoints() > 1) {
                state.Kind = MoveSelection;
            } else {
                state.Kind = MovePoint;
                deselect = true;
            }
            state.HitIndex = point;
        } else if (const int32_t c = HitCurvatureCircle(editor, touch, x, y); c >= 0 && !e.Point(c).Has(audio::Locked)) {
            state.Kind = CurvatureDrag;
            state.HitIndex = c;
        } else if (const int32_t s = HitSmoothingController(editor, touch, x, y, left);
                   s >= 0 && !e.Point(s).Has(audio::Locked)) {
            state.Kind = left ? SmoothLeft : SmoothRight;
            state.HitIndex = s;
        } else if (const int32_t l = HitLine(editor, touch, x, y);
                   l >= 0 && !e.Point(l).Has(audio::Locked) && !e.Point(l + 1).Has(audio::Locked)) {
            state.Kind = MoveLine;
            state.HitIndex = l;
        } else {
            state.Kind = SelectRect;
            // No point was hit, but a non-negative index is what marks the pointer as dragging.
            // The rectangle drag does not use it as an index.
            state.HitIndex = 0;
            SelectionRect.X1 = SelectionRect.X2 = PixelToX(editor, x, false);
            SelectionRect.Y1 = SelectionRect.Y2 = PixelToY(editor, y, false);
            deselect = !Has(event, InputEvent::kShift);
            repaint = true;
        }
    }
    // Runs after the shared hold has ended, as the exclusive lock is taken anew here rather than
    // on top of a shared one.
    if (deselect) {
        // Evaluating threads copy whole point records, flags included: flags change only under
        // the exclusive lock.
        ScopedLock hold(GetLock(), true, true);
        envelope_->DeselectAll();
    }
    if (repaint) editor.Invalidate();
}

// Gathers the points the menu will act on, with the same test order as OnLeftPress, but locked and
// fixed points count here as well. `global` turns false just for a direct hit on a point; circles,
// bars, lines and empty space leave it true.
void YEnvelopeGraph::OnRightRelease(YGraphEditor& editor, const InputEvent& event, int32_t x, int32_t y) {
    const bool touch = event.pointer > 0;
    EnvelopePointList points;
    bool global = true;
    if (envelope_->Mode == audio::ModeDrawing) {
        CollectTargetPoints(points);
    } else {
        ScopedLock hold(GetLock(), true, false);
        YEnvelope& e = *envelope_;
        bool left = false;
        if (const int32_t p = HitPoint(editor, touch, x, y); p >= 0) {
            if (e.Point(p).Has(audio::Selected) && e.CountSelectedPoints() > 1) {
                for (EnvelopePoint* q : e.Points)
                    if (q->Has(audio::Selected)) points.push_back(q);
            } else {
                points.push_back(&e.Point(p));
            }
            global = false;
        } else if (const int32_t c = HitCurvatureCircle(editor, touch, x, y); c >= 0) {
            points.push_back(&e.Point(c));
        } else if (const int32_t s = HitSmoothingController(editor, touch, x, y, left); s >= 0) {
            points.push_back(&e.Point(s));
        } else if (const int32_t l = HitLine(editor, touch, x, y); l >= 0) {
            // A line is represented by the points at both its ends.
            points.push_back(&e.Point(l));
            points.push_back(&e.Point(l + 1));
        } else {
            CollectTargetPoints(points);
        }
    }
    ShowMenu(editor, {x, y}, points, global);
}

// Tries four actions in turn: delete the point under the pointer, reset a curvature, reset a
// smoothing bar, or insert a new point.
void YEnvelopeGraph::OnDoubleClick(YGraphEditor& editor, PointerDragState& state, int32_t x, int32_t y) {
    // The index is recovered from the address, so `state` has to be an element of Pointers and not
    // a copy.
    const int32_t pointer = static_cast<int32_t>(&state - Pointers);
    const bool touch = pointer > 0;
    if (DeletePointAt(editor, pointer, x, y)) {
        // DeletePointAt has already notified the change as a drag step; there is no drag to finish
        // here, so the final change is raised at once.
        RaiseChange(-1);
        return;
    }
    int32_t changed = -1;
    {
        ScopedLock hold(GetLock(), true, true);
        YEnvelope& e = *envelope_;
        bool left = false;
        if (const int32_t c = HitCurvatureCircle(editor, touch, x, y); c >= 0 && !e.Point(c).Has(audio::Locked)) {
            e.Point(c).CurvatureX = 0;
            e.Point(c).Curvature = 0;
            changed = c;
        } else if (const int32_t s = HitSmoothingController(editor, touch, x, y, left);
                   s >= 0 && !e.Point(s).Has(audio::Locked)) {
            e.Point(s).SmoothX1 = 0;
            e.Point(s).SmoothX2 = 0;
            changed = s;
        } else {
            e.DeselectAll();
        }
    }
    if (changed >= 0) {
        editor.Invalidate();
        NotifyPointChanged(changed);
        return;
    }
    // Direction 0 turns straightening off, and `onCurve` lets the point land on the existing line.
    // The insertion leaves the new point as the active drag, so it can be moved before the button
    // is released.
    InsertPointAt(editor, pointer, x, y, 0, true);
}

bool YEnvelopeGraph::OnWheel(YGraphEditor& editor, const InputEvent& event, int32_t x, int32_t y) {
    if (Has(event, InputEvent::kCtrl) || Has(event, InputEvent::kAlt) || Has(event, InputEvent::kShift)) return false;
    if (envelope_->Mode == audio::ModeDrawing) return false;
    bool left = false;
    const int32_t hit = HitSmoothingController(editor, event.pointer > 0, x, y, left);
    if (hit < 0) return false;
    int32_t selected = 0;
    {
        ScopedLock hold(GetLock(), true, true);
        YEnvelope& e = *envelope_;
        // The hit test released its lock before the exclusive one was taken, so the index is
        // checked again.
        if (hit >= e.Count()) return false;
        const int32_t delta = event.wheelDelta;
        // Whole notches count in units of 120; a smaller turn counts as one step in its direction.
        // A delta of 240 gives 2 steps and adds 0.10, while a delta of -30 gives -1 step and takes
        // off 0.05.
        const int32_t steps = std::abs(static_cast<int64_t>(delta)) > 119 ? delta / 120 : (delta > 0) - (delta < 0);
        // If the point under the pointer is selected, the wheel changes each selected point;
        // otherwise it changes that point alone.
        const bool all = e.Point(hit).Has(audio::Selected);
        for (int32_t i = 0; i < e.Count(); ++i) {
            EnvelopePoint& p = e.Point(i);
            if (all ? !p.Has(audio::Selected) : i != hit) continue;
            p.SmoothX1 = std::clamp(p.SmoothX1 + 0.05 * steps, 0.0, 1.0);
            p.SmoothX2 = p.Has(audio::LockSides) ? p.SmoothX1 : std::clamp(p.SmoothX2 + 0.05 * steps, 0.0, 1.0);
        }
        selected = e.CountSelectedPoints();
    }
    // The selection is counted over the whole envelope: with two or more selected points, -1 is
    // passed instead of one index.
    NotifyPointChanged(selected < 2 ? hit : -1);
    editor.Invalidate();
    return true;
}

// ---- drag steps ----

void YEnvelopeGraph::DragStep(YGraphEditor& editor, PointerDragState& state, const InputEvent& event, int32_t x,
                              int32_t y) {
    // The rectangle only stores its moving corner; the points are tested against it on release.
    // Each of the other steps takes the exclusive lock itself and checks its index again, since
    // another pointer may have removed points in between.
    switch (state.Kind) {
        case SelectRect:
            SelectionRect.X2 = PixelToX(editor, x, false);
            SelectionRect.Y2 = PixelToY(editor, y, false);
            break;
        case MovePoint:
        case MoveSelection: MovePoints(editor, state, event, x, y); break;
        case CurvatureDrag: DragCurvature(editor, state, event, x, y); break;
        case MoveLine: DragLine(editor, state, event, x, y); break;
        case SmoothLeft:
        case SmoothRight: DragSmoothing(editor, state, x); break;
        default: break;
    }
}

// Has two ways of moving: fine mode adds small offsets, while a normal drag places the grabbed
// point at the pointer and lets a selection follow by the same distance.
void YEnvelopeGraph::MovePoints(YGraphEditor& editor, PointerDragState& state, const InputEvent& event, int32_t x,
                                int32_t y) {
    ScopedLock hold(GetLock(), true, true);
    YEnvelope& e = *envelope_;
    if (state.HitIndex >= e.Count()) {
        state.HitIndex = -1;
        return;
    }
    EnvelopePoint& p = e.Point(state.HitIndex);
    if (FullyFixed(p)) return;
    const bool selection = state.Kind == MoveSelection;
    // Shortens an offset so that the result stays in range: from 0.9 by 0.3 with an upper limit of
    // 1 leaves 0.1.
    const auto limit = [](double from, double d, double lo, double hi) {
        if (from + d > hi) return hi - from;
        if (from + d < lo) return lo - from;
        return d;
    };
    const auto shift = [&](double dx, double dy) {
        // An axis on which the grabbed point is fixed stays put for the whole selection; on a free
        // axis each point still keeps its own fixed flag.
        const bool px = FreeX(p), py = FreeY(p);
        for (EnvelopePoint* q : e.Points) {
            if (selection ? !q->Has(audio::Selected) && q != &p : q != &p) continue;
            if (px && FreeX(*q)) q->X += dx;
            if (py && FreeY(*q)) q->Y += dy;
        }
    };
    if (Has(event, InputEvent::kCtrl) || Has(event, InputEvent::kShift)) {
        state.Fine = true;
        const Rect r = GetVisibleRange(editor);
        // One pixel is worth a ten-thousandth of the visible range: with 10 units in view, 5
        // pixels move the point by 0.005. The Y difference is reversed because pixel rows grow
        // downwards.
        double dx = (r.X2 - r.X1) * (x - state.RefX) * 1e-4;
        double dy = (r.Y2 - r.Y1) * (state.RefY - y) * 1e-4;
        if (!std::isfinite(dx) || !std::isfinite(dy)) return;
        dx = limit(p.X, dx, e.MinX, e.MaxX);
        dy = limit(p.Y, dy, e.MinY, e.MaxY);
        shift(dx, dy);
    } else {
        const bool alt = Has(event, InputEvent::kAlt);
        // Alt forces snapping even when the envelope's own grid setting is off.
        const double vx = PixelToX(editor, x, alt || e.SnapToGridX);
        const double vy = PixelToY(editor, y, alt || e.SnapToGridY);
        if (selection) {
            // The offset is limited by the grabbed point alone, so the selection keeps its shape
            // while it is shifted; other points may reach past the range until NormalizePoints
            // runs.
            const double dx = p.Has(audio::FixedX) || !std::isfinite(vx) ? 0.0 : limit(p.X, vx - p.X, e.MinX, e.MaxX);
            const double dy = p.Has(audio::FixedY) || !std::isfinite(vy) ? 0.0 : limit(p.Y, vy - p.Y, e.MinY, e.MaxY);
            shift(dx, dy);
        } else {
            if (!p.Has(audio::FixedX) && std::isfinite(vx)) p.X = vx;
            if (!p.Has(audio::FixedY) && std::isfinite(vy)) p.Y = vy;
        }
    }
    e.NormalizePoints();
    // The point may have a new index after normalising, so it is looked up by address to keep the
    // drag on the same point.
    state.HitIndex = IndexOf(e, &p);
}

void YEnvelopeGraph::DragCurvature(YGraphEditor& editor, PointerDragState& state, const InputEvent& event, int32_t x,
                                   int32_t y) {
    ScopedLock hold(GetLock(), true, true);
    YEnvelope& e = *envelope_;
    const int32_t i = state.HitIndex;
    if (i + 1 >= e.Count()) return;
    EnvelopePoint& p = e.Point(i);
    if (p.Has(audio::Locked)) return;  // another pointer's edit may have moved the indices
    const EnvelopePoint& n = e.Point(i + 1);
    const uint32_t type = TypeFlags(p);
    double cx = p.CurvatureX, c = p.Curvature;
    // The vertical direction is reversed for falling and flat segments: on a rising segment moving
    // down raises the curvature, on a falling one moving up does.
    const double d = n.Y > p.Y ? y - state.RefY : state.RefY - y;
    if (Has(event, InputEvent::kCtrl) || Has(event, InputEvent::kShift)) {
        state.Fine = true;
        // A tenth of the relative rate below: a change of 1.0 takes 2000 pixels here and 200
        // there.
        cx += (state.RefX - x) * 0.005 * 0.1;
        c += d * 0.005 * 0.1;
    } else if ((type & PointTypeInfo::RelativeCurvature) != 0) {
        cx += (state.RefX - x) * 0.005;
        c += d * 0.005;
    } else {
        // A segment that is flat in one direction has no position to read there: that value stays.
        const double xv = PixelToX(editor, x, false), yv = PixelToY(editor, y, false);
        // Maps the pointer's place within the segment to the range -1 to 1. With ends at X 2 and
        // 6, a pointer at 5 gives 2 * 3 / 4 - 1 = 0.5, and the middle gives 0.
        if (n.X != p.X) cx = 2 * (xv - p.X) / (n.X - p.X) - 1;
        if (n.Y != p.Y) c = 2 * (yv - p.Y) / (n.Y - p.Y) - 1;
    }
    // A value that the segment's type does not use is left as it was.
    if (std::isfinite(cx) && (type & PointTypeInfo::UsesCurvatureX) != 0) p.CurvatureX = std::clamp(cx, -1.0, 1.0);
    if (std::isfinite(c) && (type & PointTypeInfo::UsesCurvature) != 0) p.Curvature = std::clamp(c, -1.0, 1.0);
    CopyToSelection(e, p, false);
}

void YEnvelopeGraph::DragLine(YGraphEditor& editor, PointerDragState& state, const InputEvent& event, int32_t x,
                              int32_t y) {
    ScopedLock hold(GetLock(), true, true);
    YEnvelope& e = *envelope_;
    const int32_t i = state.HitIndex;
    if (i + 1 >= e.Count()) return;
    double dy = 0;
    if (Has(event, InputEvent::kCtrl)) {
        state.Fine = true;
        const Rect r = GetVisibleRange(editor);
        // Fine steps follow the visible height when the graph follows the vertical zoom, and the
        // envelope's full height otherwise.
        const double extent = (flags & kFollowZoomY) != 0 ? r.Y2 - r.Y1 : e.MaxY - e.MinY;
        dy = (state.RefY - y) * 1e-4 * extent;
    } else {
        // The previous step has moved the points, so the curve must be evaluated again before its
        // height is read. The offset is whatever brings the line to the pointer: pointer at 0.7
        // and curve at 0.5 gives 0.2.
        EvaluateCurve();
        const double xv = PixelToX(editor, x, e.SnapToGridX);
        dy = PixelToY(editor, y, e.SnapToGridY) - curve_.ValueAt(xv);
    }
    if (!std::isfinite(dy)) return;
    for (int32_t k : {i, i + 1}) {
        EnvelopePoint& p = e.Point(k);
        // Both ends get the same offset, which keeps the slope unless one of them is fixed in Y.
        // That end then stays and the line tilts.
        if (FreeY(p)) p.Y += dy;
    }
    e.NormalizePoints();
}

void YEnvelopeGraph::DragSmoothing(YGraphEditor& editor, PointerDragState& state, int32_t x) {
    ScopedLock hold(GetLock(), true, true);
    YEnvelope& e = *envelope_;
    const int32_t i = state.HitIndex;
    if (e.Count() < 2 || i >= e.Count()) return;
    EnvelopePoint& p = e.Point(i);
    if (p.Has(audio::Locked)) return;
    double l = 0, r = 0;
    GetSmoothingLimits(e, i, l, r);
    const double xv = PixelToX(editor, x, false);
    const bool left = state.Kind == SmoothLeft;
    // The share of the way from the point to its limit. At X 4 with a left limit of 2, a pointer
    // at 3 gives (3 - 4) / (2 - 4) = 0.5; a pointer on the other side of the point gives a
    // negative share, which is clamped to 0.
    const double f = (xv - p.X) / ((left ? l : r) - p.X);
    if (!std::isfinite(f)) return;  // a controller of no length
    const double v = std::clamp(f, 0.0, 1.0);
    (left ? p.SmoothX1 : p.SmoothX2) = v;
    // Points with LockSides keep both factors equal, whichever side is dragged.
    if (p.Has(audio::LockSides)) (left ? p.SmoothX2 : p.SmoothX1) = v;
    CopyToSelection(e, p, true);
}

// ---- inserting, deleting, the pen and the eraser ----

void YEnvelopeGraph::InsertPointAt(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y, int32_t direction,
                                   bool onCurve) {
    if (envelope_ == nullptr || pointer < 0 || pointer >= kPointerCount) return;
    PointerDragState& state = Pointers[pointer];
    {
        ScopedLock hold(GetLock(), true, true);
        YEnvelope& e = *envelope_;
        if (e.Count() >= MaxPoints) return;
        const double xv = PixelToX(editor, x, e.SnapToGridX);
        if (!std::isfinite(xv)) return;
        // Finds the first point with a greater X, so a new point goes after those with the same X:
        // for X values 0, 1, 1, 2 and a new 1 the index is 3. With none greater it is appended.
        int32_t h = e.Count();
        for (int32_t i = 0; i < e.Count(); ++i) {
            if (e.Point(i).X > xv) {
                h = i;
                break;
            }
        }
        double yv = 0;
        // A click close enough to the line takes the curve's own value, so the new point starts on
        // the curve. Vertical snapping takes precedence over this.
        if (onCurve && !e.SnapToGridY && HitLine(editor, false, x, y) >= 0) {
            yv = curve_.ValueAt(xv);
        } else {
            yv = PixelToY(editor, y, e.SnapToGridY);
        }
        if (!std::isfinite(yv)) return;
        // The checks that can return early come before the allocation, so none of them leaves a
        // point that belongs to no list.
        auto* point = new EnvelopePoint(xv, yv, 0.0);
        if (e.Mode == audio::ModeBells) point->SmoothX1 = 0.5;
        if (h > 0) {
            // The left neighbour starts the segment that is being split, so its style carries on;
            // at the front the former first point supplies it.
            point->CopyStyle(e.Point(h - 1));
        } else if (e.Count() > 0) {
            point->CopyStyle(e.Point(0));
        }
        e.Points.InsertAt(h, point);
        e.RebuildPointCache();
        int32_t i = IndexOf(e, point);
        state.Kind = MovePoint;
        state.HitIndex = i;
        // Straightening: a neighbour that lies on the line the pen drew is not needed.
        const auto onLine = [&](const EnvelopePoint& q, double ax, double ay, double bx, double by) {
            const double qx = XToPixel(q.X), qy = YToPixel(q.Y);
            if (bx == ax) return false;
            const double ly = ay + (by - ay) * (qx - ax) / (bx - ax);
            return std::abs(ly - qy) <= 0.5;
        };
        // A pen moving right leaves its earlier points on the left, so the point just before the
        // new one is tested against the line from the one before that. Three points drawn at the
        // same height in columns 10, 20 and 30 lose the middle one.
        if (direction < 0 && i >= 2) {
            const EnvelopePoint& a = e.Point(i - 2);
            if (Removable(e.Point(i - 1)) && onLine(e.Point(i - 1), XToPixel(a.X), YToPixel(a.Y), x, y)) {
                e.RemovePointAt(i - 1, false, true);
                // The removal shifted the new point down by one, and the drag must keep pointing
                // at it.
                --i;
            }
        } else if (direction > 0 && i < e.Count() - 2) {
            const EnvelopePoint& b = e.Point(i + 2);
            if (Removable(e.Point(i + 1)) && onLine(e.Point(i + 1), x, y, XToPixel(b.X), YToPixel(b.Y)))
                e.RemovePointAt(i + 1, false, true);
        }
        state.HitIndex = i;
    }
    editor.Invalidate();
    NotifyDragChange(state);
}

bool YEnvelopeGraph::DeletePointAt(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y) {
    if (envelope_ == nullptr || pointer < 0 || pointer >= kPointerCount) return false;
    if (envelope_->Count() <= MinPoints) return false;
    {
        // Test and removal share one exclusive hold, so the index cannot go stale between them.
        ScopedLock hold(GetLock(), true, true);
        const int32_t hit = HitPoint(editor, pointer > 0, x, y);
        if (hit < 0 || !Removable(envelope_->Point(hit))) return false;
        envelope_->RemovePointAt(hit, false, true);
        envelope_->RebuildPointCache();
    }
    NotifyDragChange(Pointers[pointer]);
    editor.Invalidate();
    return true;
}

// One pen step: points in the covered columns are removed or given the pen's height, and a new
// point is inserted if none of them stayed.
void YEnvelopeGraph::DrawAt(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y, int32_t refX) {
    if (envelope_ == nullptr || pointer < 0 || pointer >= kPointerCount) return;
    PointerDragState& state = Pointers[pointer];
    const int32_t reach = editor.ScaleLength(3);
    bool insert = false;
    {
        ScopedLock hold(GetLock(), true, true);
        YEnvelope& e = *envelope_;
        int64_t lo = 0, hi = 0;
        StepRange(refX, x, reach, true, lo, hi);
        if (e.SnapToGridX) {
            // With a horizontal grid the range is widened to the grid positions of its two ends,
            // plus one pixel each for truncation, so the grid point nearest the pen is reached.
            lo = static_cast<int64_t>(TruncatePixel(XToPixel(PixelToX(editor, static_cast<double>(lo), true)))) - 1;
            hi = static_cast<int64_t>(TruncatePixel(XToPixel(PixelToX(editor, static_cast<double>(hi), true)))) + 1;
        }
        // Limits the stroke to the envelope's own X range.
        lo = std::max<int64_t>(lo, RoundPixel(XToPixel(e.MinX)));
        hi = std::min<int64_t>(hi, RoundPixel(XToPixel(e.MaxX)));
        const double yv = PixelToY(editor, y, e.SnapToGridY);
        bool stayed = false;
        // The index advances only when the point stays, as a removal moves the next point into the
        // same place.
        for (int32_t i = 0; i < e.Count();) {
            EnvelopePoint& p = e.Point(i);
            const int32_t px = TruncatePixel(XToPixel(p.X));
            if (px < lo || px > hi) {
                ++i;
                continue;
            }
            if (p.Has(audio::FixedX) || p.Has(audio::FixedY) || p.Has(audio::Locked) || e.SnapToGridX) {
                // Locked points keep their place: the pen does not change them.
                if (!p.Has(audio::FixedY) && !p.Has(audio::Locked) && std::isfinite(yv)) p.Y = yv;
                stayed = true;
                ++i;
            } else {
                e.RemovePointAt(i, false, true);
            }
        }
        e.RebuildPointCache();
        e.RemoveCoincidentPoints();
        insert = !stayed && e.Count() < MaxPoints;
    }
    if (insert) {
        // Done after the block above has released the lock, because InsertPointAt sends its own
        // notification and that must not run under it.
        InsertPointAt(editor, pointer, x, y, refX - x, false);
        // InsertPointAt marks the new point as dragged. Clearing that keeps the next move a pen
        // step instead of a drag of this point.
        state.HitIndex = -1;
    }
    NotifyDragChange(state);
    editor.Invalidate();
}

void YEnvelopeGraph::EraseBetween(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t refX) {
    if (envelope_ == nullptr || pointer < 0 || pointer >= kPointerCount) return;
    const int32_t reach = editor.ScaleLength(3);
    bool removed = false;
    {
        ScopedLock hold(GetLock(), true, true);
        YEnvelope& e = *envelope_;
        int64_t lo = 0, hi = 0;
        // Without `both`, a first press covers the pointer's column and the reach to its right.
        StepRange(refX, x, reach, false, lo, hi);
        for (int32_t i = 0; i < e.Count();) {
            const EnvelopePoint& p = e.Point(i);
            const int32_t px = TruncatePixel(XToPixel(p.X));
            // Fixed and locked points survive the eraser.
            if (px >= lo && px <= hi && Removable(p)) {
                e.RemovePointAt(i, false, true);
                removed = true;
            } else {
                ++i;
            }
        }
        e.RebuildPointCache();
    }
    // A stroke that removed nothing reports no change, but the graph is still repainted.
    if (removed) NotifyDragChange(Pointers[pointer]);
    editor.Invalidate();
}

// ---- cursor ----

int32_t YEnvelopeGraph::GetCursor(int32_t x, int32_t y) {
    YGraphEditor* editor = EditorOf(*this);
    if (editor == nullptr || envelope_ == nullptr) return -1;
    // The cursor follows the mouse, which is pointer 0; touch drags do not affect it.
    const PointerDragState& mouse = Pointers[0];
    if (mouse.Dragging()) {
        // Fine mode puts the cursor back after each step, so it is hidden to avoid a visible
        // jitter.
        if (mouse.Fine) return kHidden;
        switch (mouse.Kind) {
            case SelectRect: return kArrow;
            case MovePoint:
            case MoveSelection: return kMove;
            case CurvatureDrag: return kLink;
            case MoveLine: return kArrowUpDown;
            // The two smoothing drags are what remains, and both move sideways.
            default: return kArrowLeftRight;
        }
    }
    const uint8_t mods = editor->GetKeyModifiers();
    if ((mods & InputEvent::kAlt) != 0) return -1;
    if (envelope_->Mode == audio::ModeDrawing) return kPen;
    try {
        // The targets are tried in the same order and with the same lock checks as in OnLeftPress,
        // so the two have to be changed together for the cursor to match what a plain press grabs.
        ScopedLock hold(GetLock(), true, false);
        YEnvelope& e = *envelope_;
        bool left = false;
        if (const int32_t p = HitPoint(*editor, false, x, y); p >= 0 && !FullyFixed(e.Point(p))) return kMove;
        if (const int32_t c = HitCurvatureCircle(*editor, false, x, y); c >= 0 && !e.Point(c).Has(audio::Locked))
            return kLink;
        if (const int32_t s = HitSmoothingController(*editor, false, x, y, left); s >= 0 && !e.Point(s).Has(audio::Locked))
            return kArrowLeftRight;
        if (const int32_t l = HitLine(*editor, false, x, y);
            l >= 0 && !e.Point(l).Has(audio::Locked) && !e.Point(l + 1).Has(audio::Locked))
            return kArrowUpDown;
    } catch (const YException&) {
        // If the lock cannot be taken, no cursor is chosen this time.
        return -1;
    }
    return (mods & InputEvent::kCtrl) != 0 ? kPen : kArrow;
}

}  // namespace veltrane::editors
