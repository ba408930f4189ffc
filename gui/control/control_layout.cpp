// The layout passes of the control base: minimal sizes, placement and arrangement.

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <vector>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "gui/control/control.h"
#include "gui/control/layout.h"
#include "gui/control/style_services.h"
#include "gui/control/windows.h"
#include "gui/window/window_system.h"

// ---- YLayout's base behaviour

namespace veltrane::inline gui {

YLayout::~YLayout() {
    for (YControl* control : std::vector<YControl*>(controls_)) Remove(*control);
}

void YLayout::Insert(YControl& control) {
    // A control belongs to one layout at a time.
    if (control.owningLayout != nullptr) control.owningLayout->Remove(control);
    control.managed = true;
    if (defLayoutBorderX >= 0) control.layoutBorderX = defLayoutBorderX;
    if (defLayoutBorderY >= 0) control.layoutBorderY = defLayoutBorderY;
    control.owningLayout = this;
    controls_.push_back(&control);
    control.InvalidateMinimalSize();
}

void YLayout::Remove(YControl& control) {
    auto found = std::find(controls_.begin(), controls_.end(), &control);
    if (found != controls_.end()) controls_.erase(found);
    control.managed = false;
    control.owningLayout = nullptr;
    owner_.InvalidateMinimalSize();
}

void YLayout::AddControl(YControl& control) {
    Insert(control);
    control.layoutData = 0;
}

void YLayout::Release(YControl& control) { Remove(control); }
YPixelRect YLayout::Arrange(YControl&, const YPixelRect& area) { return area; }
void YLayout::ReadChildXml(YControl&, YXmlNode&) {}
void YLayout::SetCellSpan(YControl&, int32_t, bool) {}
void YLayout::Measure(YControl&, LayoutAccumulators&, const SizeMeasure&) {}
void YLayout::MeasureForLayout(YControl& owner, LayoutAccumulators& sums) { Measure(owner, sums, RatioSizeMeasure()); }
void YLayout::MeasureMinimum(YControl& owner, LayoutAccumulators& sums) { Measure(owner, sums, CurrentSizeMeasure()); }
uint8_t YLayout::GetResizableAxes() { return 0; }

// ---- The control's passes

void YControl::AddLayout(std::unique_ptr<YLayout> layout) {
    if (layout != nullptr) layouts_.push_back(std::move(layout));
    InvalidateMinimalSize();
}

void YControl::DeleteLayouts() {
    layouts_.clear();
    InvalidateMinimalSize();
}

void YControl::SetClientControl(YControl* child) {
    if (clientControl_ != nullptr && clientControl_ != child) clientControl_->managed = false;
    clientControl_ = child;
    if (child != nullptr) child->managed = true;
    RequestRelayout();
}

bool YControl::LayoutEnabled() const {
    // A silent run shows no window: nothing is laid out.
    if (YWindows::SilentRun()) return false;
    const YControl* top = TopWindow();
    return top != nullptr ? top->layoutEnabled_ : layoutEnabled_;
}

namespace {

// A layout asked for while the window paints runs when the paint ends (PerformPaintDispatch).
bool DeferredWhilePainting(YControl* window, bool& pending) {
    if (window == nullptr || !window->WindowPainting()) return false;
    if (!pending)
        ReportFault("YControl::RequestRelayout", YString("a layout asked for while painting waits for the paint's end"));
    pending = true;
    return true;
}

// The windows whose layout pass runs on this thread now, each with whether a layout was asked for
// during its pass (a control shown or hidden while being arranged, say).
struct PassInProgress {
    YControl* window;
    bool again;
    uint64_t id;  // tells the minimal sizes computed in this pass from earlier ones
};
thread_local std::vector<PassInProgress> g_passes;
std::atomic<uint64_t> g_lastPass{0};

// The running pass of the window, 0 when none runs.
uint64_t PassOf(const YControl* window) {
    if (window == nullptr) return 0;
    for (const PassInProgress& pass : g_passes) {
        if (pass.window == window) return pass.id;
    }
    return 0;
}

// The check tests switch on (SetMinimalSizeCheck): what each control's own computation gave last.
std::atomic<bool> g_checkMinimalSizes{false};
std::atomic<int64_t> g_checkFaults{0};
thread_local std::unordered_map<const YControl*, YPixelSize> g_computedSizes;

// A layout asked for during the window's own pass runs once that pass ends, instead of nesting a
// whole pass inside it.
bool DeferredWhileLayingOut(YControl* window) {
    for (PassInProgress& pass : g_passes) {
        if (pass.window != window) continue;
        pass.again = true;
        return true;
    }
    return false;
}

}  // namespace

void YControl::PrefetchLayoutData(const YControl* control) {
    const char* bytes = reinterpret_cast<const char*>(control);
    for (size_t offset = 0; offset < kLayoutDataBytes; offset += 64) __builtin_prefetch(bytes + offset);
    // The first members of a derived class (a static text's size flags and caption).
    __builtin_prefetch(bytes + sizeof(YControl));
}

void YControl::ComputeMinimalSize() { ComputeMinimalSizeIn(PassOf(TopWindow())); }

void YControl::InvalidateMinimalSize() {
    // The whole chain, even past controls already marked: a hidden control is not computed, yet
    // a layout that counts hidden pages reads it.
    for (YControl* control = this; control != nullptr; control = control->parent_) {
        control->minimalPass_.store(0, std::memory_order_relaxed);
        if (control->topWindow_) break;
    }
}

void YControl::InvalidateCaptionMinimalSize() {
    InvalidateMinimalSize();
    std::vector<YControl*> pending;
    for (YControl* child : children_) {
        if (child->captionPart) pending.push_back(child);
    }
    while (!pending.empty()) {
        YControl* part = pending.back();
        pending.pop_back();
        part->minimalPass_.store(0, std::memory_order_relaxed);
        for (YControl* child : part->children_) pending.push_back(child);
    }
}

void YControl::SetMinimalSizeCheck(bool on) {
    g_checkMinimalSizes = on;
    g_checkFaults = 0;
    g_computedSizes.clear();
}

int64_t YControl::MinimalSizeCheckFaults() { return g_checkFaults; }

void YControl::ComputeMinimalSizeIn(uint64_t pass) {
    if (pass != 0 && minimalPass_.load(std::memory_order_relaxed) == pass) {
        if (!g_checkMinimalSizes) return;
        // Checked: computed again (subtree and all, as without the pass's record) and compared.
        const auto found = g_computedSizes.find(this);
        const bool known = found != g_computedSizes.end();
        const YPixelSize before = known ? found->second : YPixelSize{minWidth_, minHeight_};
        ComputeOwnMinimalSize(pass);
        if (known && (before.width != minWidth_ || before.height != minHeight_)) {
            ++g_checkFaults;
            const YString text = YFormat(YString("the minimal size of \"{0}\" was {1}x{2}, computed again {3}x{4}"))
                                     .AddText(name_)
                                     .AddInt(before.width)
                                     .AddInt(before.height)
                                     .AddInt(minWidth_)
                                     .AddInt(minHeight_)
                                     .text;
            ReportFault("YControl::ComputeMinimalSize", text);
        }
        return;
    }
    ComputeOwnMinimalSize(pass);
}

void YControl::ComputeOwnMinimalSize(uint64_t pass) {
    // Recorded first: a change while it is computed (a measure that shows or hides a child)
    // clears the record again, and the next request computes once more.
    minimalPass_.store(pass, std::memory_order_relaxed);
    try {
        ComputeMinimalSizeBody(pass);
        if (!minimalSizeReusable) InvalidateMinimalSize();
    } catch (...) {
        minimalPass_.store(0, std::memory_order_relaxed);
        throw;
    }
}

void YControl::ComputeMinimalSizeBody(uint64_t pass) {
    // A few children ahead: a child's own subtree is often too small to hide the next one's
    // misses.
    constexpr size_t kAhead = 4;
    for (size_t i = 0; i < std::min(children_.size(), kAhead); ++i) PrefetchLayoutData(children_[i]);
    for (size_t i = 0; i < children_.size(); ++i) {
        if (i + kAhead < children_.size()) PrefetchLayoutData(children_[i + kAhead]);
        if (i + kAhead / 2 < children_.size()) PrefetchDerivedLayoutData(children_[i + kAhead / 2]);
        YControl* child = children_[i];
        if (child->visible_ && !child->topWindow_) child->ComputeMinimalSizeIn(pass);
    }
    // Hidden pages a layout counts are measured with the same style and pass as the shown ones.
    for (auto& layout : layouts_) {
        if (!layout->MeasuresHidden()) continue;
        for (YControl* page : layout->Controls())
            if (!page->visible_ && !page->topWindow_) page->ComputeMinimalSizeIn(pass);
    }
    UpdateLayoutBorder();
    LayoutAccumulators sums;
    for (auto& layout : layouts_) layout->MeasureForLayout(*this, sums);
    int32_t contentW = 0;
    int32_t contentH = 0;
    GetContentSize(contentW, contentH);
    YStyleInstance& style = StyleInstance();
    int32_t clientW = 0;
    int32_t clientH = 0;
    const bool hasClient = clientControl_ != nullptr && clientControl_->visible_;
    if (hasClient) {
        clientW = clientControl_->minWidth_ + 2 * clientControl_->effectiveBorderX;
        // Collapsed, the client asks for its collapsed height only, as a collapsed control on a
        // line does (the content it hides keeps no room).
        const int32_t shownH = clientControl_->IsCollapsed() ? clientControl_->CurrentSize().height
                                                             : clientControl_->minHeight_;
        clientH = shownH + 2 * clientControl_->effectiveBorderY;
    }
    int32_t usedW = sums.usedW;
    int32_t usedH = sums.usedH;
    if (!hasClient && contentW == 0) usedW = std::max(0, usedW - sums.gapLeft - sums.gapRight);
    if (!hasClient && contentH == 0) usedH = std::max(0, usedH - sums.gapTop - sums.gapBottom);
    const int32_t restW = std::max({sums.restMinW, clientW, style.ScaleSize(minClientSizeX), contentW});
    const int32_t restH = std::max({sums.restMinH, clientH, style.ScaleSize(minClientSizeY), contentH});
    int32_t width = std::max(usedW + restW + style.Frame(*this, 0),
                             CaptionType() != 0 ? style.CaptionBandWidth(*this) : 0);
    int32_t height = usedH + restH + style.Frame(*this, 1);
    AdjustMinimalSize(width, height);
    minWidth_ = width;
    minHeight_ = height;
    if (g_checkMinimalSizes) g_computedSizes[this] = {width, height};
}

void YControl::UpdateMinimalSize(bool grow) {
    if (followsContentSize) SetSizeValues(0, 0);
    ComputeMinimalSize();
    if (grow) SetSizeValues(std::max(width_, minWidth_), std::max(height_, minHeight_));
    Moved();
}

void YControl::SetSizeValues(int32_t width, int32_t height) {
    if (parent_ != nullptr && !topWindow_ && !plasticX && !plasticY && !IsCollapsed()) {
        const bool x = layoutRatioX <= 0 && std::max(width, minWidth_) != std::max(width_, minWidth_);
        const bool y = layoutRatioY <= 0 && std::max(height, minHeight_) != std::max(height_, minHeight_);
        if (x || y) parent_->InvalidateMinimalSize();
    }
    width_ = width;
    height_ = height;
}

void YControl::PlaceInRect(const YPixelRect& area) {
    const int32_t bx = effectiveBorderX;
    const int32_t by = effectiveBorderY;
    const YPixelRect inner{area.left + bx, area.top + by, area.right - bx, area.bottom - by};
    const int32_t aw = std::max(0, inner.right - inner.left + 1);
    const int32_t ah = std::max(0, inner.bottom - inner.top + 1);
    int32_t x = inner.left;
    int32_t y = inner.top;
    int32_t w = aw;
    int32_t h = ah;
    if (keepRatioX && keepRatioY && minWidth_ > 0 && minHeight_ > 0) {
        w = aw;
        h = static_cast<int32_t>(static_cast<int64_t>(aw) * minHeight_ / minWidth_);
        if (h > ah) {
            h = ah;
            w = static_cast<int32_t>(static_cast<int64_t>(ah) * minWidth_ / minHeight_);
        }
        x = inner.left + (aw - w) / 2;
        y = inner.top + (ah - h) / 2;
    } else if (!(keepRatioX || keepRatioY || layoutPlacement == kFill)) {
        const uint8_t plastic = GetPlasticAxes();
        if (!(layoutRatioX > 0 || (plastic & 1) != 0)) {
            w = std::max(width_, minWidth_);
            if ((layoutPlacement & kLeft) != 0) x = inner.left;
            else if ((layoutPlacement & kRight) != 0) x = inner.right - w + 1;
            else x = inner.left + (aw - w) / 2;
        }
        if (!(layoutRatioY > 0 || (plastic & 2) != 0)) {
            h = std::max(height_, minHeight_);
            if ((layoutPlacement & kTop) != 0) y = inner.top;
            else if ((layoutPlacement & kBottom) != 0) y = inner.bottom - h + 1;
            else y = inner.top + (ah - h) / 2;
        }
    }
    SetSizeValues(w, h);
    Moved();
    SetPosition(x, y);
}

void YControl::Arrange() {
    UpdateMetrics();
    clientRect_ = OwnRect();
    AdjustClientRect(clientRect_);
    // Collapsed, only the caption band shows: the content keeps its places until the control
    // opens again and is laid out anew.
    if (!IsCollapsed()) {
        // The layouts read every child they place: the first ones are asked for together.
        const size_t ahead = std::min<size_t>(children_.size(), 16);
        for (size_t i = 0; i < ahead; ++i) PrefetchLayoutData(children_[i]);
        YPixelRect area = clientRect_;
        for (auto& layout : layouts_) area = layout->Arrange(*this, area);
        clientRect_ = area;
        if (clientControl_ != nullptr && clientControl_->visible_) clientControl_->PlaceInRect(area);
    }
    StyleInstance().UpdateControlData(*this);
}

void YControl::ArrangeTree() {
    if (!LayoutEnabled()) return;
    Arrange();
    arranged_ = true;
    const std::vector<YControl*> children(children_);
    for (size_t i = 0; i < children.size(); ++i) {
        if (i + 1 < children.size()) PrefetchLayoutData(children[i + 1]);
        if (i + 2 < children.size()) PrefetchDerivedLayoutData(children[i + 2]);
        if (children[i]->visible_ && !children[i]->topWindow_) children[i]->ArrangeTree();
    }
}


void YControl::LayoutWindow() {
    if (!topWindow_ || !layoutEnabled_ || YWindows::SilentRun()) return;
    if (DeferredWhilePainting(this, relayoutAfterPaint_)) return;
    if (DeferredWhileLayingOut(this)) return;
    // One pass id for all its rounds: what a round changes marks what it changes.
    g_passes.push_back({this, false, ++g_lastPass});
    struct PassEnd {
        ~PassEnd() { g_passes.pop_back(); }
    } end;
    // What the pass itself changed is laid out by another pass, a few at most: showing the
    // controls a pass decided on changes nothing the next pass decides.
    const auto pass = [this] {
        ComputeMinimalSize();
        // At least its minimal size, but no larger than its work area.
        const YPixelSize fitted = FittedWindowSize(std::max(width_, minWidth_), std::max(height_, minHeight_));
        const int32_t width = fitted.width;
        const int32_t height = fitted.height;
        if (width != width_ || height != height_) {
            SetSizeValues(width, height);
            Moved();
            if (native_ != nullptr && windowSystem_ != nullptr) {
                windowSystem_->Server().Resize(native_->handle, std::max(width, 1), std::max(height, 1));
                if (visible_) {
                    // A window that grew stays whole on the screen; one still to be centred at its
                    // first show keeps that.
                    const bool centre = placeAtShow_;
                    const auto frame = windowSystem_->Server().Frame(native_->handle);
                    MoveWindowTo(frame.left, frame.top);
                    placeAtShow_ = centre;
                }
            }
        }
        ArrangeTree();
        UpdateDesktopFrame();
        Invalidate();
    };
    for (int32_t round = 0; round < 4; ++round) {
        g_passes.back().again = false;
        pass();
        if (!g_passes.back().again) break;
    }
    if (savedPlacePending_) {
        // A window that opens at another size than it was saved with keeps the saved centre.
        savedPlacePending_ = false;
        if (width_ != placedSize_.width || height_ != placedSize_.height)
            MoveWindowTo(savedPlace_.x + (savedSize_.width - width_) / 2,
                         savedPlace_.y + (savedSize_.height - height_) / 2);
    }
}

void YControl::RequestRelayout() {
    // Who asks for a layout has changed something the layout reads.
    InvalidateMinimalSize();
    if (!LayoutEnabled()) return;
    if (YControl* top = TopWindow(); top != nullptr && DeferredWhilePainting(top, top->relayoutAfterPaint_)) return;
    if (topWindow_) {
        LayoutWindow();
    } else if (visible_) {
        Invalidate();
        ArrangeTree();
    }
}

}  // namespace veltrane::inline gui
