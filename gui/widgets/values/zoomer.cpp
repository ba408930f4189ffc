/*
 * Keeps a visible window, given by position and page, inside the range from minimum to maximum,
 * and shows it as a scroll bar with optional zoom and lock buttons. The handlers and setters write
 * the position and page cells unclamped and then call UpdateScrollBar, which clamps them,
 * refreshes the bar and buttons and, when asked, raises the change event and repaints the view. In
 * request mode zooming in or out raises an event, and its handlers choose the new page. BuildParts
 * makes the child controls, either from the longer constructor or on the first ReadXml; until then
 * their pointers are null, so the methods test them.
 */
#include "gui/widgets/values/zoomer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/caption/caption.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/menus/widget_menus.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kIconZoomIn = 82;
constexpr int32_t kIconZoomOut = 83;
constexpr int32_t kIconZoomDefault = 84;
constexpr int32_t kIconLock = 61;
constexpr int32_t kRedColourIndex = 2;
// So small that adding it to a number such as 0.1 changes nothing. The enable tests in
// UpdateScrollBar are then plain strict comparisons, and it matters only next to 0.
constexpr double kTiny = 2.3e-308;

/// A double converted to int32 as the processor does: outside the range (or not a number) gives
/// the smallest int32.
int32_t ToInt32OrMin(double v) {
    // Negated so that a NaN, which fails both comparisons, is caught too. Casting a double that
    // does not fit would be undefined behaviour.
    if (!(v >= -2147483648.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

/// A finite number stored under the name, else the fallback.
double ReadZoomDouble(YXmlNode& node, const char* name, double fallback) {
    YVariant* v = widgetxml::Find(node, name);
    if (v == nullptr) return fallback;
    const double d = v->ToDouble();
    return std::isfinite(d) ? d : fallback;
}

void SetZoomDouble(YXmlNode& node, const char* name, double value) {
    YVariant v;
    v.SetDouble(value);
    node.SetAttribute(YHashedName::FromLiteral(name), v);
}

}  // namespace

YZoomer::YZoomer(YControl* parent, const YString& name) : YControl(parent, name) {
    SetContentType(kEmpty);
    tabStop = false;
}

YZoomer::YZoomer(YControl* parent, const YString& name, int32_t orientation, double min, double max, int32_t buttons,
                 double minimalPageSize)
    : YControl(parent, name), minimum(min), maximum(max), minimalPage(minimalPageSize), position(min), page(max - min) {
    SetContentType(kEmpty);
    tabStop = false;
    BuildParts(orientation == 1, buttons);
    UpdateScrollBar(false);
}

YZoomer::~YZoomer() = default;

void YZoomer::BuildParts(bool horizontal, int32_t buttons) {
    // Both callers run UpdateScrollBar afterwards, which sets the bar's minimum, maximum, page and
    // position, so these starting numbers do not last.
    scrollBar_ = new YScrollBar(this, YString("ScrollBar"), horizontal ? 1 : 0, 0, 100, 0, 10);
    SetClientControl(scrollBar_);
    scrollBar_->useParentHelp = true;
    scrollBar_->OnChange.Connect(this, &YZoomer::OnScrollBarChanged);
    if (buttons & kZoomDefaultButton) {
        zoomDefault_ = AddButton(horizontal, YString("ZoomDefault"), kIconZoomDefault, &YZoomer::OnZoomDefault, nullptr);
    }
    if (buttons & kZoomOutButton) {
        zoomOut_ = AddButton(horizontal, YString("ZoomOut"), kIconZoomOut, &YZoomer::OnZoomOut, nullptr);
    }
    if (buttons & kZoomInButton) {
        zoomIn_ = AddButton(horizontal, YString("ZoomIn"), kIconZoomIn, &YZoomer::OnZoomIn, nullptr);
    }
    if (buttons & kLockButton) {
        // The button's switched state is linked to the byte the lock uses, so the two cannot
        // differ. BindLock and LinkTo link it again because that address may change there.
        lockButton_ = AddButton(horizontal, YString("ZoomLock"), kIconLock, &YZoomer::OnLockChanged, lock.Target());
    }
}

YButton* YZoomer::AddButton(bool horizontal, const YString& name, int32_t icon, void (YZoomer::*handler)(YEventArgs32B&),
                            uint8_t* lockCell) {
    YCaptionRef caption = YCaptionRef::FromStdIcon(icon, 0);
    if (auto* content = dynamic_cast<YCaption*>(&caption.Detach())) {
        content->SetBorders(horizontal ? 4 : 0, horizontal ? 0 : 4);
    }
    auto* button = new YButton(this, name, caption);
    button->clickEvent.Connect(this, handler);
    button->SetContentType(kNoBackground);
    button->useParentHelp = true;
    button->tabStop = false;
    button->layoutPlacement = 0;
    AppendLayout<YSideLayout>(*this, horizontal ? YSideLayout::kRight : YSideLayout::kBottom).AddControl(*button);
    if (lockCell != nullptr) {
        button->buttonFlags |= YButton::kSwitchable;
        button->switchedState = YCell::Linked(lockCell);
        // While on, the same caption in the style's red.
        YCaptionRef on = caption;
        if (auto* content = dynamic_cast<YCaption*>(&on.Detach())) content->colorIndex = kRedColourIndex;
        button->SetSwitchedCaption(on);
    }
    return button;
}

// ---- The scroll bar and the buttons

void YZoomer::UpdateScrollBar(bool notify) {
    // Target() is the storage in use, so clamping also changes the cells of a linked zoomer. The
    // page is clamped first because the position's upper limit depends on it: in the range 0 to 1,
    // page 0.5 at position 0.8 moves to 0.5. If the range is narrower than minimalPage, the page
    // becomes minimalPage and the position minimum.
    double* pg = page.Target();
    double* pos = position.Target();
    *pg = std::max(minimalPage, std::min(*pg, maximum - minimum));
    *pos = std::max(minimum, std::min(*pos, maximum - *pg));
    double t = 1.0 / (maximum - minimum);
    // An empty or nearly empty range would make t infinite or huge, so 1 replaces it before it is
    // used.
    if (std::fabs(maximum - minimum) < 1e-10) t = 1.0;
    if (scrollBar_ != nullptr) {
        int32_t q = ToInt32OrMin(std::floor(std::max(*pg * t * kScale, 1.0) + 0.5));
        const bool scrollable = q < kScrollUnits;
        q = std::min(q, kScrollUnits);
        // Also catches the INT32_MIN that ToInt32OrMin gives for a number that does not fit; the
        // test on p below does the same and yields 0.
        if (q < 2) q = 1;
        int32_t p = ToInt32OrMin(std::trunc((*pos - minimum) * t * kScale));
        // The last start position is kScrollUnits - q, so start and page together end no later
        // than the bar's maximum, kScrollUnits - 1.
        p = std::min(kScrollUnits - q, p);
        if (p < 1) p = 0;
        scrollBar_->minimum = 0;
        scrollBar_->maximum = kScrollUnits - 1;
        scrollBar_->page = q;
        scrollBar_->position = p;
        scrollBar_->ShowUsable(scrollable);
        scrollBar_->Invalidate();
    }
    const bool locked = IsLocked();
    if (zoomIn_ != nullptr) zoomIn_->SetEnabled(*pg > minimalPage + kTiny && !locked);
    const bool wider = *pg < (maximum - minimum) - kTiny && !locked;
    if (zoomOut_ != nullptr) zoomOut_->SetEnabled(wider);
    if (zoomDefault_ != nullptr) zoomDefault_->SetEnabled(wider);
    if (notify) {
        gui::ExecuteOnChange(*this);
        if (view != nullptr) view->Invalidate();
    }
}

void YZoomer::OnScrollBarChanged(YEventArgs24&) {
    if (scrollBar_ == nullptr) return;
    // Turns scroll units back into the range: from 10 to 20, a bar position at half of kScale
    // gives 15. The double factor comes first, so no integer division can drop the fraction.
    position.Set(minimum + (maximum - minimum) * scrollBar_->position / kScale);
    UpdateScrollBar(true);
}

void YZoomer::OnZoomDefault(YEventArgs32B&) {
    if (IsLocked()) return;
    // This works on the cells directly in request mode too; no request event is raised.
    page.Set(maximum - minimum);
    position.Set(minimum);
    UpdateScrollBar(true);
}

void YZoomer::OnZoomIn(YEventArgs32B&) { ZoomIn(true, false); }
void YZoomer::OnZoomOut(YEventArgs32B&) { ZoomOut(true, false); }
void YZoomer::OnLockChanged(YEventArgs32B&) { UpdateScrollBar(false); }

void YZoomer::RaiseRequest(YEvent24& request) {
    YEventArgs24 args;
    args.sender = this;
    request.ExecuteImmediately(args);
}

void YZoomer::Request(YEvent24& request) {
    const double oldPage = page.Get();
    const double oldPosition = position.Get();
    RaiseRequest(request);
    // Works from the values saved before the event, so it replaces any position the handlers set
    // and keeps the centre. If they shrink a page of 0.4 at 0.3 to 0.2, the position becomes 0.3 +
    // 0.1 = 0.4 and the centre stays 0.5.
    position.Set(oldPosition + (oldPage - page.Get()) / 2);
}

void YZoomer::ZoomIn(bool notify, bool force) {
    if (IsLocked() && !force) return;
    if (requestMode) {
        Request(zoomInRequest);
    } else {
        // The position moves first because it needs the old page. With zoomFactor 0.5, page 0.4 at
        // 0.3 becomes page 0.2 at 0.3 + 0.4 * 0.5 * 0.5 = 0.4, around the same centre of 0.5.
        position.Set(position.Get() + page.Get() * (1 - zoomFactor) * 0.5);
        page.Set(page.Get() * zoomFactor);
    }
    UpdateScrollBar(notify);
}

void YZoomer::ZoomOut(bool notify, bool force) {
    if (IsLocked() && !force) return;
    if (requestMode) {
        Request(zoomOutRequest);
    } else {
        // The reverse order of ZoomIn, since the shift is measured on the new, larger page: 0.2 at
        // 0.4 becomes 0.4 at 0.4 - 0.5 * 0.4 * 0.5 = 0.3.
        page.Set(page.Get() / zoomFactor);
        position.Set(position.Get() - (1 - zoomFactor) * page.Get() * 0.5);
    }
    UpdateScrollBar(notify);
}

void YZoomer::SetWindowSize(double value, bool notify) {
    // The lock is not asked here, nor in SetPosition and SetRange; it holds back the zoom methods
    // and the default button.
    if (page.Assign(value)) UpdateScrollBar(notify);
}

void YZoomer::SetPosition(double value, bool notify) {
    if (position.Assign(value)) UpdateScrollBar(notify);
}

void YZoomer::ZoomInAt(double x, bool notify, bool force) {
    if (IsLocked() && !force) return;
    if (requestMode) {
        // Unlike in ZoomIn, nothing follows the event: the position is not recentred and the bar
        // not refreshed, which leaves both to the handlers.
        RaiseRequest(zoomInRequest);
        return;
    }
    // Keeps x at the same share of the page. With zoomFactor 0.5, page 0.4 at 0.3 and x = 0.4, the
    // position becomes 0.35 and the page 0.2; x lies a quarter of the way in before and after.
    position.Set(x - (x - position.Get()) * zoomFactor);
    page.Set(page.Get() * zoomFactor);
    UpdateScrollBar(notify);
}

void YZoomer::ZoomOutAt(double x, bool notify, bool force) {
    if (IsLocked() && !force) return;
    if (requestMode) {
        RaiseRequest(zoomOutRequest);
        return;
    }
    page.Set(page.Get() / zoomFactor);
    // Takes ZoomInAt back for the same x: 0.4 - 0.05 / 0.5 = 0.3. UpdateScrollBar may then shift
    // the window at the ends of the range.
    position.Set(x - (x - position.Get()) / zoomFactor);
    UpdateScrollBar(notify);
}

void YZoomer::ScrollLines(int32_t n, bool notify) {
    if (scrollBar_ == nullptr) return;
    const int32_t direction = n < 0 ? 1 : -1;
    // Widened to 64 bits because the magnitude of INT32_MIN does not fit in an int32.
    for (int64_t i = std::llabs(static_cast<int64_t>(n)); i > 0; --i) {
        if (!scrollBar_->StepLines(direction, notify)) break;  // at the end: the rest would not move
    }
}

// ---- Range, bindings and links

void YZoomer::SetRange(double min, double max, double pos, double pageSize, bool notify) {
    minimum = min;
    maximum = max;
    position.Set(pos);
    page.Set(pageSize);
    // Runs once, after the bounds and both cells are written, so the new position and page are
    // never clamped to the old range.
    UpdateScrollBar(notify);
}

void YZoomer::BindLock(const LockBinding& binding, bool notify) {
    const uint8_t before = lock.Get();
    if (binding.variable != nullptr) lock.Link(binding.variable);
    else if (binding.hasValue) lock.Set(binding.value);
    else lock.Link(nullptr);
    // Compares the lock's value, not its address: linking to a cell with the same state needs no
    // refresh here, but the button below still has to follow the new address.
    if (lock.Get() != before) UpdateScrollBar(notify);
    if (lockButton_ != nullptr) {
        lockButton_->switchedState = YCell::Linked(lock.Target());
        lockButton_->Invalidate();
    }
}

void YZoomer::LinkTo(YZoomer& other) {
    // Links to the storage the other zoomer uses now, so that storage must outlive the link. The
    // range is not shared: each zoomer clamps the common cells to its own minimum and maximum, so
    // the two agree only with equal ranges.
    position.Link(other.position.Target());
    page.Link(other.page.Target());
    lock.Link(other.lock.Target());
    // The lock button switches the lock in use.
    if (lockButton_ != nullptr) lockButton_->switchedState = YCell::Linked(lock.Target());
    OnChange.Connect(&other, &YControl::CallActualise);
    other.OnChange.Connect(this, &YControl::CallActualise);
}

void YZoomer::Actualise() {
    // Must stay false: linked zoomers actualise each other on every change, and notifying here
    // would send the event back and forth without end.
    UpdateScrollBar(false);
    YControl::Actualise();
}

// ---- Definitions, help and state

void YZoomer::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    YVariant* vertical = widgetxml::Find(element, "vertical");
    // Only an explicit false for "vertical" makes it horizontal; without the attribute the zoomer
    // is vertical.
    const bool horizontal = vertical != nullptr && !vertical->ToBool();
    minimum = ReadZoomDouble(element, "mmin", 0);
    maximum = ReadZoomDouble(element, "mmax", 1);
    minimalPage = ReadZoomDouble(element, "minpagesize", 0.1);
    page.Set(ReadZoomDouble(element, "pagesize", 1));
    position.Set(ReadZoomDouble(element, "position", 0));
    // A second definition read keeps the parts the first one made.
    if (scrollBar_ == nullptr) {
        BuildParts(horizontal, kZoomDefaultButton | kZoomOutButton | kZoomInButton | kLockButton);
        scrollBar_->layoutPlacement = 0;
    }
    UpdateScrollBar(false);
}

void YZoomer::GetHelp(YXmlNode& node) {
    YControl::GetHelp(node);
    widgetxml::SetText(node, "controlname", YString("Zoomer"));
    widgetxml::SetText(node, "control", YString("Zoomer provides a simple way to zoom and move in an enlargeable view. "));
    static const char* const kItems[] = {
        "<control><img icon=zoomin> Plus button</control> zooms-in.",
        "<control><img icon=zoomout> Minus button</control> zooms-out.",
        ("<control><img icon=zoomdefault> Zoom default button</control> zooms to the default ratio, which "
         "typically means full zoom-out."),
        "<control><img icon=lock> Lock button</control> locks the zoom ratio.",
    };
    for (const char* item : kItems) node.AddChild(YString("controlitem"))->Value().SetText(YString(item));
}

bool YZoomer::SaveState(YXmlNode& node) {
    YControl::SaveState(node);
    SetZoomDouble(node, "mmin", minimum);
    SetZoomDouble(node, "mmax", maximum);
    // The state calls this "pos", while the definition read by ReadXml says "position"; LoadState
    // depends on the shorter name.
    SetZoomDouble(node, "pos", position.Get());
    SetZoomDouble(node, "pagesize", page.Get());
    return true;
}

void YZoomer::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    page.Set(ReadZoomDouble(node, "pagesize", page.Get()));
    position.Set(ReadZoomDouble(node, "pos", position.Get()));
    maximum = ReadZoomDouble(node, "mmax", maximum);
    minimum = ReadZoomDouble(node, "mmin", minimum);
    // Clamps only once the saved range is in as well; before that, a page saved for a wider range
    // would be cut to the current one.
    UpdateScrollBar(false);
    RaiseStateLoaded();
}

}  // namespace veltrane::inline gui
