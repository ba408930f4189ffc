// Top-level windows of the control base: creation, showing, placement, modal runs and closing.

#include <algorithm>

#include "core/base/exception.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/control/repaint_strategy.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_system.h"
#include "gui/control/windows.h"

namespace veltrane::inline gui {

namespace {

YWindowSystem* System() { return GuiContext().windowSystem; }

// Keeps a w x h rectangle at (x, y) inside the area, never beyond its left and top edges.
YPixelPoint KeepInside(int32_t x, int32_t y, int32_t w, int32_t h, const YWindowSystem::ScreenRect& area) {
    x = std::max(std::min(x, area.right - w + 1), area.left);
    y = std::max(std::min(y, area.bottom - h + 1), area.top);
    return {x, y};
}

}  // namespace

void YControl::CreateWindow(YControl* owner, const YString& caption, int32_t x, int32_t y, int32_t width, int32_t height) {
    YControl* root = GuiContext().rootContainer;
    if (root != nullptr && parent_ != root) {
        if (parent_ != nullptr) parent_->RemoveChild(this);
        parent_ = root;
        root->children_.push_back(this);
    }
    topWindow_ = true;
    Moved();
    UpdateWindowPositions();
    ownerWindow_ = owner != nullptr ? owner->TopWindow() : nullptr;
    if (ownerWindow_ == this) ownerWindow_ = nullptr;
    if (ownerWindow_ != nullptr) {
        ownerWindow_->ownedWindows_.push_back(this);
        if (style_ == nullptr) style_ = ownerWindow_->style_;
        if (module_ == nullptr) module_ = ownerWindow_->module_;
    }
    if (contentType_ != kEmpty && contentType_ != kNoBackground && contentType_ != kMenu) contentType_ = kWindow;
    // A window takes the large caption band unless it chose one; a menu has none (the style built
    // a bar for each popup, hidden again by its constructor).
    if (captionType_ == 0 && contentType_ != kMenu) captionType_ = 3;
    {
        ScopedLock hold(lock_);
        caption_.Detach().SetText(caption);
    }
    InvalidateCaptionMinimalSize();
    if (width > 1) width_ = width;
    if (height > 1) height_ = height;
    layoutEnabled_ = true;
    ComputeMinimalSize();
    YWindowSystem* system = System();
    if (system == nullptr) throw YException("The GUI has no window system.", YException::kNotInitialized);
    const YPixelSize size = FittedWindowSize(std::max(width_, minWidth_), std::max(height_, minHeight_));
    width_ = size.width;
    height_ = size.height;
    Moved();
    const bool placed = x > 1 || y > 1;
    CreateNativeWindow(*system, caption, placed ? x : INT32_MIN, placed ? y : INT32_MIN, false);
    if (YWindows* gui = Gui()) gui->RegisterControl(this);
    LayoutWindow();
    if (!placed) {
        // Centred in the work area now from the size known so far, and again at the first show
        // from the size the built window has then (a window is mostly filled after it was
        // created), on its owner when that is shown.
        const auto area = system->GetWorkAreaOfWindow(
            ownerWindow_ != nullptr && ownerWindow_->native_ != nullptr ? ownerWindow_->native_->handle : 0);
        MoveWindowTo(area.left + (area.right - area.left + 1 - width_) / 2,
                     area.top + (area.bottom - area.top + 1 - height_) / 2);
        placeAtShow_ = moveToScreenCenter;
    }
}

YPixelSize YControl::FittedWindowSize(int32_t width, int32_t height) const {
    YWindowSystem* system = windowSystem_ != nullptr ? windowSystem_ : System();
    if (!topWindow_ || closeOnDeactivation || contentType_ == kMenu || system == nullptr) return {width, height};
    const auto area = system->GetWorkAreaOfWindow(native_ != nullptr ? native_->handle : 0);
    const int32_t areaWidth = area.right - area.left + 1;
    const int32_t areaHeight = area.bottom - area.top + 1;
    if (areaWidth <= 0 || areaHeight <= 0) return {width, height};  // no monitor known
    return {std::min(width, areaWidth), std::min(height, areaHeight)};
}

void YControl::PlaceCentred() {
    if (native_ == nullptr || windowSystem_ == nullptr) return;
    YWindowSystem::ScreenRect around{};
    const bool onOwner = ownerWindow_ != nullptr && ownerWindow_->native_ != nullptr && ownerWindow_->visible_ &&
                         ownerWindow_->windowSystem_ != nullptr;
    if (onOwner) {
        around = ownerWindow_->windowSystem_->Server().Frame(ownerWindow_->native_->handle);
    } else {
        around = windowSystem_->GetWorkAreaOfWindow(native_->handle);
    }
    // MoveWindowTo keeps the whole window inside the work area of the point.
    MoveWindowTo(around.left + (around.right - around.left + 1 - width_) / 2,
                 around.top + (around.bottom - around.top + 1 - height_) / 2);
}

YPixelPoint YControl::WindowScreenPosition() const {
    const YControl* top = TopWindow();
    if (top == nullptr || top->native_ == nullptr || top->windowSystem_ == nullptr) return {0, 0};
    const auto frame = top->windowSystem_->Server().Frame(top->native_->handle);
    return {frame.left, frame.top};
}

void YControl::ShowWindow() {
    if (!topWindow_ || native_ == nullptr || windowSystem_ == nullptr) return;
    LoadStateAtFirstShow();
    visible_ = true;
    Moved();
    layoutEnabled_ = true;
    LayoutWindow();
    if (placeAtShow_) {
        // The flag as it is now: a popup clears it after its window was made.
        placeAtShow_ = false;
        if (moveToScreenCenter) PlaceCentred();
    }
    if (focus_ == nullptr) {
        for (YControl* child : children_) {
            if (child->tabStop && child->visible_ && child->IsEffectivelyEnabled()) {
                child->SetFocus();
                break;
            }
        }
    }
    for (YControl* owned : ownedWindows_) {
        if (owned->visible_ && owned->native_ != nullptr) windowSystem_->ShowWindow(owned->native_->handle, true);
    }
    if (!YWindows::SilentRun()) windowSystem_->ShowWindow(native_->handle, true);
    ActivateWindow();
    Invalidate();
}

void YControl::ActivateWindow() {
    YControl* window = TopWindow();
    if (window == nullptr) return;
    if (window->native_ != nullptr && window->windowSystem_ != nullptr) {
        window->windowSystem_->SetForegroundWindow(window->native_->handle);
    }
    window->active = true;
    InputEvent activation;
    activation.kind = InputEvent::kActivation;
    activation.extra[0] = 1;
    activation.extra[1] = static_cast<int64_t>(reinterpret_cast<intptr_t>(window));
    activation.target = window;
    window->OnEvent(activation);
}

void YControl::MoveWindowTo(int32_t x, int32_t y) {
    YControl* window = TopWindow();
    if (window == nullptr || window->native_ == nullptr || window->windowSystem_ == nullptr) return;
    window->placeAtShow_ = false;  // placed by its caller (or its saved state): no centring at the show
    const auto area = window->windowSystem_->GetWorkArea(x, y);
    const YPixelPoint at = KeepInside(x, y, window->width_, window->height_, area);
    window->windowSystem_->MoveWindow(window->native_->handle, at.x, at.y);
}

void YControl::PopupAtCursor(YControl* owner, bool below) {
    moveToScreenCenter = false;
    saveWindowPos = false;
    ComputeMinimalSize();
    SetSize(std::max(minWidth_, 1), std::max(minHeight_, 1));
    YWindowSystem* system = windowSystem_ != nullptr ? windowSystem_ : System();
    if (system == nullptr) return;
    if (owner != nullptr && !owner->IsTopWindow() && owner->TopWindow() != nullptr) {
        const YPixelPoint origin = owner->WindowScreenPosition();
        const YPixelPoint inWindow = owner->WindowPosition();
        const int32_t left = origin.x + inWindow.x;
        const int32_t top = origin.y + inWindow.y;
        const int32_t x = left + (owner->width_ - width_) / 2;
        const int32_t y = below ? top + owner->height_ : top - height_;
        MoveWindowTo(x, y);
        return;
    }
    int32_t cx = 0;
    int32_t cy = 0;
    system->GetMouseScreenPosition(cx, cy);
    MoveWindowTo(cx, cy);
}

void YControl::RestoreWindow() {
    frameEdge_ = 0;
    maximized_ = false;
    if (native_ != nullptr && windowSystem_ != nullptr) windowSystem_->RestoreWindow(native_->handle);
}

void YControl::MaximizeWindow() {
    frameEdge_ = 0;
    if (native_ != nullptr && windowSystem_ != nullptr && !IsMaximized()) {
        const auto frame = windowSystem_->Server().Frame(native_->handle);
        restoreFrame_ = {frame.left, frame.top, frame.right, frame.bottom};
    }
    maximized_ = true;
    if (native_ != nullptr && windowSystem_ != nullptr) windowSystem_->MaximizeWindow(native_->handle);
}

bool YControl::IsMaximized() const {
    const YControl* window = TopWindow();
    if (window == nullptr) return false;
    // The desktop may maximise or restore the window itself: its state is the one that counts.
    if (window->native_ != nullptr && window->windowSystem_ != nullptr)
        return window->windowSystem_->IsWindowMaximized(window->native_->handle);
    return window->maximized_;
}

bool YControl::IsSizeable() const {
    return topWindow_ && resizable && (captionButtons & kMaximizeButton) != 0 && !plasticX && !plasticY &&
           !closeOnDeactivation;
}

namespace {

// The rectangles (window coordinates) of the shown controls that move their window, and of the
// shown controls inside them that do not: those stay controls (the caption buttons).
// `origin` is the control's window position.
void CollectDragAreas(const YControl& control, YPixelPoint origin, veltrane::platform::display::HitAreas& areas,
                      bool inside) {
    for (const YControl* child : control.Children()) {
        if (!child->IsVisible() || child->IsTopWindow() || child->Width() <= 0 || child->Height() <= 0) continue;
        const YPixelPoint at{origin.x + child->ParentOffset().x, origin.y + child->ParentOffset().y};
        const veltrane::platform::display::ScreenRect rect{at.x, at.y, at.x + child->Width() - 1,
                                                           at.y + child->Height() - 1};
        if (child->movesWindow) areas.drag.push_back(rect);
        else if (inside) areas.buttons.push_back(rect);
        CollectDragAreas(*child, at, areas, inside || child->movesWindow);
    }
}

}  // namespace

void YControl::UpdateDesktopFrame() {
    if (!topWindow_ || native_ == nullptr || windowSystem_ == nullptr) return;
    veltrane::platform::display::HitAreas areas;
    CollectDragAreas(*this, {0, 0}, areas, false);
    const bool sizeable = IsSizeable();
    if (sizeable) areas.resizeBorder = std::max(GetResizeBorderSize(), 1);
    // Told again only when it changed: each call is a round trip to the display.
    std::vector<int32_t> told{areas.resizeBorder, sizeable ? minWidth_ : 0, sizeable ? minHeight_ : 0};
    for (const auto* list : {&areas.drag, &areas.buttons}) {
        told.push_back(static_cast<int32_t>(list->size()));
        for (const auto& r : *list) told.insert(told.end(), {r.left, r.top, r.right, r.bottom});
    }
    if (told == desktopFrame_) return;
    desktopFrame_ = std::move(told);
    windowSystem_->SetHitAreas(native_->handle, areas);
    if (sizeable) {
        // The desktop is never told a minimum larger than the work area: it would keep the window
        // beyond the screen's edges.
        const YPixelSize least = FittedWindowSize(std::max(minWidth_, 1), std::max(minHeight_, 1));
        windowSystem_->SetMinimumSize(native_->handle, least.width, least.height);
    }
}

void YControl::FitAfterRescale(YPixelPoint centre, YPixelSize scaled) {
    if (!topWindow_ || native_ == nullptr || windowSystem_ == nullptr || !visible_ || IsMaximized()) return;
    ComputeMinimalSize();
    const YPixelSize size = FittedWindowSize(std::max({minWidth_, scaled.width, 1}),
                                             std::max({minHeight_, scaled.height, 1}));
    SetSize(size.width, size.height);
    // A window not shown yet (rescaled while it is built) is still centred at its first show, at
    // the size it has then.
    const bool centreAtShow = placeAtShow_;
    MoveWindowTo(centre.x - width_ / 2, centre.y - height_ / 2);
    placeAtShow_ = centreAtShow;
}

bool YControl::CanMinimize() const {
    for (const YControl* window = TopWindow(); window != nullptr; window = window->ownerWindow_) {
        if (window->modal) return false;
    }
    return true;
}

int32_t YControl::RunModal() {
    YControl* window = TopWindow();
    if (window != this && window != nullptr) return window->RunModal();
    if (native_ == nullptr || windowSystem_ == nullptr) return 2;
    if (Gui() == nullptr && GuiContext().rootContainer == nullptr) return 0;  // shutting down
    if (inModalLoop_) return 0;  // its run is going on further up: it cannot start another one
    modal = true;
    asyncModal_ = false;
    modalResult = 0;
    modalStart_ = windowSystem_->Server().NowMs();
    // Marked before it shows, so the window manager maps it as a modal dialog; from then on the
    // windows that own it refuse their input, and the handler that started the run cannot start
    // it again (YModalRunScope).
    const YWindowSystem::WindowId handle = native_->handle;
    YWindowSystem* system = windowSystem_;
    system->SetWindowModal(handle, true);
    inModalLoop_ = true;
    int32_t result = 0;
    try {
        YModalRunScope handlers;
        ShowWindow();
        result = system->RunModalLoop(handle);
    } catch (...) {
        system->SetWindowModal(handle, false);
        inModalLoop_ = false;
        modal = false;
        throw;
    }
    system->SetWindowModal(handle, false);
    inModalLoop_ = false;
    modal = false;
    if (result == 0) result = modalResult;
    modalResult = result;  // a loop ended by the window system (the silent hook) says it only there
    if (visible_) CloseWindow();
    return result;
}

void YControl::OnAttention() {
    if (!topWindow_ || native_ == nullptr || windowSystem_ == nullptr) return;
    constexpr int32_t kFlashes = 3;
    constexpr int64_t kPhaseMs = 80;
    YWindowSystem* system = windowSystem_;
    const YWindowSystem::WindowId handle = native_->handle;
    if (flashTimer_ != 0) system->KillTimer(flashTimer_);
    flashPhase_ = 1;
    system->Invalidate(handle, {0, 0, width_ - 1, height_ - 1});
    // The window's timer goes with its native window, which goes before the control.
    flashTimer_ = system->SetTimer(handle, kPhaseMs, [this, system, handle] {
        if (++flashPhase_ >= 2 * kFlashes) {
            system->KillTimer(flashTimer_);
            flashTimer_ = 0;
            flashPhase_ = 0;
        }
        system->Invalidate(handle, {0, 0, width_ - 1, height_ - 1});
    });
}

void YControl::ShowModalAsync() {
    YControl* window = TopWindow();
    if (window == nullptr) return;
    window->modal = true;
    window->asyncModal_ = true;
    window->modalResult = 0;
    if (window->windowSystem_ != nullptr) window->modalStart_ = window->windowSystem_->Server().NowMs();
    window->ShowWindow();
}

void YControl::EndModal(int32_t result) {
    YControl* window = TopWindow();
    if (window == nullptr) return;
    window->modalResult = result;
    if (window->inModalLoop_ && window->native_ != nullptr && window->windowSystem_ != nullptr &&
        window->windowSystem_->EndModalLoop(window->native_->handle, result)) {
        return;
    }
    window->modal = false;
    window->asyncModal_ = false;
    window->CloseWindow();
}

void YControl::Close() {
    YControl* window = TopWindow();
    if (window == nullptr) return;
    for (YControl* owned : std::vector<YControl*>(window->ownedWindows_)) {
        if (owned->visible_) owned->Close();
    }
    if (window->modal) window->EndModal(2);
    else window->CloseWindow();
}

void YControl::CloseWindow() {
    YControl* window = TopWindow();
    if (window == nullptr) return;
    for (YControl* owned : std::vector<YControl*>(window->ownedWindows_)) {
        if (owned->visible_) owned->CloseWindow();
    }
    const bool wasShown = window->visible_;
    window->Hide();
    window->active = false;
    if (window->ownerWindow_ != nullptr && window->ownerWindow_->visible_) window->ownerWindow_->ActivateWindow();
    if (YWindows* gui = Gui()) {
        bool anyShown = false;
        for (YControl* other : gui->Windows()) anyShown = anyShown || (other->visible_ && other->native_ != nullptr);
        if (!anyShown) gui->EndMainLoop();
    }
    if (wasShown) window->OnClosed();
}

void YControl::Hide() {
    if (!topWindow_) {
        SetVisible(false);
        return;
    }
    if (!visible_) return;
    SaveStateAtHide();
    for (YControl* owned : ownedWindows_) {
        if (owned->native_ != nullptr && owned->windowSystem_ != nullptr) {
            owned->windowSystem_->ShowWindow(owned->native_->handle, false);
        }
    }
    capture_ = nullptr;
    visible_ = false;
    Moved();
    OnHiddenTree(*this);
    if (native_ != nullptr && windowSystem_ != nullptr) windowSystem_->ShowWindow(native_->handle, false);
}

}  // namespace veltrane::inline gui
