/*
 * Checks a progress bar's percent text, ratio, repaint throttling and definition attributes. Time
 * comes from a tick source that the fixture replaces with a counter, so a test moves the clock by
 * adding milliseconds instead of waiting. Repaints are observed through RepaintRequests, while
 * Value shows what was stored even when no repaint followed.
 */
#include "gui/widgets/basic/progress_bar.h"

#include <gtest/gtest.h>

#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

uint32_t g_virtualNow = 1000;
uint32_t VirtualTick() { return g_virtualNow; }

class ProgressBarTest : public widgettest::WidgetTest {
protected:
    ProgressBarTest() {
        g_virtualNow = 1000;
        YProgressBar::SetTickSource(&VirtualTick);
    }
    // The tick source is set for the class, not for one bar, so it is taken out again after each
    // test.
    ~ProgressBarTest() override { YProgressBar::SetTickSource(nullptr); }
};

}  // namespace

TEST_F(ProgressBarTest, PercentTextAndRatio) {
    YControl* window = MakeWindow(200, 40);
    auto* bar = new YProgressBar(window, "bar");
    struct Case {
        // The percentage is (value - lo) / (hi - lo), so 50 in 0 to 200 gives 25%. Halves round
        // away from zero: 49.5 gives 50% and -0.5 gives -1%. An empty range such as 5 to 5 counts
        // as complete.
        double lo, hi, value;
        const char* text;
    } cases[] = {{0, 100, 0, "0%"}, {0, 100, 150, "150%"}, {0, 100, -0.5, "-1%"},
                 {5, 5, 0, "100%"}, {0, 100, 49.5, "50%"}, {0, 200, 50, "25%"}};
    for (const Case& c : cases) {
        bar->SetRangeAndValue(c.lo, c.hi, c.value, true);
        EXPECT_EQ(bar->PercentText(), YString(c.text)) << c.value;
    }
    bar->SetRangeAndValue(3, 3, 3, true);
    EXPECT_EQ(bar->ToRatio(17), 1.0);
    bar->SetRangeAndValue(0, 10, 3, true);
    EXPECT_DOUBLE_EQ(bar->ToRatio(15), 1.5);  // not clamped
}

TEST_F(ProgressBarTest, RepaintsAtMostEveryHundredMilliseconds) {
    YControl* window = MakeWindow(200, 40);
    auto* bar = new YProgressBar(window, "bar");
    // Moves the clock past the 100 ms limit so that the first change may repaint.
    g_virtualNow += 150;
    bar->SetValue(10);
    EXPECT_EQ(bar->RepaintRequests(), 1);
    g_virtualNow += 10;
    bar->SetValue(20);  // 10 ms later: only stored
    EXPECT_EQ(bar->RepaintRequests(), 1);
    EXPECT_EQ(bar->Value(), 20);
    bar->SetValue(20 + 1e-11, true);  // below 1e-10: nothing, even forced
    EXPECT_EQ(bar->RepaintRequests(), 1);
    EXPECT_EQ(bar->Value(), 20);
    bar->SetValue(30, true);
    EXPECT_EQ(bar->RepaintRequests(), 2);

    // The step is below the 1e-10 threshold, so the sum is returned but the stored value stays at
    // 30. Many tiny steps therefore never add up.
    EXPECT_EQ(bar->Increment(1e-11), 30 + 1e-11);  // returned, not accumulated
    EXPECT_EQ(bar->Value(), 30);
    g_virtualNow += 100;
    EXPECT_EQ(bar->Increment(5), 35);
    EXPECT_EQ(bar->RepaintRequests(), 3);

    g_virtualNow += 100;
    bar->SetRangeAndValue(0, 50, 35);  // new range alone repaints (within the throttle)
    EXPECT_EQ(bar->RepaintRequests(), 4);
    EXPECT_EQ(bar->Maximum(), 50);
}

TEST_F(ProgressBarTest, BusyFlagHeldElsewhereSkipsTheRepaint) {
    YControl* window = MakeWindow(200, 40);
    auto* bar = new YProgressBar(window, "bar");
    bar->Busy().store(1);
    // Forcing gets past the time limit but not past the busy flag. The value is stored all the
    // same, and the flag stays at 1 because the bar didn't set it.
    bar->SetValue(50, true);
    EXPECT_EQ(bar->RepaintRequests(), 0);
    EXPECT_EQ(bar->Value(), 50);
    EXPECT_EQ(bar->Busy().load(), 1);
    bar->Busy().store(0);
}

TEST_F(ProgressBarTest, DefinitionAndHelp) {
    YControl* window = MakeWindow(200, 40);
    auto* bar = new YProgressBar(window, "bar");
    YXmlNode element("progressbar");
    YVariant v;
    v.SetDouble(10);
    element.SetAttribute(YHashedName::FromLiteral("min"), v);
    v.SetDouble(20);
    element.SetAttribute(YHashedName::FromLiteral("value"), v);
    bar->ReadXml(element);
    EXPECT_EQ(bar->Minimum(), 10);
    // The element has no maximum, so the bar keeps its default of 100.
    EXPECT_EQ(bar->Maximum(), 100);
    EXPECT_EQ(bar->Value(), 20);
    EXPECT_EQ(bar->GetPlasticAxes(), 1);
    EXPECT_EQ(bar->layoutRatioY, 0);
    YXmlNode help("help");
    bar->GetHelp(help);
    YString name;
    EXPECT_EQ(help.GetAttributeText(name, YHashedName::FromLiteral("controlname"), YString()), YString("Progress-bar"));
    Repaint(window);  // paints the text through the flat style
}
