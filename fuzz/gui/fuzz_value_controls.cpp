// Random input (presses, moves, wheel turns, keys, releases, focus loss, time) into a headless
// window holding one of each value control: switcher, repeater button, tracker, interval tracker,
// vertical tracker, knob, rotator, value button, scroll bar and zoomer, over ranges taken from the
// input (empty and reversed ones too). The pointer's buttons are pressed and released as a real
// pointer does (never pressed twice without a release between). No crash; every value stays
// inside its range after every event; once every button is released no control holds the capture.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz/gui/headless_gui.h"
#include "fuzz/gui/input_limit.h"
#include "core/events/event_queue.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/style/plain_style.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/values/knob.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/widgets/containers/switcher.h"
#include "gui/widgets/values/tracker.h"
#include "gui/widgets/values/value_button.h"
#include "gui/widgets/values/zoomer.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::HeadlessServer;
using veltrane::platform::display::ServerEvent;

/// The geometry a painting style would answer, fixed: arrows of 6 pixels, thumbs of at least 4,
/// the tracker's track across its width and its value text in its middle third.
class FixedGeometry : public YPlainStyle {
public:
    bool HandleScrollBarMouse(YControl& control, InputEvent& event) override {
        auto* bar = dynamic_cast<YScrollBar*>(&control);
        if (bar == nullptr) return false;
        bar->LayoutThumb(6, 4);
        bar->HandleMouse(6, event);
        return true;
    }
    int32_t HitTestScrollBar(YControl& control, YPixelPoint point) override {
        auto* bar = dynamic_cast<YScrollBar*>(&control);
        return bar != nullptr ? bar->GetCursor(6, point) : 0;
    }
    double TrackerPositionToValue(YControl& control, int32_t pixel) override {
        return static_cast<double>(pixel) / std::max(control.Width() - 1, 1);
    }
    YPixelRect GetTrackerRect(YControl& control) override {
        return {control.Width() / 3, 0, 2 * control.Width() / 3, control.Height() - 1};
    }
    YPixelRect GetVTrackerRect(YControl& control) override { return {0, 0, control.Width() - 1, 9}; }
    YPixelPoint GetContentInsets(const YControl&) override { return {24, 24}; }
};

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Next() { return at < size ? data[at++] : 0; }
    bool More(size_t n) const { return at + n <= size; }
};

constexpr int32_t kKeys[] = {VKey::kLeft,  VKey::kRight,  VKey::kUp,       VKey::kDown,   VKey::kHome,
                             VKey::kEnd,   VKey::kPageUp, VKey::kPageDown, VKey::kEscape, VKey::kBackspace,
                             VKey::kEnter, VKey::kTab,    VKey::kA};

bool Within(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

template <typename T>
void CheckValue(const YValueNumber<T>& value) {
    if (!Within(static_cast<double>(value.Get()), static_cast<double>(value.min), static_cast<double>(value.max))) {
        std::abort();
    }
}

void CheckScrollBar(const YScrollBar& bar) {
    // Positions the clamp can give: the minimum up to the last page's start (which lies below
    // the minimum when the range is shorter than a page).
    const int64_t last = static_cast<int64_t>(bar.maximum) - bar.page + 1;
    if (!Within(bar.position, bar.minimum, static_cast<double>(last))) std::abort();
}

void CheckZoomer(const YZoomer& zoomer) {
    const double position = zoomer.Position();
    const double page = zoomer.PageSize();
    if (!std::isfinite(position) || !std::isfinite(page)) std::abort();
    if (page < zoomer.minimalPage) std::abort();
    const double top = std::max(zoomer.minimum, zoomer.maximum - page);
    if (position < zoomer.minimum || position > top + 1e-9 * std::max(1.0, std::fabs(top))) std::abort();
    CheckScrollBar(*zoomer.ScrollBar());
}

// The window the controls sit in, built once. Its controls go at each input's end (and with them
// its focus, capture and hover); the input presses nothing that moves or sizes the window itself.
using Stage = KeptStage<FixedGeometry>;

}  // namespace

// Six bytes an event: a few hundred events reach what thousands do.
VELTRANE_FUZZ_MAX_LEN(1024)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 6000) return 0;
    static Stage& stage = []() -> Stage& {
        InstallCaptionOnce();
        return *new Stage(320, 200);
    }();
    HeadlessGui& gui = stage.gui;
    YPlainControl* window = stage.window;
    KeptWindow::Input clearing(*stage.kept);  // this input's controls go at its end
    YCriticalSection& guiLock = gui.guiLock;
    HeadlessServer& headless = gui.headless;
    YWindowSystem& system = gui.system;
    Bytes in{data, size};
    {
        ScopedLock hold(guiLock);
        // Ranges from the input: equal and reversed bounds included.
        const int32_t lo = static_cast<int8_t>(in.Next());
        const int32_t hi = static_cast<int8_t>(in.Next());
        const int32_t barMin = static_cast<int8_t>(in.Next());
        const int32_t barMax = static_cast<int8_t>(in.Next());
        const int32_t barPos = static_cast<int8_t>(in.Next());
        const int32_t barPage = static_cast<int8_t>(in.Next());
        const double zoomMin = static_cast<int8_t>(in.Next()) / 8.0;
        const double zoomMax = static_cast<int8_t>(in.Next()) / 8.0;
        const double zoomPage = in.Next() / 16.0;
        const double minimalPage = in.Next() / 64.0;

        auto* switcherValue = new YValueInt32(lo, hi, lo);
        auto* trackerValue = new YValueDouble(lo, hi, lo);
        auto* intervalLow = new YValueDouble(lo, hi, lo);
        auto* intervalHigh = new YValueDouble(lo, hi, hi);
        auto* verticalValue = new YValueDouble(lo, hi, lo);
        auto* knobValue = new YValueInt32(lo, hi, lo);
        auto* rotatorValue = new YValueDouble(lo, hi, hi);
        auto* buttonValue = new YValueInt32(lo, hi, hi);
        YControl* controls[] = {
            new YSwitcher(window, "switcher", switcherValue, true),
            new YRepeaterButton(window, "repeater", YCaptionRef()),
            new YTracker(window, "tracker", trackerValue, true),
            new YTracker(window, "interval", intervalLow, true, intervalHigh, true),
            new YVerticalTracker(window, "vtracker", verticalValue, true),
            new YKnob(window, "knob", knobValue, true),
            new YKnob(window, "rotator", rotatorValue, true),
            new YValueButton(window, "value", buttonValue, true),
            new YScrollBar(window, "scrollbar", 1, 0, 100, 0, 10),
            new YZoomer(window, "zoomer", 1, 0, 1,
                        YZoomer::kZoomInButton | YZoomer::kZoomOutButton | YZoomer::kZoomDefaultButton |
                            YZoomer::kLockButton,
                        0.1),
        };
        controls[6]->SetContentType(YKnob::kRotatorContent);
        auto* bar = static_cast<YScrollBar*>(controls[8]);
        auto* zoomer = static_cast<YZoomer*>(controls[9]);
        bar->SetRange(barMin, barMax, barPos, barPage, false);
        zoomer->minimalPage = minimalPage;
        zoomer->SetRange(zoomMin, zoomMax, zoomMin, zoomPage, false);
        constexpr int32_t kCount = static_cast<int32_t>(std::size(controls));
        for (int32_t i = 0; i < kCount; ++i) {
            const bool vertical = i == 4;
            controls[i]->SetPosition((i % 3) * 100 + 10, (i / 3) * 45 + 10);
            controls[i]->SetSize(vertical ? 24 : 90, vertical ? 40 : 24);
        }
        // The zoomer's scroll bar and buttons take their places inside it.
        zoomer->Arrange();

        const auto check = [&] {
            CheckValue(*switcherValue);
            CheckValue(*trackerValue);
            CheckValue(*intervalLow);
            CheckValue(*intervalHigh);
            CheckValue(*verticalValue);
            CheckValue(*knobValue);
            CheckValue(*rotatorValue);
            CheckValue(*buttonValue);
            CheckScrollBar(*bar);
            CheckZoomer(*zoomer);
        };
        const auto pump = [&] {
            while (system.PumpMessages() > 0) {
            }
            GlobalEventQueue().ExecutePending();
        };
        const auto send = [&](ServerEvent e) {
            e.window = window->Native()->handle;
            headless.Inject(std::move(e));
            pump();
        };

        bool held[3] = {false, false, false};
        while (in.More(6)) {
            const uint8_t op = in.Next();
            YControl* target = controls[in.Next() % kCount];
            const int8_t dx = static_cast<int8_t>(in.Next());
            const int8_t dy = static_cast<int8_t>(in.Next());
            const uint8_t key = in.Next();
            const uint8_t modifiers = in.Next() & 0x77;
            const YPixelPoint at = target->WindowPosition();
            ServerEvent e;
            e.x = at.x + target->Width() / 2 + dx;
            e.y = at.y + target->Height() / 2 + dy / 4;
            e.modifiers = modifiers;
            e.key = kKeys[key % std::size(kKeys)];
            switch (op % 12) {
                case 0:
                case 1:
                case 2:
                case 3:
                case 4:
                case 5: e.kind = op % 12; break;  // presses, releases
                case 6:
                case 7: e.kind = InputEvent::kMove; break;
                case 8: e.kind = InputEvent::kWheel, e.wheel = static_cast<int8_t>(key) * 8; break;
                case 9: e.kind = key & 1 ? InputEvent::kKeyUp : InputEvent::kKeyDown; break;
                case 10: e.kind = key & 1 ? InputEvent::kLeave : InputEvent::kFocusLost; break;
                default:
                    headless.AdvanceClock(key * 4);  // the repeater's timer
                    pump();
                    check();
                    continue;
            }
            if (e.kind == InputEvent::kKeyDown || e.kind == InputEvent::kKeyUp) target->SetFocus();
            // As a pointer does: a held button is released before it is pressed again (leaving the
            // window releases nothing).
            if (e.kind <= InputEvent::kMiddleDown) {
                if (held[e.kind]) {
                    ServerEvent release = e;
                    release.kind = e.kind + InputEvent::kLeftUp;
                    send(release);
                    check();
                }
                held[e.kind] = true;
            } else if (e.kind >= InputEvent::kLeftUp && e.kind <= InputEvent::kMiddleUp) {
                held[e.kind - InputEvent::kLeftUp] = false;
            }
            send(e);
            check();
        }
        for (int32_t kind : {InputEvent::kLeftUp, InputEvent::kRightUp, InputEvent::kMiddleUp}) {
            ServerEvent release;
            release.kind = kind;
            send(release);
        }
        check();
        if (window->CaptureControl() != nullptr) std::abort();
    }
    return 0;
}
