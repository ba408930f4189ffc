// What a person meets with the keyboard and the pointer: each window the stage takes is walked
// with Tab (every stop shows the focus in its own rectangle, and the walk follows the reading
// order: top to bottom, left to right, panel by panel), and the pointer is moved over its
// buttons, tiles, tabs and check boxes (each shows that it is under the pointer). The keys and
// the pointer go through the window server as a person's do: XTest on the private Xvfb, injected
// events on the headless server.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/text/utf8_codec.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/tab_set.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "platform/display/input_kinds.h"
#include "tests/app/screens/stage.h"
#include "tests/gui/window/xvfb_session.h"

using namespace veltrane;

namespace screens {
namespace {

namespace display = veltrane::platform::display;

// ---- input as the window server brings it ----

void InjectInput(YControl& window, int32_t kind, int32_t x, int32_t y, int32_t key = 0, uint8_t modifiers = 0) {
    display::ServerEvent event;
    event.type = display::ServerEvent::kInput;
    event.window = window.Native()->handle;
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.key = key;
    event.modifiers = modifiers;
    Headless()->Inject(std::move(event));
}

// The pointer at a point of the window (window pixels).
void PointAt(YControl& window, int32_t x, int32_t y) {
    if (windowtest::XvfbSession* xvfb = Xvfb()) {
        const YWindowSystem::ScreenRect frame = System().Server().Frame(window.Native()->handle);
        xvfb->MovePointer(frame.left + x, frame.top + y);
    } else {
        InjectInput(window, display::kMove, x, y);
    }
    Pass(40);
}

// The pointer off every control: on the window's top-left pixel, its frame.
void PointAtFrame(YControl& window) { PointAt(window, 0, 0); }

void PressTab(YControl& window) {
    if (windowtest::XvfbSession* xvfb = Xvfb()) {
        xvfb->TypeKey("Tab");
    } else {
        InjectInput(window, display::kKeyDown, 0, 0, 9);
        InjectInput(window, display::kKeyUp, 0, 0, 9);
    }
    Pass(40);
}

// Pixels of `rect` that differ between two pictures by more than a trace (16 levels in one
// channel): what an eye can tell apart.
int32_t ChangedPixels(const YBitmap& a, const YBitmap& b, const YPixelRect& rect) {
    if (a.Size().width != b.Size().width || a.Size().height != b.Size().height) return -1;
    int32_t changed = 0;
    for (int32_t y = std::max(rect.top, 0); y <= std::min(rect.bottom, a.Height() - 1); ++y)
        for (int32_t x = std::max(rect.left, 0); x <= std::min(rect.right, a.Width() - 1); ++x) {
            const uint32_t p = a.Row(y)[x], q = b.Row(y)[x];
            for (int32_t shift = 0; shift <= 16; shift += 8)
                if (std::abs(static_cast<int32_t>((p >> shift) & 255) - static_cast<int32_t>((q >> shift) & 255)) > 16) {
                    ++changed;
                    break;
                }
        }
    return changed;
}

std::string Describe(const YControl& control) {
    std::ostringstream out;
    int status = 0;
    char* type = abi::__cxa_demangle(typeid(control).name(), nullptr, nullptr, &status);
    out << (status == 0 && type != nullptr ? type : typeid(control).name()) << " \"" << ToNative(control.Name()) << "\"";
    std::free(type);
    const YString caption = control.GetCaption();
    if (!caption.IsEmpty()) out << " (" << ToNative(caption) << ")";
    return out.str();
}

YPixelRect Shown(const YControl& control) { return Visible(control, control.OwnRect()); }

// ---- what the passes found ----

struct TabStop {
    std::string what;
    YPixelRect rect;
    int32_t changed = 0;     // pixels of its rectangle that changed as it took the focus
    std::string orderFault;  // why it comes too early or too late after the stop before
};
struct HoverSpot {
    std::string what;
    YPixelRect rect;
    int32_t changed = 0;  // pixels of its rectangle that changed as the pointer came over it
};
struct Walked {
    bool ran = false;
    std::string problem;
    std::vector<TabStop> stops;
    bool closed = false;    // the walk came back to its first stop
    std::string wrapFault;  // OrderFault of the step from the last stop back to the first
    std::vector<HoverSpot> hovers;
};

std::map<std::string, Walked>& Walks() {
    static std::map<std::string, Walked> walks;
    return walks;
}

// Reading order between two controls of one parent: the one wholly above comes first; of two
// side by side (their rows overlap), the left one.
bool ReadsBefore(const YPixelRect& a, const YPixelRect& b) {
    if (a.bottom < b.top) return true;
    if (b.bottom < a.top) return false;
    return a.left < b.left;
}

// Where the walk from `from` to `to` goes against the reading order: the two branches of their
// lowest common parent must read in that order (so a walk may climb back up only into a panel
// that lies beside the one it leaves).
std::string OrderFault(const YControl& from, const YControl& to) {
    std::vector<const YControl*> up;
    for (const YControl* c = &from; c != nullptr; c = c->Parent()) up.push_back(c);
    const YControl* branchTo = &to;
    for (const YControl* c = &to; c != nullptr; c = c->Parent()) {
        auto at = std::find(up.begin(), up.end(), c->Parent());
        if (at == up.end()) continue;
        const YControl* branchFrom = at == up.begin() ? nullptr : *(at - 1);
        branchTo = c;
        if (branchFrom == nullptr || branchFrom == branchTo) return {};
        if (ReadsBefore(Shown(*branchTo), Shown(*branchFrom)))
            return Describe(*branchTo) + " reads before " + Describe(*branchFrom);
        return {};
    }
    return {};
}

// Tab from no focus (the window's own) round the window back to the first stop.
void WalkTabs(YControl& window, Walked& walked) {
    window.SetFocus();
    PointAtFrame(window);
    YBitmap before = Painted(window);
    const YControl* first = nullptr;
    const YControl* previous = nullptr;
    for (int32_t press = 0; press < 120; ++press) {
        PressTab(window);
        YControl* focus = window.FocusControl();
        YBitmap after = Painted(window);
        if (focus == nullptr || focus == &window) {
            if (press == 0) return;  // nothing in it takes the focus
            walked.problem = "Tab leaves no control with the focus";
            return;
        }
        if (focus == first) {
            walked.closed = true;
            walked.wrapFault = OrderFault(*previous, *focus);
            return;
        }
        if (first == nullptr) first = focus;
        TabStop stop;
        stop.what = Describe(*focus);
        stop.rect = Shown(*focus);
        stop.changed = ChangedPixels(before, after, stop.rect);
        if (previous != nullptr) stop.orderFault = OrderFault(*previous, *focus);
        walked.stops.push_back(stop);
        previous = focus;
        before = std::move(after);
    }
}

// The controls a person points at: buttons, hover-sensitive tiles, check boxes, and each tab of a
// tab set (a rectangle of the set).
void CollectPointed(YControl& control, std::vector<std::pair<std::string, YPixelRect>>& out) {
    for (YControl* child : control.Children()) {
        if (child->IsTopWindow() || !child->IsVisibleRecursive() || !child->IsEffectivelyEnabled() ||
            child->Width() <= 2 || child->Height() <= 2)
            continue;
        const auto* tile = dynamic_cast<YHighlightPanel*>(child);
        if (dynamic_cast<YButton*>(child) != nullptr || dynamic_cast<YCheckBox*>(child) != nullptr ||
            (tile != nullptr && tile->hoverSensitive)) {
            const YPixelRect rect = Shown(*child);
            if (rect.right - rect.left >= 2 && rect.bottom - rect.top >= 2) out.emplace_back(Describe(*child), rect);
        }
        if (auto* tabs = dynamic_cast<YTabSet*>(child)) {
            for (int32_t i = 0; i < tabs->TabCount(); ++i) {
                if (i == tabs->Selected()) continue;  // the selected tab stands out already
                const YPixelRect rect = Visible(*tabs, tabs->GetTabRect(i));
                YTabSet::TabItem* tab = tabs->Tab(i);
                const std::string text = tab != nullptr ? ToNative(ItemText::Get(tab->caption.Get())) : "";
                if (rect.right > rect.left && rect.bottom > rect.top) out.emplace_back("tab \"" + text + "\"", rect);
            }
        }
        // A collapsed control shows none of what it holds (its caption band's buttons neither:
        // they are not painted while it is collapsed).
        if (!child->IsCollapsed()) CollectPointed(*child, out);
    }
}

void PointOverEach(YControl& window, Walked& walked) {
    std::vector<std::pair<std::string, YPixelRect>> pointed;
    CollectPointed(window, pointed);
    PointAtFrame(window);
    const YBitmap away = Painted(window);
    for (const auto& [what, rect] : pointed) {
        PointAt(window, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        HoverSpot spot;
        spot.what = what;
        spot.rect = rect;
        spot.changed = ChangedPixels(away, Painted(window), rect);
        walked.hovers.push_back(spot);
        PointAtFrame(window);
    }
}

}  // namespace

YBitmap Painted(YControl& window) {
    YBitmap image;
    auto record = window.Native() != nullptr ? System().Find(window.Native()->handle) : nullptr;
    if (record != nullptr) System().GetScreenShot(*record, image);
    return image;
}

void RunWindowPasses(const std::string& name, YControl& window) {
    if (window.Native() == nullptr) return;
    MeasureStateTexts(name, window);
    Walked& walked = Walks()[name];
    walked.ran = true;
    YControl* focus = window.FocusControl();
    WalkTabs(window, walked);
    PointOverEach(window, walked);
    if (focus != nullptr) focus->SetFocus();
    Settle();
    ControlPasses(name, window);
}

namespace {

class ScreensInteraction : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { RunStage(); }

    const Walked* Get() {
        if (!RunStage().empty()) return nullptr;
        auto found = Walks().find(GetParam());
        return found == Walks().end() ? nullptr : &found->second;
    }
};

const char* const kWindows[] = {"plugins",
                                "content",
                                "settings",
                                "message-box",
                                "progress",
                                "file-selection",
                                "style-configuration",
                                "envelope-editor",
                                "signal-generator",
                                "preset-window",
                                "advanced-settings",
                                "custom-shape",
                                "harmonics-generator"};

// Each stop shows the focus inside its own rectangle, and Tab reads the window in order.
TEST_P(ScreensInteraction, TabShowsEachStopInReadingOrder) {
    if (!RunStage().empty()) GTEST_SKIP() << RunStage();
    const Walked* walked = Get();
    if (walked == nullptr) GTEST_SKIP() << "the window was not taken";
    ASSERT_TRUE(walked->problem.empty()) << walked->problem;
    if (walked->stops.empty()) return;  // nothing in it takes the focus
    EXPECT_TRUE(walked->closed) << "Tab did not come back to its first stop";
    // Round the window the order goes back once: from the last stop to the first.
    std::string backwards;
    int32_t steps = walked->wrapFault.empty() ? 0 : 1;
    for (size_t i = 0; i < walked->stops.size(); ++i) {
        const TabStop& stop = walked->stops[i];
        EXPECT_GE(stop.changed, 8) << "stop " << i + 1 << ", " << stop.what << " at " << stop.rect.left << ","
                                   << stop.rect.top << ": the focus shows no mark";
        if (!stop.orderFault.empty()) {
            ++steps;
            backwards += "\n  stop " + std::to_string(i + 1) + ", " + stop.what + ": " + stop.orderFault;
        }
    }
    EXPECT_LE(steps, 1) << "Tab goes against the reading order:" << backwards;
}

// The pointer over a button, a tile, a tab or a check box changes its look.
TEST_P(ScreensInteraction, PointerHighlightsWhatItIsOver) {
    if (!RunStage().empty()) GTEST_SKIP() << RunStage();
    const Walked* walked = Get();
    if (walked == nullptr) GTEST_SKIP() << "the window was not taken";
    for (const HoverSpot& spot : walked->hovers)
        EXPECT_GE(spot.changed, 8) << spot.what << " at " << spot.rect.left << "," << spot.rect.top
                                   << ": nothing shows the pointer over it";
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreensInteraction, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace screens
