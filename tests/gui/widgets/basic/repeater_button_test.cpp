// The repeater button on the virtual clock: its clicks while held, release and Enter, and the
// shared hidden timer window its timer lives on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/events/event_queue.h"
#include "gui/control/gui_timer.h"
#include "gui/widgets/basic/button.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

using veltrane::platform::display::ServerEvent;

namespace {

/// Notes the virtual time of every click it is given.
class ClickTimes : public YEventReceiver {
public:
    explicit ClickTimes(controltest::HeadlessServer& server) : server_(server) {}
    void OnClick(YEventArgs32B&) { times.push_back(server_.NowMs()); }
    std::vector<int64_t> times;

private:
    controltest::HeadlessServer& server_;
};

class RepeaterTest : public widgettest::WidgetTest {
protected:
    RepeaterTest() {
        window = MakeWindow(200, 100);
        repeater = new YRepeaterButton(window, "r", YCaptionRef());
        repeater->SetPosition(10, 10);
        repeater->SetSize(30, 20);
        repeater->clickEvent.Connect(&log, &ClickTimes::OnClick);
    }
    void Handle() {
        while (system->PumpMessages() > 0) {
        }
        GlobalEventQueue().ExecutePending();
    }
    void Advance(int64_t ms) {
        headless->AdvanceClock(ms);
        Handle();
    }
    void Input(int32_t kind, int32_t key = 0) {
        ServerEvent e;
        e.kind = kind;
        e.x = 20;
        e.y = 20;
        e.key = key;
        InjectInput(window, e);
        Handle();
    }
    /// Holds on for the gaps: no click one millisecond early, one click on time.
    void ExpectClicksAfter(const std::vector<int32_t>& gaps) {
        for (int32_t gap : gaps) {
            const size_t before = log.times.size();
            Advance(gap - 1);
            ASSERT_EQ(log.times.size(), before) << "early before the gap " << gap;
            Advance(1);
            ASSERT_EQ(log.times.size(), before + 1) << "no click after the gap " << gap;
        }
    }

    YControl* window = nullptr;
    YRepeaterButton* repeater = nullptr;
    ClickTimes log{*headless};
};

}  // namespace

TEST_F(RepeaterTest, HeldClicksComeFasterDownToTheMinimum) {
    const int64_t start = headless->NowMs();
    Input(InputEvent::kLeftDown);
    ASSERT_EQ(log.times, std::vector<int64_t>{start});  // at once
    // 500, then a tenth less each time (truncated), never under 40.
    std::vector<int32_t> gaps{500};
    for (int32_t next = 450; gaps.size() < 40; next = std::max(static_cast<int32_t>(next * 0.9), 40)) gaps.push_back(next);
    ASSERT_EQ((std::vector<int32_t>(gaps.begin(), gaps.begin() + 6)),
              (std::vector<int32_t>{500, 450, 405, 364, 327, 294}));
    ASSERT_EQ(gaps.back(), 40);
    ExpectClicksAfter(gaps);
    EXPECT_EQ(repeater->currentInterval, 40);

    // Releasing stops at once; a new press starts again with the first delay.
    Input(InputEvent::kLeftUp);
    EXPECT_FALSE(repeater->Running());
    const size_t held = log.times.size();
    Advance(2000);
    EXPECT_EQ(log.times.size(), held);
    Input(InputEvent::kLeftDown);
    EXPECT_EQ(log.times.size(), held + 1);
    ExpectClicksAfter({500, 450});
    Input(InputEvent::kLeftUp);
}

TEST_F(RepeaterTest, EnterRepeatsUntilReleasedAndArrangeStops) {
    repeater->SetFocus();
    Input(InputEvent::kKeyDown, VKey::kEnter);
    EXPECT_EQ(log.times.size(), 1u);
    ExpectClicksAfter({500, 450});
    Input(InputEvent::kKeyUp, VKey::kEnter);
    Advance(1000);
    EXPECT_EQ(log.times.size(), 3u);  // the release neither clicks nor repeats

    Input(InputEvent::kLeftDown);
    repeater->Arrange();  // a new arrangement drops the press
    EXPECT_FALSE(repeater->Running());
    Advance(1000);
    EXPECT_EQ(log.times.size(), 4u);
}

TEST_F(RepeaterTest, TheSharedTimerWindowGoesWithItsLastUser) {
    const int32_t users = YTimer::SharedWindowUsersOfThisThread();
    ASSERT_GE(users, 1);
    auto* second = new YRepeaterButton(window, "second", YCaptionRef());
    EXPECT_EQ(YTimer::SharedWindowUsersOfThisThread(), users + 1);
    second->OnPress({0, 0});
    delete second;  // a running timer is killed with it
    EXPECT_EQ(YTimer::SharedWindowUsersOfThisThread(), users);
    Advance(1000);  // and never ticks again

    const size_t windows = headless->Windows().size();
    delete repeater;
    repeater = nullptr;
    if (users == 1) {
        EXPECT_EQ(YTimer::SharedWindowOfThisThread(), 0u);
        EXPECT_EQ(headless->Windows().size(), windows - 1);
    }
    auto* again = new YRepeaterButton(window, "again", YCaptionRef());
    EXPECT_NE(YTimer::SharedWindowOfThisThread(), 0u);
    EXPECT_EQ(YTimer::SharedWindowUsersOfThisThread(), users);
    delete again;
}
