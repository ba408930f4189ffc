/*
 * Implements the base control of the GUI: a tree in which a parent holds plain pointers to its
 * children and deletes them when it dies. The nearest top window keeps what its subtree shares,
 * such as focus, capture, hover and default button, so methods reach these through TopWindow() and
 * allow for null when a control is in no window. Setters combine a field change with the
 * invalidation, repaint or layout request it calls for. Destruction cuts the links others hold to
 * the control before releasing its own data. The native window's paint, close and resize calls
 * arrive in the methods at the end.
 */
#include "gui/control/control.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "gui/caption/caption.h"
#include "gui/control/control_slots.h"
#include "gui/control/gui_context.h"
#include "gui/control/layout.h"
#include "gui/control/repaint_strategy.h"
#include "gui/control/style_services.h"
#include "gui/control/window_opengl.h"
#include "gui/control/windows.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_system.h"

namespace veltrane::inline gui {

YGuiContext& GuiContext() {
    static YGuiContext context;
    return context;
}

ControlSlots& InstalledControlSlots() {
    static ControlSlots slots;
    return slots;
}

YControlStyle& DefaultStyle() {
    YControlStyle* style = FindDefaultStyle();
    if (style == nullptr) YException::NotImplemented("DefaultStyle");
    return *style;
}

// Returns null while no default style is set and no style maker is installed; DefaultStyle is the
// variant that throws instead. A style set in the GUI context takes precedence over the fallback,
// even one already made.
YControlStyle* FindDefaultStyle() {
    YControlStyle* style = GuiContext().defaultStyle;
    if (style != nullptr) return style;
    // Before the GUI start: one style of the installed kind on the built-in package, made once. A
    // package that cannot be read leaves the style's own defaults.
    static std::once_flag once;
    static std::atomic<YControlStyle*> fallback{nullptr};
    if (YControlStyle* made = fallback.load()) return made;
    const ControlSlots::MakeStyle make = InstalledControlSlots().makeStyle.load();
    // This check stays ahead of call_once: a call made before a maker is installed must not use up
    // the flag, or no fallback could be made later.
    if (make == nullptr) return nullptr;
    std::call_once(once, [&] {
        YControlStyle* made = make().release();
        QuietGuard("DefaultStyle", [&] {
            made->ApplySettings(nullptr);
            made->ReadDefinition(nullptr);
        });
        // Published last, so a thread that sees a non-null pointer in the quick check above gets a
        // style whose settings and definition have already been attempted. The style is released
        // from its unique_ptr and kept for the rest of the program.
        fallback.store(made);
    });
    return fallback.load();
}

std::unique_ptr<YControlStyle> YControlStyle::Duplicate() const { YException::NotImplemented("YControlStyle::Duplicate"); }

YControl::YControl(YControl* parent, const YString& name) : parent_(parent), name_(name) {
    if (parent_ != nullptr) {
        module_ = parent_->module_;
        colorize_ = parent_->colorize_;
        // A direct child of the root container is a top window; a control created anywhere deeper
        // is not.
        topWindow_ = parent_->rootContainer_;
        parent_->children_.push_back(this);
        parent_->InvalidateMinimalSize();
        Moved();
        // A top window is the origin of its own coordinates, so it does not take over the parent's
        // position.
        if (!topWindow_) windowPos_ = parent_->windowPos_;
    }
}

YControl::~YControl() {
    if (!rootContainer_) {
        // The root container skips the unlinking. For other controls the unlinking comes first
        // because it still needs the children, the native window and the event listeners that the
        // lines after it release.
        UnlinkForDestruction();
    } else {
        // The root container is linked nowhere; the windows still in it are deleted, not lost.
        while (!children_.empty()) delete children_.front();
    }

    // Every control, the root container too: nothing of it is reachable any more; release what
    // it holds. Pending records of its events leave the queue first, so none of them runs.
    ownedWindows_.clear();
    ownedWindows_.shrink_to_fit();
    KeyShortcuts.CancelPending();
    for (YEvent* event : {&focusCheck_, &DocumentationEvent, &DeveloperEvent, &InputEventRaised, &MiddleDoubleClickEvent,
                          &RightDoubleClickEvent, &LeftDoubleClickEvent, &MiddleClickEvent, &RightClickEvent,
                          &LeftClickEvent, &OnDestroy, &OnClose, &StateLoadedEvent, &OnChange}) {
        event->CancelPending();
    }
    help_ = YString();
    stateItems_.clear();
    caption_ = YCaptionRef();
    layouts_.clear();
    inputSubscribers_.clear();
    windowObservers_.clear();
    children_.clear();
    native_.reset();
    name_ = YString();
    attachments_.Clear();
    DisconnectAll();
    // The events themselves disconnect their listeners as members.
}

void YControl::UnlinkForDestruction() {
    // No layout pass runs in the window until the teardown is over.
    YControl* window = TopWindow();
    const bool layoutWasEnabled = window != nullptr && window->layoutEnabled_;
    if (window != nullptr) window->layoutEnabled_ = false;

    // Listeners run while the control is still linked to its parent and children, but the
    // destructors of derived classes have already finished, so only the YControl part may be used.
    // The guards in this method matter because an exception that leaves a destructor ends the
    // program.
    ExceptionGuard("YControl::~YControl", [&] {
        YControlEventArgs args;
        args.sender = this;
        OnDestroy.ExecuteImmediately(args);
    });
    if (YWindows* gui = Gui()) {
        gui->RemoveRegisteredControl(this);
        gui->ForgetPopup(this);
    }
    // The children are still complete objects here, so the virtual call reaches their overrides,
    // which it could no longer do from the child's own ~YControl. The loop runs over a copy
    // because an override may change the list.
    for (YControl* child : std::vector<YControl*>(children_)) {
        ExceptionGuard("YControl::~YControl", [&] { child->BeforeDestroy(); });
    }

    // The window's pointers to it, and its own.
    ForgetInWindow(this);
    // Matters when the control is a window itself: the fields then point into a subtree that is
    // about to be deleted.
    focus_ = capture_ = hoverControl_ = nullptr;
    defaultButton = nullptr;
    linked_ = nullptr;
    inputSubscribers_.clear();
    windowObservers_.clear();

    if (topWindow_ && visible_ && native_ != nullptr && windowSystem_ != nullptr &&
        windowSystem_->IsWindowVisible(native_->handle)) {
        ExceptionGuard("YControl::~YControl", [&] { CloseWindow(); });
    }

    if (owningLayout != nullptr) owningLayout->RemoveControl(*this);
    if (parent_ != nullptr && parent_->clientControl_ == this) {
        parent_->clientControl_ = nullptr;
        managed = false;
    }
    layouts_.clear();
    arranged_ = false;

    ExceptionGuard("YControl::~YControl", [&] {
        if (RepaintStrategy* strategy = Strategy()) strategy->OnControlReleased(*this);
        StyleInstance().ReleaseControlData(*this);
    });

    stateItems_.clear();
    while (!children_.empty()) delete children_.front();
    // This removal is also what ends the parent's own loop of deleting children_.front(): each
    // child takes itself out of the list as it dies.
    if (parent_ != nullptr) parent_->RemoveChild(this);

    if (topWindow_) {
        visible_ = false;
        if (ownerWindow_ != nullptr) {
            // The owner's list holds plain pointers, so the entry has to go before this window
            // does.
            auto& owned = ownerWindow_->ownedWindows_;
            owned.erase(std::remove(owned.begin(), owned.end(), this), owned.end());
            ownerWindow_ = nullptr;
        }
        if (native_ != nullptr) DestroyNativeWindow();
        // Owned windows close without coming back to their dying owner.
        for (YControl* owned : std::vector<YControl*>(ownedWindows_)) {
            owned->ownerWindow_ = nullptr;
            ExceptionGuard("YControl::~YControl", [&] { owned->Close(); });
        }
    }

    // Restores the value found at the start, which may have been false already, for example when
    // an enclosing teardown in the same window switched layout off. A window that is itself dying
    // keeps layout off.
    if (window != nullptr && window != this) window->layoutEnabled_ = layoutWasEnabled;
}

void YControl::RemoveChild(YControl* child) {
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found != children_.end()) children_.erase(found);
    // Runs even when the child was not in the list. The pointers to the client and the linked
    // control are cleared below, since the child is usually about to be deleted.
    InvalidateMinimalSize();
    Moved();
    if (clientControl_ == child) clientControl_ = nullptr;
    if (linked_ == child) linked_ = nullptr;
}

void YControl::ForgetInWindow(YControl* control) {
    YControl* top = TopWindow();
    if (top == nullptr) return;
    if (top->focus_ == control) top->focus_ = nullptr;
    if (top->capture_ == control) top->capture_ = nullptr;
    // Losing the hovered control also ends the hover of those ancestors below the window that
    // light up on behalf of their children; they would otherwise stay highlighted with nothing
    // under the pointer.
    if (top->hoverControl_ == control) {
        top->hoverControl_ = nullptr;
        for (YControl* c = control->parent_; c != nullptr && c != top; c = c->parent_)
            if (c->hoverOverChildren) c->hover = false;
    }
    if (top->defaultButton == control) top->defaultButton = nullptr;
    auto drop = [control](std::vector<YControl*>& list) {
        list.erase(std::remove(list.begin(), list.end(), control), list.end());
    };
    drop(top->inputSubscribers_);
    drop(top->windowObservers_);
}

void YControl::LeaveWindowLinks() {
    if (ownerWindow_ != nullptr) {
        auto& owned = ownerWindow_->ownedWindows_;
        owned.erase(std::remove(owned.begin(), owned.end(), this), owned.end());
        ownerWindow_ = nullptr;
    }
    // Both directions are cut: the owner forgets this window, and the windows it owned forget it
    // as their owner. They stay open and simply become ownerless.
    for (YControl* owned : ownedWindows_) owned->ownerWindow_ = nullptr;
    ownedWindows_.clear();
    if (YWindows* gui = Gui()) {
        gui->RemoveRegisteredControl(this);
        gui->ForgetPopup(this);
    }
}

// ---- The virtual operations' base behaviour

bool YControl::SupportsCompressedPresets() { return false; }

void YControl::BeforeDestroy() {
    if (topWindow_ && visible_ && native_ != nullptr) Hide();
}

// Lets go of everything tied to the old look: the window's pointers to this control, the repaint
// strategy's record and the style's data for it. Clearing arranged_ on the window marks the whole
// window as not yet arranged.
void YControl::OnStyleChanged() {
    ForgetInWindow(this);
    hover = false;
    if (RepaintStrategy* strategy = Strategy()) strategy->OnControlReleased(*this);
    StyleInstance().ReleaseControlData(*this);
    if (YControl* top = TopWindow()) top->arranged_ = false;
}

void YControl::UpdateLayoutBorder() {
    YStyleInstance& style = StyleInstance();
    // The style sets a lower limit: a layout border of 2 with a style minimum of 4 gives 4, while
    // a border of 10 stays 10. The configured value is kept apart, so a later style with a smaller
    // minimum brings it back.
    effectiveBorderX = std::max(layoutBorderX, style.MinimalLayoutBorder(0));
    effectiveBorderY = std::max(layoutBorderY, style.MinimalLayoutBorder(1));
}

void YControl::UpdateMetrics() {}

void YControl::GetContentSize(int32_t& width, int32_t& height) { width = height = 0; }

// A bit mask with 1 for horizontal and 2 for vertical, so a control that stretches both ways
// returns 3.
uint8_t YControl::GetPlasticAxes() { return static_cast<uint8_t>((plasticX ? 1 : 0) | (plasticY ? 2 : 0)); }

int32_t YControl::ComputePlasticSize(int32_t, int32_t) { YException::NotImplemented("YControl::ComputePlasticSize"); }

void YControl::AdjustClientRect(YPixelRect& rect) { rect = StyleInstance().ClientArea(*this, rect); }

void YControl::AdjustMinimalSize(int32_t&, int32_t&) {}

// With parentDrawState set, the parent's state replaces this control's own entirely, so parts of a
// composite control look focused, hovered or pressed together. Otherwise the flags are independent
// and combine: an enabled control with focus returns kEnabled | kFocused.
uint8_t YControl::GetDrawState() {
    if (parentDrawState && parent_ != nullptr) return parent_->GetDrawState();
    uint8_t state = 0;
    if (IsEffectivelyEnabled()) state |= kEnabled;
    YControl* top = TopWindow();
    if (top != nullptr && top->focus_ == this) state |= kFocused;
    if (hover && hoverHighlight) state |= kHighlighted;
    if (pressedLeft) state |= kPressed;
    return state;
}

bool YControl::PaintBackground(YDrawer& drawer) {
    // Relies on the order of the content types: those up to and including kNoBackground paint
    // nothing and still report success.
    if (contentType_ <= kNoBackground) return true;
    return StyleInstance().PaintBackground(*this, drawer);
}

void YControl::Paint(YDrawer&) {}
void YControl::Invalidate() { InvalidateRect(OwnRect()); }
void YControl::Actualise() { Invalidate(); }
bool YControl::HasOwnHelp() { return false; }

void YControl::ResetState() {
    // Goes through the setter, not the field, so layouts are invalidated and OnChange runs for a
    // control that was collapsed. Listeners may alter the tree, hence the copy of the children
    // below. enabled_ is set directly and raises no repaint or focus check.
    if (IsCollapsed()) SetCollapsed(false);
    enabled_ = true;
    passesEnabled = true;
    hover = false;
    pressedLeft = pressedRight = pressedMiddle = false;
    for (YControl* child : std::vector<YControl*>(children_)) child->ResetState();
}

void YControl::WriteDocumentation(void* writer) {
    YControlEventArgs args;
    args.sender = this;
    // The writer's address travels as an integer in the event's value; a listener has to cast it
    // back. The event is executed at once, while the writer passed in is still there for the
    // listeners.
    args.value = static_cast<int64_t>(reinterpret_cast<intptr_t>(writer));
    DocumentationEvent.ExecuteImmediately(args);
}

bool YControl::PreviewEvent(InputEvent&) { return false; }
bool YControl::QueryClose() { return true; }
void YControl::NotifyChange(YControl*) {}
bool YControl::DragOver(YControl*, void*, YPixelPoint) { return false; }
bool YControl::Drop(YControl*, void*, YPixelPoint) { return false; }
void YControl::DragFinished(YControl*, void*, YPixelPoint, bool) {}
void YControl::OnClosed() {
    YControlEventArgs args;
    args.sender = this;
    // Posted, not executed, so the listeners run later from the queue and not in the middle of
    // closing.
    OnClose.Post(&GlobalEventQueue(), args);
}

int32_t YControl::GetResizeBorderSize() {
    // Pointer moves ask for it: without any style it is the unscaled width instead of a fault.
    YControlStyle* style = FindStyle();
    return style != nullptr ? style->GetScaledInstance(TopWindow()).ScaleSize(4) : 4;
}

bool YControl::AcceptFiles(const std::vector<YString>& files, YPixelPoint point) {
    if (parent_ == nullptr || topWindow_) return false;
    // The point is relative to the control, so the parent's offset is added on each step up: (5,
    // 7) in a control placed at (10, 20) reaches the parent as (15, 27). The search ends at the
    // top window, which by default refuses the files.
    return parent_->AcceptFiles(files, {point.x + parentOffset_.x, point.y + parentOffset_.y});
}

void YControl::DoNothing(const YString&) {}

// ---- The tree

YControl* YControl::TopWindow() const {
    // A top window returns itself. The result is null when the chain of parents ends without one,
    // as it does for the root container unless it is marked as a top window.
    const YControl* control = this;
    while (control != nullptr && !control->topWindow_) control = control->parent_;
    return const_cast<YControl*>(control);
}

int32_t YControl::CountDescendants() const {
    int32_t count = 0;
    // Counts each child plus its own subtree: a panel with two children, one of which has three,
    // gives (1 + 0) + (1 + 3) = 5. The control itself is not counted.
    for (const YControl* child : children_) count += 1 + child->CountDescendants();
    return count;
}

bool YControl::IsVisibleRecursive(bool includeRoot) const {
    // The walk does not stop at a top window, so a hidden window makes its contents invisible too.
    // With includeRoot false, the root container's own flag is left out.
    for (const YControl* control = this; control != nullptr; control = control->parent_) {
        if (control->rootContainer_ && !includeRoot) break;
        if (!control->visible_) return false;
    }
    return true;
}

bool YControl::IsEffectivelyEnabled() const {
    for (const YControl* control = this; control != nullptr; control = control->parent_) {
        if (!control->enabled_) return false;
        // The parent's state counts only while that parent passes it on. With passesEnabled false
        // on a disabled parent, the child still counts as enabled. A top window ends the walk, so
        // disabling what lies above it has no effect here.
        if (control->topWindow_ || control->parent_ == nullptr || !control->parent_->passesEnabled) break;
    }
    return true;
}

int32_t YControl::GetBackgroundContentType() const {
    // Starts at the parent, since the question is what lies behind this control. Ancestors of
    // other types, such as those without a background, are looked through; if none up to the
    // window qualifies, kWindow is the answer.
    for (const YControl* control = parent_; control != nullptr; control = control->parent_) {
        switch (control->contentType_) {
            case kWindow:
            case kPanel:
            case kControl:
            case kDisplay:
            case kEdit:
            case kMenu: return control->contentType_;
            default: break;
        }
        if (control->topWindow_) break;
    }
    return kWindow;
}

// Searches depth first and returns the first match, so an outer modal control is found before one
// nested inside it. A modal control with no width or height is skipped, but its children are still
// searched.
YControl* YControl::FindOpenModalChild() {
    for (YControl* child : children_) {
        if (child->modal && child->width_ > 0 && child->height_ > 0 && child->IsVisibleRecursive(false)) return child;
        if (YControl* found = child->FindOpenModalChild()) return found;
    }
    return nullptr;
}

// ---- Geometry

YPixelSize YControl::CurrentSize() const {
    // Collapsing shrinks the height but not the width: a 200 x 300 control with a collapsed size
    // of 80 x 24 reports 200 x 24.
    if (IsCollapsed()) return {std::max(width_, collapsedWidth_), collapsedHeight_};
    return {width_, height_};
}

void YControl::SetPosition(int32_t x, int32_t y) {
    parentOffset_ = {x, y};
    Moved();
    UpdateWindowPositions();
}

YPixelPoint YControl::WindowPosition() const {
    YPixelPoint sum{0, 0};
    bool behind = false;
    for (const YControl* control = this; !control->topWindow_ && control->parent_ != nullptr; control = control->parent_) {
        // One stale control anywhere on the way up makes the stored position unusable, because its
        // subtree was not walked either. The sum of the offsets, say (100, 50) + (10, 5) = (110,
        // 55), is right in both cases and is returned when any part is behind.
        behind = behind || control->positionBehind_;
        sum = {sum.x + control->parentOffset_.x, sum.y + control->parentOffset_.y};
    }
    return behind ? sum : windowPos_;
}

void YControl::UpdateWindowPositions() {
    if (topWindow_ || parent_ == nullptr) {
        // A window's contents are positioned relative to the window itself, so its own area is the
        // clip to start from.
        positionBehind_ = false;
        UpdateWindowPositionsIn(OwnRect());
        return;
    }
    // Only the parent's clipping is asked for: what lies further out is brought along as if
    // shown, which costs time but is never wrong.
    UpdateWindowPositionsIn(ChildShown(*parent_, *this, parent_->OwnRect()));
}

void YControl::UpdateWindowPositionsIn(const YPixelRect& shown) {
    const YPixelPoint at = topWindow_ || parent_ == nullptr ? YPixelPoint{0, 0}
                                                            : YPixelPoint{parent_->windowPos_.x + parentOffset_.x,
                                                                          parent_->windowPos_.y + parentOffset_.y};
    // Every control's position is its parent's plus its offset (a new child starts at its
    // parent's, a move or a change of parent updates the subtree), so a control that stays where
    // it was keeps its subtree where it was: laying a window out, which places each control once
    // and then its children, no longer walks every subtree again at every level above it. A
    // control left behind agrees with its subtree, so it is brought up to date like any other.
    positionBehind_ = false;
    if (at == windowPos_) return;
    windowPos_ = at;
    // A scrolled grid moves thousands of tiles, nearly all out of what its container shows: those
    // are left behind (their subtrees are not walked) until a move brings them into view again.
    for (YControl* child : children_) {
        // Top windows have coordinates of their own and do not move with the control above them.
        if (child->topWindow_) continue;
        const YPixelRect childShown = ChildShown(*this, *child, shown);
        if (childShown.IsEmpty()) {
            // The mark goes on the topmost control left out; its descendants need none, as
            // WindowPosition checks the ancestors too.
            child->positionBehind_ = true;
            continue;
        }
        child->UpdateWindowPositionsIn(childShown);
    }
}

void YControl::SetSize(int32_t width, int32_t height) {
    if (width == width_ && height == height_) return;
    SetSizeValues(width, height);
    Moved();
    if (topWindow_ && native_ != nullptr && windowSystem_ != nullptr) {
        // The server is asked for at least one pixel each way, while width_ and height_ keep the
        // exact values, zero included.
        windowSystem_->Server().Resize(native_->handle, std::max(width, 1), std::max(height, 1));
    }
    // Only a window lays itself out again here. Inside a window it is the layout that sets sizes,
    // and a request from every such call would start the next pass.
    if (topWindow_) RequestRelayout();
}

// ---- Style

YControlStyle& YControl::GetStyle() const {
    YControlStyle* style = FindStyle();
    if (style == nullptr) YException::NotImplemented("DefaultStyle");
    return *style;
}

YControlStyle* YControl::FindStyle() const {
    // The control's own style comes first, then the window's, then the default. Styles of the
    // controls in between are not consulted.
    if (style_ != nullptr) return style_;
    const YControl* top = TopWindow();
    if (top != nullptr && top->style_ != nullptr) return top->style_;
    return FindDefaultStyle();
}

void YControl::SetStyle(YControlStyle* style) {
    if (style_ == style) return;
    style_ = style;
    // The subtree measures with the style it takes from here.
    std::vector<YControl*> pending{this};
    while (!pending.empty()) {
        YControl* control = pending.back();
        pending.pop_back();
        // Zero marks the cached minimal size as out of date, since the new style may bring other
        // fonts and borders.
        control->minimalPass_.store(0, std::memory_order_relaxed);
        for (YControl* child : control->children_) pending.push_back(child);
    }
    OnStyleChanged();
    RequestRelayout();
}

YStyleInstance& YControl::StyleInstance() const { return GetStyle().GetScaledInstance(TopWindow()); }

YFont& YControl::GetFont() { return StyleInstance().GetStdFont(fontIndex_, this, GetDrawState()); }

uint32_t YControl::GetStyleColor(int32_t index) { return StyleInstance().GetStdColor(index, this, GetDrawState()); }

double YControl::WindowScale() const {
    const YControl* top = TopWindow();
    if (top == nullptr || top->native_ == nullptr || top->windowSystem_ == nullptr) return 1.0;
    // The scale belongs to the native window, so controls in a window that has not been created
    // yet measure at 1.0.
    return top->windowSystem_->GetWindowScale(top->native_->handle);
}

uint8_t YControl::DrawingStateFlags() const { return const_cast<YControl*>(this)->GetDrawState(); }

YDrawerStyle& YControl::PaintStyle() const { return StyleInstance(); }

// ---- Setters

int32_t YControl::SetVisible(bool visible) {
    const int32_t previous = visible_ ? 1 : 0;
    if (visible_ == visible) return previous;
    // Done before the flag changes, while CurrentSize still describes the area to repaint. The
    // rectangle's right and bottom are inclusive: an offset of 10 and a width of 50 end at 59.
    if (!visible && parent_ != nullptr && !topWindow_) {
        // The area it leaves belongs to the parent again.
        const YPixelSize size = CurrentSize();
        parent_->InvalidateRect(
            {parentOffset_.x, parentOffset_.y, parentOffset_.x + size.width - 1, parentOffset_.y + size.height - 1});
    }
    visible_ = visible;
    InvalidateMinimalSize();
    Moved();
    if (!visible) OnHiddenTree(*this);
    // Two controls linked to each other do not recurse without end, because the second visit finds
    // the state already set and returns early.
    if (linked_ != nullptr && linked_ != this) linked_->SetVisible(visible);
    if (visible) Invalidate();
    if (!topWindow_) {
        if (YControl* top = TopWindow()) top->RequestRelayout();
    }
    return previous;
}

void YControl::OnHiddenTree(YControl& top) {
    if (RepaintStrategy* strategy = Strategy()) {
        std::vector<YControl*> pending{&top};
        while (!pending.empty()) {
            YControl* control = pending.back();
            pending.pop_back();
            // Called for the hidden control and for the descendants that were showing. A child
            // hidden by its own flag is skipped with its subtree, as it was not on the screen.
            strategy->OnControlHidden(*control);
            for (YControl* child : control->children_) {
                if (child->visible_) pending.push_back(child);
            }
        }
    }
    YControl* window = TopWindow();
    if (window == nullptr) return;
    // Climbs from the focused control to see whether it lies inside the hidden part. visible_ is
    // already false by now, so MoveFocusAway will not choose a control that was just hidden.
    for (YControl* focus = window->focus_; focus != nullptr; focus = focus->parent_) {
        if (focus == &top) {
            window->focus_->MoveFocusAway();
            break;
        }
        if (focus == window) break;
    }
}


void YControl::MoveFocusAway() {
    YControl* window = TopWindow();
    if (window == nullptr) return;
    std::vector<YControl*> stops;
    CollectFocusStops(window, stops, this);
    auto at = std::find(stops.begin(), stops.end(), this);
    // Begins after this control and wraps around: at index 3 of 5 stops the order is 4, 0, 1, 2,
    // 3. If the control is not among the stops, the search starts at the first one. With no stops
    // the loop does not run, so the remainder by zero is not evaluated.
    const size_t start = at == stops.end() ? 0 : static_cast<size_t>(at - stops.begin()) + 1;
    for (size_t i = 0; i < stops.size(); ++i) {
        YControl* next = stops[(start + i) % stops.size()];
        if (next != this && next->IsEffectivelyEnabled() && next->IsVisibleRecursive(false)) {
            next->SetFocus();
            return;
        }
    }
    // Nothing else can take the focus, so the window ends up without any, and this control is told
    // of the loss just as SetFocus would tell it.
    if (window->focus_ == this) {
        window->focus_ = nullptr;
        InputEvent lost;
        lost.kind = InputEvent::kFocusLost;
        lost.target = this;
        OnEvent(lost);
        Invalidate();
    }
}

void YControl::SetEnabled(bool enabled) {
    {
        // The lock covers the test and the change alone. It is released before the repaint, the
        // linked control and the focus handling, which run other code.
        ScopedLock hold(lock_);
        if (enabled_ == enabled) return;
        enabled_ = enabled;
    }
    Invalidate();
    if (linked_ != nullptr && linked_ != this) linked_->SetEnabled(enabled);
    if (enabled) return;
    YControl* window = TopWindow();
    if (window == nullptr) return;
    // Without a native window there is no owning thread to respect, so the focus is handled at
    // once. Disabling a parent matters too, which is why the focused control's effective state is
    // tested.
    const bool ownerThread = window->native_ == nullptr || window->native_->owner == std::this_thread::get_id();
    if (ownerThread) {
        if (window->focus_ != nullptr && !window->focus_->IsEffectivelyEnabled()) window->focus_->MoveFocusAway();
        return;
    }
    // A worker: the window's thread moves the focus at its next frame tick.
    YControlEventArgs args;
    args.sender = this;
    // Connected on first need; the count keeps repeated disabling from adding a second listener.
    if (focusCheck_.ListenerCount() == 0) focusCheck_.Connect(this, &YControl::CheckFocus);
    focusCheck_.Post(&GlobalEventQueue(), args);
}

// Tests everything again, because the control may have been enabled or the focus moved between the
// post and this call.
void YControl::CheckFocus(YEventArgs24&) {
    YControl* window = TopWindow();
    if (window != nullptr && window->focus_ != nullptr && !window->focus_->IsEffectivelyEnabled()) {
        window->focus_->MoveFocusAway();
    }
}

void YControl::SetEnabledAll(const std::vector<YControl*>& controls, bool enabled) {
    for (YControl* control : controls) {
        if (control != nullptr) control->SetEnabled(enabled);
    }
}

YControl* YControl::FocusControl() const {
    const YControl* top = TopWindow();
    return top != nullptr ? top->focus_ : nullptr;
}

void YControl::SetFocus() {
    YControl* window = TopWindow();
    if (window == nullptr || window->focus_ == this) return;
    YControl* old = window->focus_;
    // The new focus is in place before either control hears of it, so a handler that asks
    // FocusControl() during the loss already gets the new one. The loss is reported before the
    // gain.
    window->focus_ = this;
    if (old != nullptr) {
        InputEvent lost;
        lost.kind = InputEvent::kFocusLost;
        lost.target = old;
        old->OnEvent(lost);
        old->Invalidate();
    }
    InputEvent gained;
    gained.kind = InputEvent::kFocusGained;
    gained.target = this;
    OnEvent(gained);
    Invalidate();
}

void YControl::SetCaption(const YString& text, int32_t captionType) {
    {
        ScopedLock hold(lock_);
        // GetCaption reads under the same lock, so a caption set on another thread is not seen
        // half changed. Measuring and the window title follow after the lock is released.
        caption_.Detach().SetText(text);
        captionType_ = captionType;
    }
    InvalidateCaptionMinimalSize();
    if (topWindow_ && native_ != nullptr && windowSystem_ != nullptr) windowSystem_->SetTitle(native_->handle, text);
    RequestRelayout();
}

YString YControl::GetCaption() const {
    ScopedLock hold(const_cast<YCriticalSection&>(lock_));
    return ItemText::Get(caption_.Get());
}

void YControl::SetCaptionType(int32_t type) {
    captionType_ = type;
    InvalidateCaptionMinimalSize();
    RequestRelayout();
}

void YControl::SetHelp(const YString& text) {
    help_ = text;
    // An own text stops the parent's from being used. Setting an empty text does not turn
    // useParentHelp back on.
    if (!text.IsEmpty()) useParentHelp = false;
}

void YControl::SetFont(int32_t index) {
    fontIndex_ = index;
    InvalidateCaptionMinimalSize();
    RequestRelayout();
    Invalidate();
}

void YControl::SetCollapsed(bool collapsed) {
    // The state can live outside the control: when collapsedCell_ is set, that byte is read and
    // written in place of collapsed_, so whoever shares the cell sees the change.
    uint8_t& cell = collapsedCell_ != nullptr ? *collapsedCell_ : collapsed_;
    if ((cell != 0) == collapsed) return;
    cell = collapsed ? 1 : 0;
    InvalidateMinimalSize();
    // The parent repaints as well, because a control that shrinks uncovers part of it.
    if (parent_ != nullptr) parent_->Invalidate();
    Invalidate();
    if (YControl* top = TopWindow()) top->RequestRelayout();
    ExecuteOnChange();
    if (linked_ != nullptr && linked_ != this) linked_->SetCollapsed(collapsed);
}

uint32_t YControl::GetColorizeColor() const {
    const GpuSettings& settings = GlobalGuiSettings();
    const bool on = contentType_ <= kEditor ? settings.colorizeBackgrounds.load() : settings.colorizeWidgets.load();
    // Switched off, the colour keeps its red, green and blue but loses its top byte: 0x80FF4000
    // becomes 0x00FF4000. Content types up to kEditor follow the background setting, later ones
    // the widget setting.
    return on ? colorize_ : colorize_ & 0x00FFFFFFu;
}

void YControl::ExecuteOnChange() {
    YControlEventArgs args;
    args.sender = this;
    OnChange.ExecuteImmediately(args);
}

bool YControl::PostOnChange() {
    YControlEventArgs args;
    args.sender = this;
    return OnChange.Post(&GlobalEventQueue(), args);
}

void YControl::EndModalWithOk(YEventArgs&) { EndModal(1); }

void YControl::CallActualise(YEventArgs&) { Actualise(); }

// ---- The native window

void YControl::CreateNativeWindow(YWindowSystem& system, const YString& title, int32_t x, int32_t y, bool visible) {
    YWindowSystem::WindowSpec spec;
    spec.title = title;
    spec.x = x;
    spec.y = y;
    spec.width = std::max(width_, 1);
    spec.height = std::max(height_, 1);
    spec.visible = visible;
    spec.resizable = IsSizeable();
    // An owned window stays above its owner on the desktop.
    if (ownerWindow_ != nullptr && ownerWindow_->native_ != nullptr) spec.owner = ownerWindow_->native_->handle;
    windowSystem_ = &system;
    // windowSystem_ is set before this call, so methods that need it already work if the system
    // calls back into the control during creation.
    native_ = system.CreateNativeWindow(this, spec);
    if (native_ == nullptr) throw YException("Could not create window.", YException::kGeneral);
    // A strategy chosen earlier is kept; back-buffer repainting is just the default.
    if (strategy_ == nullptr) strategy_ = std::make_unique<BackBufferRepaint>();
}

void YControl::DestroyNativeWindow() {
    // The handle is read from native_, so the system's window has to be destroyed before the
    // record is reset.
    if (native_ != nullptr && windowSystem_ != nullptr) windowSystem_->DestroyNativeWindow(native_->handle);
    native_.reset();
}

YDrawer* YControl::WindowDrawer() {
    YControl* top = TopWindow();
    if (top == nullptr || top->native_ == nullptr || top->windowSystem_ == nullptr) return nullptr;
    return &top->windowSystem_->GetDrawer(*top->native_);
}

// ---- The window procedure's client

void YControl::OnPaint(YDrawer& drawer, const YPixelRect& dirty) {
    PerformPaintDispatch(dirty);
    // The frame shows on odd phases and is absent on even ones, which makes it blink as
    // flashPhase_ advances. It is drawn after the contents so that they do not cover it.
    if (flashPhase_ % 2 == 1) {
        // The attention frame, over what the window shows (OnAttention).
        constexpr uint32_t kFrameColour = 0xFFFFB000;
        const int32_t side = std::max(3, StyleInstance().ScaleSize(3));
        // Four strips that do not overlap, with inclusive corners. For a 100 x 60 window and a
        // side of 3, the top is (0, 0, 99, 2), the bottom (0, 57, 99, 59) and the left (0, 3, 2,
        // 56).
        YPixelRect edges[4] = {{0, 0, width_ - 1, side - 1},
                               {0, height_ - side, width_ - 1, height_ - 1},
                               {0, side, side - 1, height_ - side - 1},
                               {width_ - side, side, width_ - 1, height_ - side - 1}};
        for (YPixelRect& edge : edges) drawer.FillRectangle(edge, kFrameColour, BlendMode::AlphaBlend);
    }
}

void YControl::OnCloseRequest() {
    // A request can be refused by an override of QueryClose. OnDestroyedOutside does not ask, as
    // there the native window is already gone.
    if (QueryClose()) Close();
}

void YControl::OnDestroyedOutside() { Close(); }

void YControl::OnResized(int32_t width, int32_t height) {
    // Stores the values directly instead of calling SetSize, which would send the size the system
    // has just reported back to it as a new resize.
    SetSizeValues(width, height);
    Moved();
    ArrangeTree();
    UpdateDesktopFrame();
    Invalidate();
}

void YControl::AttachOpenGL(YWindowOpenGL& drawer) {
    // The strategy is replaced even if the window already had one, and this happens before the
    // drawer attaches itself.
    SetStrategy(std::make_unique<OffsetProxyRepaint>());
    wholeWindowRepaint = true;
    // The program's OpenGL drawer takes the window as its owner and makes its framebuffer
    // object; other implementations (test doubles) only get the repaint strategy.
    if (auto* gl = dynamic_cast<YControlOpenGL*>(&drawer)) gl->Attach(*this);
}

}  // namespace veltrane::inline gui
