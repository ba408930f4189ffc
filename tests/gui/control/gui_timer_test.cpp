/*
 * Drives YTimer on the headless window system, where a test moves the clock itself instead of
 * waiting. Ticks reach the listeners as window messages, so each step of the clock is followed by
 * pumping. The tests follow the hidden window that the timers of a thread share, from the first
 * timer to the last, then the timing of start, restart and stop, and finally construction that
 * fails.
 */
#include "gui/control/gui_timer.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/gui/control/control_fixture.h"

using namespace veltrane;

namespace {

using controltest::GuiFixture;

class TimerTest : public ::testing::Test, public GuiFixture {
protected:
    // Pumps until a round handles nothing, so messages that a tick itself causes are dealt with
    // before the test looks.
    void Advance(int64_t ms) {
        headless->AdvanceClock(ms);
        while (system->PumpMessages() > 0) {
        }
    }
};

struct TickCounter : YEventReceiver {
    void On(YEventArgs24& args) {
        ++ticks;
        // Once a tick brings a filled record this stays false, so one check at the end covers all
        // ticks.
        zeroRecord = zeroRecord && args.queue == nullptr && args.sender == nullptr && args.value == 0;
    }
    int32_t ticks = 0;
    bool zeroRecord = true;
};

TEST_F(TimerTest, TimersShareOneHiddenWindowPerThread) {
    const size_t before = headless->Windows().size();
    auto first = std::make_unique<YTimer>();
    auto second = std::make_unique<YTimer>();
    EXPECT_EQ(headless->Windows().size(), before + 1);
    const auto shared = YTimer::SharedWindowOfThisThread();
    EXPECT_NE(shared, 0u);
    EXPECT_EQ(YTimer::SharedWindowUsersOfThisThread(), 2);

    TickCounter counter;
    second->TimerEvent.Connect(&counter, &TickCounter::On);
    first->Start(10);
    second->Start(10);
    // One user is left, so the window has to stay; it goes with the second timer.
    first.reset();  // the other keeps ticking
    Advance(10);
    EXPECT_EQ(counter.ticks, 1);
    EXPECT_EQ(headless->Windows().size(), before + 1);
    second.reset();
    EXPECT_EQ(headless->Windows().size(), before);
    EXPECT_EQ(YTimer::SharedWindowOfThisThread(), 0u);

    YTimer third;  // a new window
    EXPECT_EQ(headless->Windows().size(), before + 1);
    EXPECT_NE(YTimer::SharedWindowOfThisThread(), 0u);
}

TEST_F(TimerTest, RestartLeavesOneTimerAndTicksRaiseTheEventOnceWithAZeroRecord) {
    YTimer timer;
    TickCounter counter;
    timer.TimerEvent.Connect(&counter, &TickCounter::On);
    timer.Start(25);
    Advance(20);
    // The new period begins at 20 ms, so at 100 ms on the clock only 80 have passed and the first
    // tick comes at 120.
    timer.Start(100);  // the 25 ms timer is gone; the phase restarts
    Advance(80);
    EXPECT_EQ(counter.ticks, 0);
    Advance(20);
    EXPECT_EQ(counter.ticks, 1);
    Advance(100);
    EXPECT_EQ(counter.ticks, 2);
    EXPECT_TRUE(counter.zeroRecord);
    timer.Stop();
    timer.Stop();  // stopping a stopped timer is fine
    EXPECT_FALSE(timer.Running());
    Advance(500);
    EXPECT_EQ(counter.ticks, 2);
}

TEST_F(TimerTest, WithoutAWindowSystemTheTimerIsNotBuilt) {
    YWindowSystem* saved = GuiContext().windowSystem;
    GuiContext().windowSystem = nullptr;
    EXPECT_THROW(YTimer timer, YException);
    GuiContext().windowSystem = saved;
    // Now the window system is there but refuses one window. The shared handle must stay 0, so
    // that no half-built window is left behind for later timers.
    headless->FailNextCreations(1);
    try {
        YTimer timer;
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Could not create temporary background window."));
    }
    EXPECT_EQ(YTimer::SharedWindowOfThisThread(), 0u);
}

}  // namespace
