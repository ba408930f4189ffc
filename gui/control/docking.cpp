// Detaching a control into a window of its own and docking it back.

#include <algorithm>

#include "gui/control/control.h"
#include "gui/control/docking.h"
#include "gui/control/gui_context.h"
#include "gui/control/layout.h"
#include "gui/control/repaint_strategy.h"
#include "gui/window/window_system.h"

namespace veltrane::inline gui {

// The index counts positions in the list without the control, as it is taken out first. In A, B,
// C, D, moving B to 3 leaves A, C, D and puts B after D. Values outside the list are clamped, and
// a control the layout does not hold changes nothing.
void YLayout::MoveToIndex(YControl& control, int32_t index) {
    auto found = std::find(controls_.begin(), controls_.end(), &control);
    if (found == controls_.end()) return;
    controls_.erase(found);
    const int32_t at = std::clamp(index, 0, static_cast<int32_t>(controls_.size()));
    controls_.insert(controls_.begin() + at, &control);
}

namespace {

// Visits parents before their children. The child lists are walked in place, so a step must not
// add or remove children.
void ForEachInTree(YControl& top, void (*step)(YControl& window, YControl& control), YControl& window) {
    step(window, top);
    for (YControl* child : top.Children()) ForEachInTree(*child, step, window);
}

}  // namespace

void YControl::Detach(DockRecord& record, YControl* owner, const YString& title) {
    if (record.window != nullptr || topWindow_ || parent_ == nullptr) return;
    record.parent = parent_;
    record.layout = owningLayout;
    record.index = -1;
    if (owningLayout != nullptr) {
        const auto& held = owningLayout->Controls();
        // A control missing from its layout's list gets the list's size as index, which puts it
        // last when docked back.
        record.index = static_cast<int32_t>(std::find(held.begin(), held.end(), this) - held.begin());
    }
    // These three are read before CreateWindow, which overwrites the content type and may set the
    // caption type.
    record.wasClient = parent_->clientControl_ == this;
    record.contentType = contentType_;
    record.captionType = captionType_;

    // The window it leaves forgets it: cached paint data, focus, capture, hover, subscriptions.
    OnHiddenTree(*this);
    if (YControl* window = TopWindow()) {
        ForEachInTree(
            *this, [](YControl& w, YControl& c) { w.ForgetInWindow(&c); }, *window);
    }
    if (owningLayout != nullptr) owningLayout->Remove(*this);
    YControl* formerWindow = record.parent->TopWindow();
    try {
        // On the first detach the record holds zeros, so CreateWindow keeps the control's present
        // size and centres the window. After a docking at 300, 200 with 640 x 480 it opens there
        // again.
        CreateWindow(owner, title, record.x, record.y, record.width, record.height);
    } catch (...) {
        // RestoreDocked returns at once unless the record names this control, so it is set before
        // the rollback too.
        record.window = this;
        RestoreDocked(record);
        throw;
    }
    record.window = this;
    if (formerWindow != nullptr) formerWindow->RequestRelayout();
    ShowWindow();
}

void YControl::RestoreDocked(DockRecord& record) {
    if (record.window != this || record.parent == nullptr) return;
    if (native_ != nullptr && windowSystem_ != nullptr) {
        // Read while the native window still exists; the next Detach reopens the window with this
        // rectangle.
        const auto frame = windowSystem_->Server().Frame(native_->handle);
        record.x = frame.left;
        record.y = frame.top;
        record.width = width_;
        record.height = height_;
    }
    if (topWindow_ && visible_) Hide();
    OnHiddenTree(*this);
    DestroyNativeWindow();
    LeaveWindowLinks();
    {
        ScopedLock hold(InvalidationLock());
        strategy_.reset();
    }
    focus_ = capture_ = hoverControl_ = nullptr;
    inputSubscribers_.clear();
    windowObservers_.clear();
    defaultButton = nullptr;
    modal = false;
    active = false;

    // CreateWindow moved the control under the root container if there was one. Otherwise the
    // parent is unchanged, and adding it again would list it twice.
    if (parent_ != record.parent) {
        if (parent_ != nullptr) parent_->RemoveChild(this);
        parent_ = record.parent;
        parent_->children_.push_back(this);
        parent_->InvalidateMinimalSize();
    }
    topWindow_ = false;
    visible_ = true;
    contentType_ = record.contentType;
    captionType_ = record.captionType;
    // The layout goes back only when the parent still has it.
    const auto& layouts = parent_->layouts_;
    // Compares addresses only, so a layout destroyed in the meantime is not touched.
    const bool layoutAlive = std::any_of(layouts.begin(), layouts.end(),
                                         [&](const std::unique_ptr<YLayout>& l) { return l.get() == record.layout; });
    if (record.layout != nullptr && layoutAlive) {
        record.layout->AddControl(*this);
        record.layout->MoveToIndex(*this, record.index);
    }
    if (record.wasClient) parent_->SetClientControl(this);
    // Frees the record for another Detach, while its rectangle stays.
    record.window = nullptr;
    Moved();
    UpdateWindowPositions();
    if (YControl* window = TopWindow()) window->RequestRelayout();
}

}  // namespace veltrane::inline gui
