/*
 * Checks how ProgressReporter passes captions and positions on to its controls, using fakes that
 * record what they receive. The reporter is wired through plain fields, so each test connects just
 * the controls it needs, and the text test also replaces the clock.
 */
#include "core/progress_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veltrane;

namespace {

// Now takes no argument, so a test passes the wanted time through this global.
int64_t g_now = 0;
int64_t Now() { return g_now; }

struct TextControl : YProgressTextControl {
    std::vector<std::string> events;
    void SetCaption(const YString& text) override { events.push_back("caption " + std::to_string(text.Length())); }
    void Repaint() override { events.push_back("repaint"); }
};

struct WindowControl : YProgressWindowControl {
    std::vector<double> ranges;
    // Overwrites the last values instead of adding to them, so a test sees the latest call only.
    void SetRange(int32_t, double minimum, double maximum, double position, const YString&, bool) override {
        ranges = {minimum, maximum, position};
    }
    void SetRowText(int32_t, const YString&, bool) override {}
    void AddProgress(int32_t, double, bool) override {}
    void SetProgress(double, int32_t, int32_t) override {}
};

struct BarControl : YProgressBarControl {
    std::vector<double> values;
    void SetRangeAndValue(double minimum, double maximum, double value, bool) override {
        values = {minimum, maximum, value};
    }
    void Increment(double, bool) override {}
    void SetValue(double, bool) override {}
};

TEST(ProgressReporterTest, TheTextRepaintsAtMostEvery100MsUnlessForced) {
    TextControl text;
    ProgressReporter reporter;
    reporter.text = &text;
    reporter.tick = Now;
    // The period runs from the last repaint, not from the last call. After the forced one at 1060,
    // 1159 is 99 ms away and waits, while 1160 is 100 ms away and repaints. Then 900 is 260 ms
    // from 1160 and repaints, but 850 is only 50 ms from 900.
    struct Step {
        int64_t now;
        bool force;
        bool repaints;
    } steps[] = {
        {1000, false, true},                                            // far from the start value 0
        {1050, false, false},                                           // 50 ms later: the caption changes, no repaint
        {1060, true, true},                                             // forced: repaints and restarts the period
        {1159, false, false}, {1160, false, true}, {900, false, true},  // a clock that went back counts by its distance
        {850, false, false},
    };
    for (const Step& step : steps) {
        // Only the record is cleared; the reporter is kept, because each step depends on when an
        // earlier one repainted.
        text.events.clear();
        g_now = step.now;
        reporter.SetText(YString("abc"), step.force);
        const std::vector<std::string> expected = step.repaints ? std::vector<std::string>{"caption 3", "repaint"}
                                                                : std::vector<std::string>{"caption 3"};
        EXPECT_EQ(text.events, expected) << step.now;
    }
}

TEST(ProgressReporterTest, PositionsReachTheWindowAndTheBarWithoutAText) {
    WindowControl window;
    BarControl bar;
    ProgressReporter reporter;
    reporter.window = &window;
    reporter.bar = &bar;
    // The text and tick fields keep their defaults here, so the call has to work without a text
    // control.
    reporter.SetProgress(YString("step"), 0, 200, 50, false);
    EXPECT_EQ(window.ranges, (std::vector<double>{0, 200, 50}));
    EXPECT_EQ(bar.values, (std::vector<double>{0, 200, 50}));
}

}  // namespace
