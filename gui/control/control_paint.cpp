// Invalidation and the paint dispatch of the control base.

#include <algorithm>

#include "core/base/exception.h"
#include "gui/control/control.h"
#include "gui/control/pixel_rects.h"
#include "gui/control/repaint_strategy.h"
#include "gui/control/windows.h"
#include "gui/window/window_system.h"

namespace veltrane::inline gui {

using pixelrects::Bounds;
using pixelrects::Intersect;

namespace {

YPixelRect Translate(const YPixelRect& rect, int32_t dx, int32_t dy) { return pixelrects::Translate(rect, {dx, dy}); }

bool Inside(const YPixelRect& inner, const YPixelRect& outer) {
    return inner.IsEmpty() || (!outer.IsEmpty() && inner.left >= outer.left && inner.top >= outer.top &&
                               inner.right <= outer.right && inner.bottom <= outer.bottom);
}

bool Painted(const YControl& control) { return control.IsVisible() && !control.IsTopWindow(); }

}  // namespace

YPixelRect YControl::ChildShown(const YControl& parent, const YControl& child, const YPixelRect& shown) {
    const YPixelRect mine = Intersect(shown, child.clipToParentClient ? parent.ClientRect() : parent.OwnRect());
    if (mine.IsEmpty()) return YPixelRect();
    const YPixelRect inChild = Intersect(Translate(mine, -child.parentOffset_.x, -child.parentOffset_.y), child.OwnRect());
    return inChild.IsEmpty() ? YPixelRect() : inChild;
}

bool YControl::PaintsChild(const YControl& child) const {
    return child.visible_ && !child.topWindow_ && (!IsCollapsed() || child.overlayControl);
}

YCriticalSection& YControl::InvalidationLock() {
    static YCriticalSection lock;
    return lock;
}

RepaintStrategy* YControl::Strategy() const {
    const YControl* top = TopWindow();
    return top != nullptr ? top->strategy_.get() : nullptr;
}

void YControl::SetStrategy(std::unique_ptr<RepaintStrategy> strategy) {
    YControl* top = TopWindow();
    if (top == nullptr) return;
    ScopedLock hold(InvalidationLock());
    top->strategy_ = std::move(strategy);
}

void YControl::InvalidateRect(const YPixelRect& rect) {
    const YPixelRect clipped = Intersect(rect, OwnRect());
    if (clipped.IsEmpty()) return;
    YControl* top = TopWindow();
    if (top == nullptr) return;
    ScopedLock hold(InvalidationLock());
    if (top->strategy_ != nullptr) top->strategy_->InvalidateRect(*this, clipped);
}

void YControl::SetDirty(const YPixelRect& rect, bool flag) {
    dirty_ = rect;
    dirtyFlag_ = flag;
    if (!flag) return;
    // Every ancestor up to the window, even above one noted already: the paint walk clears the
    // notes of what it enters, and may leave those below a hidden or collapsed control.
    for (YControl* control = this; !control->topWindow_ && control->parent_ != nullptr;) {
        control = control->parent_;
        control->marksBelow_ = true;
    }
}

// The dirty rectangles of the shown subtree in window coordinates, unioned. Only the subtrees
// noted to hold marks are entered: an idle window with thousands of controls walks none.
void YControl::CollectDirty(YPixelRect& out) const {
    if (!visible_) return;
    if (dirtyFlag_) {
        const YPixelPoint at = WindowPosition();
        out = Bounds(out, Translate(dirty_, at.x, at.y));
    }
    if (!marksBelow_) return;
    // A collapsed control paints only its overlays (its caption band's buttons): the marks of
    // the others stay until it opens (the paint walk skips them too), and counting them here
    // would ask for the same paint forever.
    for (const YControl* child : children_) {
        if (PaintsChild(*child)) child->CollectDirty(out);
    }
}

void YControl::NoteBackBuffer() {
    for (YControl* control = this;; control = control->parent_) {
        control->buffersBelow_ = true;
        if (control->topWindow_ || control->parent_ == nullptr) break;
    }
}

YPixelRect YControl::ShownRect() const {
    if (topWindow_ || parent_ == nullptr) return visible_ ? OwnRect() : YPixelRect();
    if (!parent_->PaintsChild(*this)) return YPixelRect();
    return ChildShown(*parent_, *this, parent_->ShownRect());
}

void YControl::ReleaseUnshownBuffers(RepaintStrategy& strategy, const YPixelRect& shown) {
    for (YControl* child : children_) {
        if (!child->buffersBelow_ || !Painted(*child)) continue;
        const bool collapsedAway = IsCollapsed() && !child->overlayControl;
        const YPixelRect childShown = collapsedAway ? YPixelRect() : ChildShown(*this, *child, shown);
        if (!childShown.IsEmpty()) {
            child->ReleaseUnshownBuffers(strategy, childShown);
            continue;
        }
        // Out of view: the whole subtree's buffers go; a paint once it shows again makes them anew.
        std::vector<YControl*> pending{child};
        while (!pending.empty()) {
            YControl* control = pending.back();
            pending.pop_back();
            if (!control->buffersBelow_) continue;
            control->buffersBelow_ = false;
            strategy.OnControlHidden(*control);
            for (YControl* below : control->children_) pending.push_back(below);
        }
    }
}

void YControl::FlushInvalidation() {
    // A silent run's windows are never shown: nothing of them is painted.
    if (!topWindow_ || native_ == nullptr || windowSystem_ == nullptr || YWindows::SilentRun()) return;
    YPixelRect rect;
    {
        ScopedLock hold(InvalidationLock());
        CollectDirty(rect);
        rect = Intersect(rect, {0, 0, width_ - 1, height_ - 1});
        if (rect.IsEmpty()) return;
        flushed_ = Bounds(flushed_, rect);
    }
    windowSystem_->Invalidate(native_->handle, rect);
}

void YControl::UpdateWindow() {
    if (!topWindow_ || native_ == nullptr || windowSystem_ == nullptr || YWindows::SilentRun()) return;
    FlushInvalidation();
    windowSystem_->UpdateWindow(native_->handle);
}

void YControl::CollectPaintList(const YPixelRect& inherited, std::vector<std::pair<YControl*, YPixelRect>>& list,
                                const YPixelRect& shown) {
    YPixelRect rect = inherited;
    if (dirtyFlag_) {
        rect = Bounds(rect, dirty_);
        dirty_ = YPixelRect();
        dirtyFlag_ = false;
    }
    // A child's own dirty area may reach past its parents (the content of a scrolled container
    // lies partly above it): only what they show is painted.
    rect = Intersect(Intersect(rect, OwnRect()), shown);
    if (rect.IsEmpty()) rect = YPixelRect();
    if (!rect.IsEmpty() && contentType_ != kEmpty) list.emplace_back(this, rect);
    const bool marks = marksBelow_;
    marksBelow_ = false;
    if (rect.IsEmpty() && !marks) return;
    // Collapsed, the control shows its caption band: of its children only the overlays (the
    // band's caption panel with its buttons) are painted.
    for (YControl* child : children_) {
        if (!PaintsChild(*child)) continue;
        const YPixelRect inChild = rect.IsEmpty() ? YPixelRect()
                                                  : Translate(rect, -child->parentOffset_.x, -child->parentOffset_.y);
        const YPixelRect childShown = ChildShown(*this, *child, shown);
        // Neither painted nor holding marks (a tile scrolled far away): nothing to do below it.
        if (!child->dirtyFlag_ && !child->marksBelow_ &&
            Intersect(Intersect(inChild, child->OwnRect()), childShown).IsEmpty())
            continue;
        child->CollectPaintList(inChild, list, childShown);
    }
}

bool YControl::WindowPainting() const {
    const YControl* top = TopWindow();
    return top != nullptr && top->painting_;
}

void YControl::PerformPaintDispatch(const YPixelRect& windowDirty) {
    ExceptionGuard("YControl::PerformPaintDispatch", [&] {
        RepaintStrategy* strategy = strategy_.get();
        if (!topWindow_ || strategy == nullptr || !visible_) return;
        std::vector<std::pair<YControl*, YPixelRect>> list;
        {
            ScopedLock hold(InvalidationLock());
            // A paint the control base did not ask for (exposure, resize, an OpenGL frame)
            // repaints the whole area it names.
            const bool whole = dynamic_cast<OffsetProxyRepaint*>(strategy) != nullptr || wholeWindowRepaint;
            const YPixelRect external = whole ? YPixelRect{0, 0, width_ - 1, height_ - 1} : windowDirty;
            YPixelRect start;
            if (whole || !Inside(windowDirty, flushed_)) start = external;
            flushed_ = YPixelRect();
            CollectPaintList(start, list, OwnRect());
        }
        const bool outer = !painting_;
        painting_ = true;
        for (auto& entry : list) {
            ExceptionGuard("YControl::PerformPaintDispatch", [&] { strategy->Paint(*entry.first, entry.second); });
        }
        if (!outer) return;
        painting_ = false;
        // Scrolled or moved out of the window: a control's buffer is no cache worth keeping (the
        // tiles of a long grid would each keep theirs).
        ReleaseUnshownBuffers(*strategy, OwnRect());
        if (relayoutAfterPaint_) {
            relayoutAfterPaint_ = false;
            LayoutWindow();
        }
    });
}

}  // namespace veltrane::inline gui
