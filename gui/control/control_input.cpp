// Input routing of the control base: the window procedure's input, presses and clicks, hover,
// focus keys, activation, frames, cursors and dropped files.

#include <algorithm>
#include <atomic>

#include "core/base/exception.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "core/events/event_queue.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_system.h"
#include "gui/control/windows.h"

namespace veltrane::inline gui {

namespace {

// Used by the kActivation case of OnEvent: a modal window with closeOnDeactivation ignores a loss
// of activation until this many milliseconds have passed since modalStart_. At 99 ms nothing
// happens, at 100 ms the modal run ends.
constexpr int64_t kDeactivationGraceMs = 100;

// These range tests rely on the order of the InputEvent enumerators, so a new kind placed inside a
// range joins its group. DispatchEvent tests kLeave separately from the pointer range.
bool IsPointer(int32_t kind) { return (kind >= InputEvent::kLeftDown && kind <= InputEvent::kWheel); }
bool IsKey(int32_t kind) {
    return kind == InputEvent::kKeyDown || kind == InputEvent::kKeyUp || kind == InputEvent::kCharacter;
}
bool IsPress(int32_t kind) { return kind >= InputEvent::kLeftDown && kind <= InputEvent::kMiddleDown; }
// RouteMouse also subtracts kLeftUp from a release to index its arrays, so the kinds must stay in
// the order left, right, middle.
bool IsRelease(int32_t kind) { return kind >= InputEvent::kLeftUp && kind <= InputEvent::kMiddleUp; }

// Reading order among the children of one control: the one wholly above comes first; of two
// whose rows overlap, the left one. Their offsets in the parent compare as their positions do.
bool ReadsBefore(const YControl* a, const YControl* b) {
    // Bottoms are inclusive: a child at y 0 with height 20 ends at row 19, so a neighbour at y 20
    // is wholly below it. With overlapping rows and equal x neither reads before the other.
    const YPixelPoint pa = a->ParentOffset(), pb = b->ParentOffset();
    const int32_t aBottom = pa.y + a->CurrentSize().height - 1, bBottom = pb.y + b->CurrentSize().height - 1;
    if (aBottom < pb.y) return true;
    if (bBottom < pa.y) return false;
    return pa.x < pb.x;
}

// Offers a key-down to the control's shortcuts: queued (and so consumed) when one matches.
bool PostShortcut(YControl& control, const InputEvent& event) {
    // The sender is the control whose shortcuts are being tried, which changes as DispatchEvent
    // climbs from the focus towards the window.
    KeyShortcutArgs record;
    record.sender = &control;
    record.key = event.key;
    record.modifiers = event.modifiers;
    record.x = event.x;
    record.y = event.y;
    record.kind = 0;
    return control.KeyShortcuts.Post(&GlobalEventQueue(), record);
}

}  // namespace

// ---- Focus

// The tab stops below `control` in reading order, panel by panel: its shown children sorted by
// ReadsBefore (taking each time the first child that no other remaining one reads before, since
// the order is not transitive for children of unequal heights), each followed by the stops inside
// it. A collapsed or empty control hides what it holds; a stop must show the focus.
void YControl::CollectFocusStops(YControl* control, std::vector<YControl*>& out, const YControl* also) {
    // `also` names one control that is taken even when it is hidden, empty, a top window or no tab
    // stop, provided the walk reaches its parent. MoveFocusBy passes none.
    std::vector<YControl*> shown;
    // A collapsed control hides what it holds but its caption band (its overlays: the Collapse
    // button that opens it again).
    const bool overlaysOnly = control->IsCollapsed();
    for (YControl* child : control->Children()) {
        if (overlaysOnly && !child->overlayControl && child != also) continue;
        if (child != also && (child->IsTopWindow() || !child->IsVisible() || child->CurrentSize().width <= 0 ||
                              child->CurrentSize().height <= 0))
            continue;
        shown.push_back(child);
    }
    // Three children can precede each other in a ring: T at x 10 with rows 0 to 99, U at x 20 with
    // rows 0 to 9, V at x 0 with rows 50 to 59. U is above V, V is left of T, and T is left of U.
    // Then no child is free of a predecessor, `first` stays 0 and the earliest remaining child is
    // taken, so the loop still ends.
    while (!shown.empty()) {
        size_t first = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            bool preceded = false;
            for (size_t j = 0; j < shown.size() && !preceded; ++j) preceded = j != i && ReadsBefore(shown[j], shown[i]);
            if (!preceded) {
                first = i;
                break;
            }
        }
        YControl* child = shown[first];
        shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(first));
        // A control comes before the stops inside it, and the recursion runs whether or not it is
        // a stop itself, so a plain panel still contributes its contents.
        if (child == also || (child->tabStop && child->showFocus && child->IsEffectivelyEnabled())) out.push_back(child);
        CollectFocusStops(child, out, also);
    }
}

// ---- Entry from the window procedure

bool YControl::OnInput(InputEvent& event) {
    if (keyboardExcluded && !GlobalGuiSettings().enablePluginKeyboardInput) return false;
    // The window's own focus changes are its activation.
    if ((event.kind == InputEvent::kFocusGained || event.kind == InputEvent::kFocusLost) && event.target == nullptr) {
        // A focus event without a target concerns the window as a whole. It goes on as a copy with
        // extra[0] as 1 for gained and 0 for lost, and `active` is updated before the dispatch so
        // that handlers already see the new state.
        InputEvent activation = event;
        activation.kind = InputEvent::kActivation;
        activation.extra[0] = event.kind == InputEvent::kFocusGained ? 1 : 0;
        activation.extra[1] = static_cast<int64_t>(reinterpret_cast<intptr_t>(this));
        active = activation.extra[0] != 0;
        return DispatchEvent(activation);
    }
    return DispatchEvent(event);
}

// The target is written into the caller's event, so after a series of calls it names the last
// control asked. A null control counts as not handled.
bool YControl::SendEvent(YControl* control, InputEvent& event) {
    if (control == nullptr) return false;
    event.target = control;
    return control->OnEvent(event);
}

// Rebases the point from this window to the target's by the difference of their screen positions.
// With windows at (100, 50) and (300, 80), the point (250, 40) becomes (50, 10). The work is done
// on a copy, so the caller's event keeps its own coordinates and target.
bool YControl::ForwardEventTo(YControl* target, InputEvent& event) {
    if (target == nullptr) return false;
    const YPixelPoint from = WindowScreenPosition();
    const YPixelPoint to = target->WindowScreenPosition();
    InputEvent moved = event;
    moved.x += from.x - to.x;
    moved.y += from.y - to.y;
    YControl* window = target->TopWindow();
    return window != nullptr ? window->DispatchEvent(moved) : SendEvent(target, moved);
}

// Can be called on any control: the event first climbs to the top window, whose focus, capture and
// lists are the ones used. The stages run in a fixed order, and the first one that handles the
// event ends the dispatch.
bool YControl::DispatchEvent(InputEvent& event) {
    YControl* window = TopWindow();
    if (window != this && window != nullptr) return window->DispatchEvent(event);
    if (DragInput(event)) return true;
    // The style hook, then the input subscribers.
    if (PreviewEvent(event)) return true;
    // The loop walks a copy, because a handler may add or remove subscribers, which would
    // invalidate iterators into the live list.
    for (YControl* subscriber : std::vector<YControl*>(inputSubscribers_)) {
        if (SendEvent(subscriber, event)) return true;
    }
    // The frame is tried before the controls, so that a press on a resize border starts a drag
    // instead of pressing whatever lies under it.
    if (IsPointer(event.kind) && OnWindowFrameMouse(event)) return true;
    bool handled = false;
    if (IsPointer(event.kind) || event.kind == InputEvent::kLeave) {
        handled = RouteMouse(event);
    } else if (IsKey(event.kind)) {
        // A key goes to the focused control and up through its parents. Only when all of them
        // decline a key-down are shortcuts tried, again from the focus outwards, so the innermost
        // match wins.
        handled = Bubble(focus_ != nullptr ? focus_ : this, event);
        if (!handled && event.kind == InputEvent::kKeyDown) {
            for (YControl* c = focus_ != nullptr ? focus_ : this; c != nullptr && !handled; c = c->parent_) {
                handled = PostShortcut(*c, event);
                if (c == this) break;
            }
        }
    } else {
        event.target = this;
        handled = OnEvent(event);
    }
    if (!handled) {
        // Unlike the subscribers, which are asked before any control, observers get only what
        // nobody handled. F1 comes after them, so an observer can take the key before the help
        // opens.
        for (YControl* observer : std::vector<YControl*>(windowObservers_)) {
            if (SendEvent(observer, event)) return true;
        }
        if (event.kind == InputEvent::kKeyDown && event.key == VKey::kF1) {
            (focus_ != nullptr ? focus_ : this)->OnHelpKey();
            return true;
        }
    }
    return handled;
}

// A disabled control is passed over rather than ending the climb: a press on a disabled button's
// place can still reach its panel. This window is asked even when disabled, and it is the last
// one. The event's x and y are not converted on the way, so each handler gets window coordinates.
bool YControl::Bubble(YControl* from, InputEvent& event) {
    for (YControl* c = from; c != nullptr; c = c->parent_) {
        if (!c->IsEffectivelyEnabled() && c != this) continue;
        event.target = c;
        if (c->OnEvent(event)) return true;
        if (c == this) break;
    }
    return false;
}

// One counter serves all controls: a single Moved makes the cached hit boxes of each control
// stale, and each rebuilds its own the next time HitControl reaches it.
std::atomic<uint64_t>& GeometryGeneration() {
    static std::atomic<uint64_t> generation{1};
    return generation;
}

// Relaxed ordering makes the count itself atomic but does not publish the changed geometry to
// another thread.
void YControl::Moved() { GeometryGeneration().fetch_add(1, std::memory_order_relaxed); }

// Caches the children's boxes in this control's coordinates. Visibility, offsets and sizes are
// fixed into the cache, so a change to them takes effect in hit tests only after the generation
// has moved on.
void YControl::RebuildHitBoxes(uint64_t generation) {
    hitBoxes_.clear();
    hitCells_.clear();
    hitBounds_ = YPixelRect();
    for (YControl* child : children_) {
        if (!child->visible_ || child->topWindow_) continue;
        // The box covers the larger of the normal and the collapsed size. HitControl then checks
        // the current size, so the box suits both states.
        const int32_t w = std::max(child->width_, child->collapsedWidth_);
        const int32_t h = std::max(child->height_, child->collapsedHeight_);
        if (w <= 0 || h <= 0) continue;
        // Right and bottom are inclusive: offset 10 with width 5 gives 10 to 14.
        const HitBox box{child->parentOffset_.x, child->parentOffset_.y, child->parentOffset_.x + w - 1,
                         child->parentOffset_.y + h - 1, child};
        hitBoxes_.push_back(box);
        if (hitBoxes_.size() == 1) {
            hitBounds_ = {box.left, box.top, box.right, box.bottom};
        } else {
            hitBounds_ = {std::min(hitBounds_.left, box.left), std::min(hitBounds_.top, box.top),
                          std::max(hitBounds_.right, box.right), std::max(hitBounds_.bottom, box.bottom)};
        }
    }
    // This is the value read before the rebuild, so a Moved during it causes another rebuild
    // later. It is stored ahead of the early return below, since a short list without a grid is a
    // valid cache too.
    hitGeneration_ = generation;
    constexpr size_t kGridFrom = 32;
    constexpr int32_t kGridSide = 16;
    if (hitBoxes_.size() < kGridFrom) return;
    const int64_t spanX = int64_t{hitBounds_.right} - hitBounds_.left + 1;
    const int64_t spanY = int64_t{hitBounds_.bottom} - hitBounds_.top + 1;
    // Rounding up makes 16 cells cover the whole span: 100 pixels give cells of 7, and the last
    // pixel, 99, falls in column 14. The minimum of 1 avoids a division by zero, and the 64-bit
    // spans avoid overflow between far apart edges.
    hitCellW_ = static_cast<int32_t>(std::max<int64_t>(1, (spanX + kGridSide - 1) / kGridSide));
    hitCellH_ = static_cast<int32_t>(std::max<int64_t>(1, (spanY + kGridSide - 1) / kGridSide));
    hitColumns_ = kGridSide;
    hitCells_.assign(static_cast<size_t>(kGridSide) * kGridSide, {});
    // A box is entered in each cell it touches: with cells of 7 from left 0, a box from 5 to 20
    // goes into columns 0 to 2. Indices are added in ascending order, so each cell keeps the
    // children's order that HitControl relies on.
    for (int32_t i = 0; i < static_cast<int32_t>(hitBoxes_.size()); ++i) {
        const HitBox& box = hitBoxes_[i];
        const int32_t c0 = static_cast<int32_t>((int64_t{box.left} - hitBounds_.left) / hitCellW_);
        const int32_t c1 = static_cast<int32_t>((int64_t{box.right} - hitBounds_.left) / hitCellW_);
        const int32_t r0 = static_cast<int32_t>((int64_t{box.top} - hitBounds_.top) / hitCellH_);
        const int32_t r1 = static_cast<int32_t>((int64_t{box.bottom} - hitBounds_.top) / hitCellH_);
        for (int32_t r = r0; r <= r1 && r < kGridSide; ++r)
            for (int32_t c = c0; c <= c1 && c < kGridSide; ++c)
                hitCells_[static_cast<size_t>(r) * kGridSide + c].push_back(i);
    }
}

// Finds the deepest enabled control below this one at a point given in this control's coordinates.
// It never returns this control itself; null means that no child was hit, and the callers then
// fall back to the control they started from.
YControl* YControl::HitControl(YPixelPoint point) {
    const uint64_t generation = GeometryGeneration().load(std::memory_order_relaxed);
    if (hitGeneration_ != generation) RebuildHitBoxes(generation);
    // Besides being a quick way out, the bounds test keeps the cell index below within the grid.
    if (hitBoxes_.empty() || point.x < hitBounds_.left || point.x > hitBounds_.right || point.y < hitBounds_.top ||
        point.y > hitBounds_.bottom) {
        return nullptr;
    }
    const std::vector<int32_t>* cell = nullptr;
    if (!hitCells_.empty()) {
        const int32_t c = static_cast<int32_t>((int64_t{point.x} - hitBounds_.left) / hitCellW_);
        const int32_t r = static_cast<int32_t>((int64_t{point.y} - hitBounds_.top) / hitCellH_);
        cell = &hitCells_[static_cast<size_t>(r) * hitColumns_ + c];
    }
    const int32_t count = cell != nullptr ? static_cast<int32_t>(cell->size()) : static_cast<int32_t>(hitBoxes_.size());
    // Runs backwards so that of overlapping children the later one wins.
    for (int32_t n = count - 1; n >= 0; --n) {
        const HitBox* it = &hitBoxes_[cell != nullptr ? (*cell)[n] : n];
        if (point.x < it->left || point.x > it->right || point.y < it->top || point.y > it->bottom) continue;
        YControl* child = it->child;
        const int32_t x = point.x - child->parentOffset_.x;
        const int32_t y = point.y - child->parentOffset_.y;
        const YPixelSize size = child->CurrentSize();
        // A collapsed child 24 high may have a box 200 high, so y 100 passes the box test and is
        // turned away here. A disabled child is passed over too, which lets a sibling beneath it
        // take the point.
        if (x >= size.width || y >= size.height || !child->enabled_) continue;
        // The recursion starts only inside the child's current size, so whatever a grandchild
        // shows beyond its parent's edges cannot be hit.
        YControl* deeper = child->children_.empty() ? nullptr : child->HitControl({x, y});
        return deeper != nullptr ? deeper : child;
    }
    return nullptr;
}

void YControl::SetHover(YControl* control) {
    if (hoverControl_ == control) return;
    YControl* old = hoverControl_;
    // Stored before any message goes out, so a handler of the leave event that asks for
    // HoverControl gets the new one.
    hoverControl_ = control;
    // The ancestors that count as hovered with their descendants: those of the new control stay
    // or become hovered, those only of the old one leave; each repaints only when it changed.
    const auto holds = [](YControl* inner, YControl* outer) {
        // The walk starts at the parent, so a control does not hold itself, and it stops before
        // the top window, which therefore never counts as a holder.
        for (YControl* c = inner != nullptr ? inner->parent_ : nullptr; c != nullptr && !c->topWindow_; c = c->parent_)
            if (c == outer) return true;
        return false;
    };
    const auto setHover = [](YControl& c, bool on) {
        if (c.hover == on) return;
        c.hover = on;
        if (c.hoverHighlight) c.Invalidate();
    };
    if (old != nullptr) {
        // Moving from a panel with hoverOverChildren onto a button inside it leaves the panel's
        // flag on, yet the panel still gets its kLeave, as the pointer is no longer directly on
        // it.
        if (!old->hoverOverChildren || !holds(control, old)) setHover(*old, false);
        InputEvent leave;
        leave.kind = InputEvent::kLeave;
        SendEvent(old, leave);
        // Going from one button to another in the same hoverOverChildren panel changes nothing on
        // the panel, so it does not flicker.
        for (YControl* c = old->parent_; c != nullptr && !c->topWindow_; c = c->parent_)
            if (c->hoverOverChildren && c != control && !holds(control, c)) setHover(*c, false);
    }
    if (control != nullptr) {
        setHover(*control, true);
        for (YControl* c = control->parent_; c != nullptr && !c->topWindow_; c = c->parent_)
            if (c->hoverOverChildren) setHover(*c, true);
    }
}

bool YControl::RouteMouse(InputEvent& event) {
    if (event.kind == InputEvent::kLeave) {
        // The pointer left the window: the hovered control and a capture holder are told.
        YControl* held = capture_;
        // The holder was read first, because SetHover sends a leave event whose handler could
        // change the capture.
        SetHover(nullptr);
        if (held != nullptr) {
            // With the pressed flags cleared, a release that arrives later does not count as a
            // click.
            capture_ = nullptr;
            held->pressedLeft = held->pressedRight = held->pressedMiddle = false;
            InputEvent lost = event;
            SendEvent(held, lost);
        }
        return true;
    }
    const YPixelPoint point{event.x, event.y};
    YControl* hit = HitControl(point);
    // Hover is frozen while a control holds the capture; the release below brings it up to date.
    if (event.kind == InputEvent::kMove && capture_ == nullptr) SetHover(hit);
    YControl* target = capture_ != nullptr ? capture_ : hit;
    if (IsPress(event.kind)) {
        // A press goes to the control under the pointer even if another one holds the capture, and
        // the capture passes to it.
        target = hit;
        if (!noActivateOnClick && !active) ActivateWindow();
        if (target != nullptr) {
            // Focus and pressed state are set before the event bubbles, so handlers see them
            // already in place. Only the left button moves the focus.
            if (target->tabStop && event.kind == InputEvent::kLeftDown) target->SetFocus();
            capture_ = target;
            if (event.kind == InputEvent::kLeftDown) target->pressedLeft = true;
            if (event.kind == InputEvent::kRightDown) target->pressedRight = true;
            if (event.kind == InputEvent::kMiddleDown) target->pressedMiddle = true;
            if (event.kind == InputEvent::kLeftDown) target->Invalidate();
        }
    }
    bool handled = target != nullptr ? Bubble(target, event) : false;
    // With no control at the point, the window itself gets the event. A press that did land on a
    // control is reported as handled below even if all declined, which keeps it from the window
    // observers.
    if (!handled && target == nullptr) {
        event.target = this;
        handled = OnEvent(event);
    }
    if (IsPress(event.kind) && target != nullptr) handled = true;  // a press counts as taken there
    if (event.kind >= InputEvent::kLeftDoubleClick && event.kind <= InputEvent::kMiddleDoubleClick && hit != nullptr) {
        YControlEventArgs args;
        args.sender = hit;
        // Indexed by the distance from kLeftDoubleClick, so the order must match the enumerators.
        // These events fire in addition to the bubbling above, and for the control under the
        // pointer.
        YEvent24* events[] = {&hit->LeftDoubleClickEvent, &hit->RightDoubleClickEvent, &hit->MiddleDoubleClickEvent};
        if (events[event.kind - InputEvent::kLeftDoubleClick]->ExecuteImmediately(args)) handled = true;
    }
    if (IsRelease(event.kind) && capture_ != nullptr) {
        // The capture lasts until all three buttons are up, and it is dropped before the click
        // event, so a click handler runs without it once the last button is released.
        YControl* held = capture_;
        const int32_t button = event.kind - InputEvent::kLeftUp;
        bool* pressed[] = {&held->pressedLeft, &held->pressedRight, &held->pressedMiddle};
        const bool wasPressed = *pressed[button];
        *pressed[button] = false;
        if (button == 0) held->Invalidate();
        if (!held->pressedLeft && !held->pressedRight && !held->pressedMiddle) capture_ = nullptr;
        // A click needs the press and the release on the same control: pressing on one, sliding
        // off and letting go gives none.
        if (wasPressed && hit == held) {
            YControlEventArgs args;
            args.sender = held;
            YEvent24* clicks[] = {&held->LeftClickEvent, &held->RightClickEvent, &held->MiddleClickEvent};
            clicks[button]->ExecuteImmediately(args);
        }
        SetHover(hit);
    }
    UpdateCursorAt(capture_ != nullptr ? capture_ : hit, point);
    return handled;
}

// ---- The default handling

bool YControl::OnEvent(InputEvent& event) {
    // This default takes Tab and the arrow keys for moving the focus, so a control that needs them
    // must handle them before the event gets here.
    YControl* window = TopWindow();
    if (window == nullptr) return false;
    switch (event.kind) {
        case InputEvent::kKeyDown:
            if (event.key == VKey::kTab) {
                window->MoveFocusBy((event.modifiers & InputEvent::kShift) != 0 ? -1 : 1);
                return true;
            }
            if (event.key == VKey::kLeft || event.key == VKey::kUp) {
                window->MoveFocusBy(-1);
                return true;
            }
            if (event.key == VKey::kRight || event.key == VKey::kDown) {
                window->MoveFocusBy(1);
                return true;
            }
            if (event.key == VKey::kEscape) {
                // The first Escape only ends a running move or resize, leaving the window as it
                // was last placed; closing takes another press.
                if (window->frameEdge_ != 0) {
                    window->frameEdge_ = 0;
                    return true;
                }
                // One Escape asks once: a refused close keeps the key here, so that no control
                // further up asks again.
                if (window->closeOnEscape) {
                    if (window->QueryClose()) window->Close();
                    return true;
                }
            }
            return false;
        case InputEvent::kActivation:
            // extra[0] is 0 for a loss of activation, as set in OnInput. Only the window itself
            // reacts, and only while it is modal.
            if (this == window && event.extra[0] == 0 && window->closeOnDeactivation && window->modal &&
                window->windowSystem_ != nullptr &&
                window->windowSystem_->Server().NowMs() - window->modalStart_ >= kDeactivationGraceMs) {
                window->EndModal(2);
                return true;
            }
            return false;
        // As the release bubbles, each control on the way up can offer its menu until one call
        // reports success.
        case InputEvent::kRightUp: return OpenHelpMenu();
        default: return false;
    }
}

void YControl::MoveFocusBy(int32_t step) {
    std::vector<YControl*> stops;
    CollectFocusStops(this, stops);
    if (stops.empty()) return;
    auto at = std::find(stops.begin(), stops.end(), focus_);
    const int32_t count = static_cast<int32_t>(stops.size());
    // If the focus is not among the stops, -1 makes a forward step land on the first one and 0
    // makes a backward step land on the last.
    int32_t index = at == stops.end() ? (step > 0 ? -1 : 0) : static_cast<int32_t>(at - stops.begin());
    // The second addition is needed because % keeps the sign in C++: with 3 stops, stepping back
    // from 0 gives -1, then 2.
    index = ((index + step) % count + count) % count;
    stops[index]->SetFocus();
}

// ---- Frames and cursors

int32_t YControl::FrameEdgeAt(YPixelPoint point) {
    // Gives 0 for no edge, 10 for a corner, 12 for a left or right edge and 11 for top or bottom.
    // With a border of 4 and a width of 200, the side edges are x below 4 and x from 196. Opposite
    // edges share a code; BeginFrameDrag works out the actual sides.
    if (!IsSizeable() || IsMaximized()) return 0;
    const int32_t border = GetResizeBorderSize();
    const bool left = point.x < border;
    const bool right = point.x >= width_ - border;
    const bool top = point.y < border;
    const bool bottom = point.y >= height_ - border;
    if ((left || right) && (top || bottom)) return 10;
    if (left || right) return 12;
    if (top || bottom) return 11;
    return 0;
}

// The result serves as the cursor number in UpdateCursorAt. The value 4, for a control that moves
// the window, is also the frameEdge_ value of a move.
int32_t YControl::HitTestFrame(YPixelPoint point) {
    if (passCursorToParent && parent_ != nullptr && !topWindow_) {
        return parent_->HitTestFrame({point.x + parentOffset_.x, point.y + parentOffset_.y});
    }
    if (movesWindow) return 4;
    return FrameEdgeAt(point);
}

// Without a window manager the desktop moves and sizes nothing for a press on the hit areas
// (UpdateDesktopFrame): the press reaches the window, and the window moves and sizes itself
// here, following the pointer on the screen.
bool YControl::OnWindowFrameMouse(InputEvent& event) {
    if (!topWindow_ || native_ == nullptr || windowSystem_ == nullptr) return false;
    const YPixelPoint point{event.x, event.y};
    // A drag is running. It is measured on the screen, since coordinates relative to the window
    // would shift as the window moves, and always from the starting point, so that steps do not
    // add up errors.
    if (frameEdge_ != 0) {
        int32_t px = 0, py = 0;
        windowSystem_->GetMouseScreenPosition(px, py);
        const int32_t dx = px - frameStart_.x;
        const int32_t dy = py - frameStart_.y;
        // The release places the window too: the pointer may have moved after the last motion read.
        if (event.kind == InputEvent::kMove || event.kind == InputEvent::kLeftUp) {
            if (frameEdge_ == 4) {
                windowSystem_->MoveWindow(native_->handle, windowStart_.x + dx, windowStart_.y + dy);
            } else {
                // Dragging the left edge of a window 300 wide with a minimum of 200 by dx 150
                // gives a width of 200, not 150. The window then moves by 300 - 200 = 100 rather
                // than by dx, which keeps the right edge in place.
                int32_t w = frameSize_.width, h = frameSize_.height;
                if (frameSides_ & 1) w = std::max(minWidth_, frameSize_.width - dx);
                if (frameSides_ & 2) w = std::max(minWidth_, frameSize_.width + dx);
                if (frameSides_ & 4) h = std::max(minHeight_, frameSize_.height - dy);
                if (frameSides_ & 8) h = std::max(minHeight_, frameSize_.height + dy);
                // The left and top edges move with the pointer; the opposite ones stay.
                if (frameSides_ & 5)
                    windowSystem_->MoveWindow(native_->handle,
                                              windowStart_.x + ((frameSides_ & 1) ? frameSize_.width - w : 0),
                                              windowStart_.y + ((frameSides_ & 4) ? frameSize_.height - h : 0));
                SetSize(w, h);
            }
            if (event.kind == InputEvent::kLeftUp) EndFrameDrag();
            return true;
        }
        // Other pointer events during a drag are left to the normal routing.
        return false;
    }
    if (event.kind != InputEvent::kLeftDown) return false;
    YControl* hit = HitControl(point);
    int32_t edge = FrameEdgeAt(point);
    // A click with Ctrl, Alt or Shift held stays a click (the developer keys of a caption band).
    const bool plain = (event.modifiers & (InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift)) == 0;
    // A resize border wins over a control that moves the window, as this is tried only when no
    // edge was found. A maximized window does not move.
    if (edge == 0 && hit != nullptr && hit->movesWindow && plain && !IsMaximized()) edge = 4;
    if (edge == 0) return false;
    BeginFrameDrag(edge, point);
    return true;
}

// Records where the pointer, the window and its size were at the press; OnWindowFrameMouse derives
// each later position from these. `point` is relative to the window, while frameStart_ is on the
// screen.
void YControl::BeginFrameDrag(int32_t edge, YPixelPoint point) {
    int32_t px = 0, py = 0;
    windowSystem_->GetMouseScreenPosition(px, py);
    frameEdge_ = edge;
    frameStart_ = {px, py};
    frameSize_ = {width_, height_};
    windowStart_ = WindowScreenPosition();
    const int32_t border = GetResizeBorderSize();
    // One bit for each side that follows the pointer: 1 left, 2 right, 4 top, 8 bottom. The top
    // left corner gives 1 + 4 = 5; a move has no sides.
    frameSides_ = edge == 4 ? 0
                            : static_cast<uint8_t>((point.x < border ? 1 : 0) | (point.x >= width_ - border ? 2 : 0) |
                                                   (point.y < border ? 4 : 0) | (point.y >= height_ - border ? 8 : 0));
}

// A nonzero frameEdge_ is what marks a drag as running; the other drag fields may stay, since the
// next start overwrites them.
void YControl::EndFrameDrag() { frameEdge_ = 0; }

// Works out the cursor from the present pointer position, for changes that come without a mouse
// event.
void YControl::UpdateCursor() {
    YControl* window = TopWindow();
    if (window == nullptr || window->native_ == nullptr || window->windowSystem_ == nullptr) return;
    const YPixelPoint at = window->GetCursorPosRelative();
    window->UpdateCursorAt(window->HitControl(at), at);
}

void YControl::UpdateCursorAt(YControl* hit, YPixelPoint at) {
    if (native_ == nullptr || windowSystem_ == nullptr) return;
    int32_t cursor = 0;
    YWindows* gui = Gui();
    // A forced cursor of 0 or more overrides whatever lies under the pointer; a negative one means
    // none is forced.
    if (gui != nullptr && gui->forcedCursor >= 0) {
        cursor = gui->forcedCursor;
    } else {
        YControl* asked = hit != nullptr ? hit : this;
        const YPixelPoint origin = asked->WindowPosition();
        YPixelPoint local{at.x - origin.x, at.y - origin.y};
        cursor = asked->HitTestFrame(local);
        // A negative answer passes the question to the parent, with the point moved into its
        // coordinates: (5, 5) in a child at (20, 30) becomes (25, 35). If nobody up to the top
        // window answers, cursor 0 is used.
        for (YControl* c = asked; cursor < 0 && c->parent_ != nullptr && !c->topWindow_; c = c->parent_) {
            local = {local.x + c->parentOffset_.x, local.y + c->parentOffset_.y};
            cursor = c->parent_->HitTestFrame(local);
        }
        if (cursor < 0) cursor = 0;
    }
    // Set only when it changes; what was shown last is the window system's, as the cursor is.
    windowSystem_->ShowCursor(cursor);
}

uint8_t YControl::GetKeyModifiers() const {
    const YControl* window = TopWindow();
    if (window == nullptr || window->native_ == nullptr || window->windowSystem_ == nullptr) return 0;
    return window->windowSystem_->GetKeyModifiers();
}

// The position is relative to this control, not to its window. (0, 0) also stands for failure, so
// callers cannot tell that from a pointer at the control's corner.
YPixelPoint YControl::GetCursorPosRelative() const {
    const YControl* window = TopWindow();
    if (window == nullptr || window->native_ == nullptr || window->windowSystem_ == nullptr) return {0, 0};
    int32_t x = 0;
    int32_t y = 0;
    if (!window->windowSystem_->GetMousePosition(window->native_->handle, x, y)) return {0, 0};
    const YPixelPoint origin = WindowPosition();
    return {x - origin.x, y - origin.y};
}

// Uses the context's window system, so it also works for a control that is not in a window yet.
YPixelPoint YControl::GetCursorScreenPos() const {
    YWindowSystem* system = GuiContext().windowSystem;
    if (system == nullptr) return {0, 0};
    int32_t x = 0;
    int32_t y = 0;
    system->GetMouseScreenPosition(x, y);
    return {x, y};
}

// Returns where the caller should take the pointer to be: `target` after a successful warp,
// otherwise `current`. Both are passed through unchanged; only the warp converts the target from
// this control's coordinates to the screen.
YPixelPoint YControl::SetCursorPos(YPixelPoint target, YPixelPoint current, bool touch) {
    const YControl* window = TopWindow();
    if (touch || GlobalGuiSettings().tabletMode || window == nullptr || window->native_ == nullptr ||
        window->windowSystem_ == nullptr) {
        return current;
    }
    const YPixelPoint screen = WindowScreenPosition();
    const YPixelPoint origin = WindowPosition();
    if (!window->windowSystem_->WarpPointer(screen.x + origin.x + target.x, screen.y + origin.y + target.y)) {
        return current;
    }
    return target;
}

// Adding the same control twice makes it be asked twice; removal takes out all its entries. Both
// use the top window at the time of the call, so a control must unsubscribe while still under the
// window where it subscribed.
void YControl::AddInputSubscriber(YControl* control) {
    YControl* window = TopWindow();
    if (window != nullptr && control != nullptr) window->inputSubscribers_.push_back(control);
}

void YControl::RemoveInputSubscriber(YControl* control) {
    YControl* window = TopWindow();
    if (window == nullptr) return;
    auto& list = window->inputSubscribers_;
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

void YControl::AddWindowObserver(YControl* control) {
    YControl* window = TopWindow();
    if (window != nullptr && control != nullptr) window->windowObservers_.push_back(control);
}

// Capture and hover are kept on the top window, so the answer is the same for any control in it.
YControl* YControl::CaptureControl() const {
    const YControl* window = TopWindow();
    return window != nullptr ? window->capture_ : nullptr;
}

YControl* YControl::HoverControl() const {
    const YControl* window = TopWindow();
    return window != nullptr ? window->hoverControl_ : nullptr;
}

// ---- Dropped files

void YControl::OnFilesDropped(const std::vector<YString>& files, int32_t x, int32_t y) {
    // Descends one level at a time to the innermost control that accepts drops, later children
    // first. Each level must accept them: a list inside a panel that does not is never reached,
    // and this control remains the target when no child qualifies.
    YControl* target = this;
    YPixelPoint local{x, y};
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (auto it = target->children_.rbegin(); it != target->children_.rend(); ++it) {
            YControl* child = *it;
            if (!child->visible_ || !child->acceptsDrops || child->topWindow_) continue;
            const YPixelPoint inChild{local.x - child->parentOffset_.x, local.y - child->parentOffset_.y};
            if (inChild.x < 0 || inChild.y < 0 || inChild.x >= child->width_ || inChild.y >= child->height_) continue;
            target = child;
            // The point is carried along in the coordinates of the current target, so AcceptFiles
            // gets it relative to the control that receives the files.
            local = inChild;
            deeper = true;
            break;
        }
    }
    target->AcceptFiles(files, local);
}

}  // namespace veltrane::inline gui
