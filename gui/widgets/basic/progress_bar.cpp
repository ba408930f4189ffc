/*
 * Holds a range and a value in atomics, derives a ratio and a rounded percentage from them, and
 * paints that percentage as text. The value setters store first and then ask ThrottledRepaint,
 * which lets a request through or drops it. A dropped request is not queued: the stored value
 * appears with the next paint, whatever causes it. The tick source is shared by all bars.
 */
#include "gui/widgets/basic/progress_bar.h"

#include <cmath>

#include "graphics/drawer/drawer.h"
#include "graphics/font/font.h"
#include "gui/control/style_services.h"
#include "gui/window/window_system.h"
#include "xml/dom/widget_xml.h"
#include "platform/clock.h"

namespace veltrane::inline gui {

namespace {

// The cast keeps the low 32 bits, so the tick wraps to 0 about every 49.7 days; ThrottledRepaint
// copes with that.
uint32_t SystemTick() { return static_cast<uint32_t>(veltrane::platform::MonotonicMilliseconds()); }

std::atomic<YProgressBar::TickSource> g_tickSource{&SystemTick};

// An absolute tolerance, not one relative to the range. It decides both whether a value has
// changed and whether a range is empty.
constexpr double kEpsilon = 1e-10;
constexpr int32_t kUnitAlphaProgressBar = 46;  // the style metric "UnitAlphaProgressBar"

}  // namespace

// Null is replaced here because the users of g_tickSource call the loaded pointer without a check.
void YProgressBar::SetTickSource(TickSource source) { g_tickSource.store(source != nullptr ? source : &SystemTick); }

YProgressBar::YProgressBar(YControl* parent, const YString& name, double minimum, double maximum)
    : YControl(parent, name), minimum_(minimum), maximum_(maximum), value_(minimum), lastRepaint_(g_tickSource.load()()) {
    SetContentType(kProgressBar);
    layoutRatioY = 0;
    tabStop = false;
    passCursorToParent = true;
}

// Stores the attributes directly, without going through the throttle or asking for a repaint.
void YProgressBar::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    if (YVariant* v = widgetxml::Find(element, "min")) minimum_ = v->ToDouble();
    if (YVariant* v = widgetxml::Find(element, "max")) maximum_ = v->ToDouble();
    if (YVariant* v = widgetxml::Find(element, "value")) value_ = v->ToDouble();
}

void YProgressBar::ThrottledRepaint(bool force) {
    int32_t expected = 0;
    // A second caller leaves at once instead of waiting. This also stops recursion: if a handler
    // run by PumpMessages below sets this bar's value, the value is stored but no nested repaint
    // starts.
    if (!busy_.compare_exchange_strong(expected, 1)) return;
    // The destructor clears the flag on every way out, including an exception; a flag left at 1
    // would block all later repaints of this bar.
    struct Release {
        std::atomic<int32_t>& busy;
        ~Release() { busy.store(0); }
    } release{busy_};
    const uint32_t now = g_tickSource.load()();
    // Widened to 64 bits so that a wrapped tick gives a large magnitude instead of a small one:
    // last 4294967290 and now 5 give -4294967285, which passes the 99 ms test and repaints.
    const int64_t since = static_cast<int64_t>(now) - static_cast<int64_t>(lastRepaint_.load());
    if (!force && std::llabs(since) <= 99) return;
    lastRepaint_ = now;
    ++repaints_;
    Invalidate();
    // On the window's own thread the repaint is handled at once, even while the caller keeps
    // its thread busy; other threads leave it to the window's loop.
    YControl* window = TopWindow();
    NativeWindowRecord* record = window != nullptr ? window->Native() : nullptr;
    if (record != nullptr && record->owner == std::this_thread::get_id() && window->WindowSystem() != nullptr) {
        window->FlushInvalidation();
        window->WindowSystem()->PumpMessages();
    }
}

void YProgressBar::SetValue(double value, bool force) {
    if (std::fabs(value - value_.load()) < kEpsilon) return;
    value_ = value;
    ThrottledRepaint(force);
}

double YProgressBar::Increment(double delta, bool force) {
    const double old = value_.load();
    const double sum = old + delta;
    if (std::fabs(sum - old) < kEpsilon) return sum;
    value_ = sum;
    ThrottledRepaint(force);
    return sum;
}

void YProgressBar::SetRangeAndValue(double minimum, double maximum, double value, bool force) {
    // The range is stored before any repaint is requested, because on the window's own thread the
    // repaint may run inside that call and read it.
    minimum_ = minimum;
    maximum_ = maximum;
    if (std::fabs(value - value_.load()) >= kEpsilon) {
        value_ = value;
        ThrottledRepaint(force);
    }
    ThrottledRepaint(force);
}

double YProgressBar::ToRatio(double x) const {
    const double lo = minimum_.load(), hi = maximum_.load();
    if (std::fabs(hi - lo) < kEpsilon) return 1;
    // With a range of 20 to 60, x = 30 gives 10 / 40 = 0.25. A descending range works too: 100 to
    // 0 with x = 25 gives 0.75.
    return (x - lo) / (hi - lo);
}

YString YProgressBar::PercentText() const {
    const double lo = minimum_.load(), hi = maximum_.load();
    const double percent = std::fabs(hi - lo) < kEpsilon ? 100 : std::round(ToRatio(value_.load()) * 100);
    YString text = YString::FromInt(static_cast<int64_t>(percent));
    text.Append("%");
    return text;
}

void YProgressBar::GetContentSize(int32_t& width, int32_t& height) {
    // Measured from a fixed text rather than the current one, so the size does not change as the
    // value advances.
    const YPixelSize size = GetFont().MeasureText(YString("100%"));
    width = size.width;
    height = size.height;
}

void YProgressBar::Paint(YDrawer& drawer) {
    // The percentage reads while the bar rests between runs too (the manager disables it then):
    // it takes style colour 1 of the enabled state.
    const uint8_t flags = drawer.GetStateFlags();
    drawer.SetStateFlags(static_cast<uint8_t>(flags | kEnabled));
    uint32_t colour = drawer.GetStdColor(1);
    drawer.SetStateFlags(flags);
    const uint32_t n = static_cast<uint32_t>(drawer.GetStdMetric(kUnitAlphaProgressBar)) & 0xFFu;
    // Replaces only the alpha byte. Adding 1 makes a full alpha neutral: alpha 255 with n = 128
    // gives 256 * 128 >> 8 = 128, and alpha 127 gives 64.
    colour = (colour & 0x00FFFFFFu) | ((((colour >> 24) + 1) * n >> 8) << 24);
    YPixelRect content = ClientRect();
    drawer.AlignedTextOut(GetFont(), content, PercentText(), 25, colour, BlendMode::AlphaBlend);
}

void YProgressBar::GetHelp(YXmlNode& node) {
    YControl::GetHelp(node);
    widgetxml::SetText(node, "controlname", YString("Progress-bar"));
    widgetxml::SetText(node, "control",
                       YString("Progress bar shows the state during a time-consuming operation. The operation is "
                               "finished when the progress percentage reaches 100%."));
}

}  // namespace veltrane::inline gui
