/*
 * Drives the progress window through its own methods and through the progress port, and checks the
 * bars, the statistics text, the refresh counts and cancelling. Time is virtual: the fixture
 * points the bars' tick source at the headless server and the tests move it with AdvanceClock, so
 * elapsed times and throttling come out exact. Cancelling opens a modal question, which a hook
 * answers at once with a chosen result. The last test installs the documentation generator's
 * window factory and counts the progress windows open while a page is written.
 */
#include "gui/dialogs/progress_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/base/exception.h"
#include "gui/control/documentation_generator.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/widgets/basic/static_texts.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::HeadlessServer;
using veltrane::platform::display::WindowId;

// ServerTick is handed over as a plain function and can capture nothing, so it reaches the server
// through this global. It is valid only between the fixture's constructor and destructor.
HeadlessServer* g_clockServer = nullptr;
uint32_t ServerTick() { return static_cast<uint32_t>(g_clockServer->NowMs()); }

// The window, its bars and the test all read the headless server's virtual clock.
class ProgressWindowTest : public widgettest::WidgetTest {
protected:
    // The pointer is set before ServerTick is installed, so that a tick is never asked of a null
    // server.
    ProgressWindowTest() {
        g_clockServer = headless;
        YProgressBar::SetTickSource(&ServerTick);
        headless->AdvanceClock(1000);
    }
    // The modal hook captures the fixture and must go before the fixture does. The tick source is
    // removed before the pointer is cleared, the reverse of the constructor's order.
    ~ProgressWindowTest() override {
        system->SetModalRunHook(nullptr);
        YProgressBar::SetTickSource(nullptr);
        g_clockServer = nullptr;
    }

    // The outer row runs from 0 to `maximum` and starts at 0. The caller owns the window, which is
    // already shown.
    std::unique_ptr<YProgressWindow> Make(int32_t rows, double maximum = 1.0, bool cancel = false,
                                          const YString& title = YString("Working")) {
        auto window = std::make_unique<YProgressWindow>(nullptr, YCaptionRef(YString("Step"), 24), 0.0, maximum, 0.0,
                                                        cancel, rows, title);
        window->Show();
        return window;
    }

    // Every modal run (the cancel question) ends at once with `value`; counts the runs.
    void AnswerQuestionsWith(int32_t value) {
        system->SetModalRunHook([this, value](WindowId box) {
            ++questions;
            system->EndModalLoop(box, value);
        });
    }

    static YString Text(YStaticText* control) { return widgettest::CaptionText(*control->GetCaptionRef()); }

    int32_t questions = 0;
};

// Counts the progress windows while a control writes its documentation.
struct WindowCounter : YEventReceiver {
    void Count(YEventArgs24&) {
        // An untitled progress window bears this title, so the title alone tells it from the
        // test's other windows. The sum runs over all calls of the event, not just the last.
        for (WindowId id : server->Windows()) during += server->Title(id) == "Wait please..." ? 1 : 0;
    }
    HeadlessServer* server = nullptr;
    int32_t during = 0;
};

// A call that returns normally counts as a failure, and an exception of another type is not caught
// here. Code 0 and an empty context are part of what is checked, besides the message.
void ExpectCancelled(const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Processing has been cancelled."));
        EXPECT_EQ(e.Code(), 0);
        EXPECT_TRUE(e.Context().IsEmpty());
    }
}

TEST_F(ProgressWindowTest, RowCountIsClampedAndOnlyVisibleRowsShow) {
    // Requests are clamped to 1..4: 0 and -5 give one row, 7 gives four. The bars and texts of
    // hidden rows still exist, so Bar(3) can be asked even when one row shows.
    struct Case {
        int32_t asked, shown;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {2, 2}, {4, 4}, {7, 4}};
    for (const Case& c : cases) {
        auto window = Make(c.asked);
        EXPECT_EQ(window->RowCount(), c.shown) << c.asked;
        for (int32_t row = 0; row < YProgressWindow::kMaxRows; ++row) {
            EXPECT_EQ(window->Bar(row)->IsVisible(), row < c.shown) << c.asked << " row " << row;
            EXPECT_EQ(window->Info(row)->IsVisible(), row < c.shown) << c.asked << " row " << row;
        }
    }
}

// The rows and statistics name files and folders: they keep their case where labels take the
// style's upper case.
TEST_F(ProgressWindowTest, RowsAndStatisticsKeepTheCaseOfTheirTexts) {
    auto window = Make(2);
    // The flag the style's font lookup honours.
    for (int32_t row = 0; row < YProgressWindow::kMaxRows; ++row)
        EXPECT_FALSE(window->Info(row)->styleFlags.upperCase) << row;
    EXPECT_FALSE(window->Statistics()->styleFlags.upperCase);
    EXPECT_FALSE(window->CustomStatistics()->styleFlags.upperCase);
}

TEST_F(ProgressWindowTest, TitleOrWaitPleaseWithoutCaptionBar) {
    auto titled = Make(1, 1.0, false, YString("Downloading"));
    EXPECT_EQ(headless->Title(titled->Native()->handle), "Downloading");
    EXPECT_EQ(titled->CaptionType(), 2);
    // An empty title changes two things at once: the window gets the waiting text as its title,
    // and its caption type falls from 2 to 0.
    auto untitled = Make(1, 1.0, false, YString());
    EXPECT_EQ(headless->Title(untitled->Native()->handle), "Wait please...");
    EXPECT_EQ(untitled->CaptionType(), 0);
    EXPECT_FALSE(untitled->closeOnEscape);
    EXPECT_EQ(untitled->captionButtons, YControl::kMinimizeButton);
    EXPECT_FALSE(untitled->CancelButton()->IsVisible());
}

TEST_F(ProgressWindowTest, StatisticsFromRowZeroAfterThirtySeconds) {
    auto window = Make(1, 2.0);
    headless->AdvanceClock(30000);
    // The position is 0 already, yet the call still restarts the clock. Without that the next
    // check would read one minute elapsed instead of 30 seconds.
    window->SetProgress(0.0, 0, true);  // at the minimum: the estimate restarts now
    headless->AdvanceClock(30000);
    window->Refresh(true);
    // At the minimum there is no finished share to project from, so the estimated and remaining
    // times stay blank.
    EXPECT_EQ(Text(window->Statistics()), YString("Elapsed: 0 min, 30 sec\nEstimated: \nRemaining: "));
    window->SetProgress(0.5, 0, true);  // 25 %
    // 0.5 of 2.0 is a quarter, reached in 30 s: 30 / 0.25 = 120 s in total, and 120 - 30 = 90 s
    // remain.
    EXPECT_EQ(Text(window->Statistics()),
              YString("Elapsed: 0 min, 30 sec\nEstimated: 2 min, 0 sec\nRemaining: 1 min, 30 sec"));
    window->SetCustomStatistics(YString("12 files"));
    window->Refresh(true);
    EXPECT_EQ(Text(window->CustomStatistics()), YString("12 files"));
}

// Within the first second the times come from the milliseconds: 40 % after 0.6 s leaves 0.9 s,
// shown as a second left (never none while the run is not done), and 100 % leaves none.
TEST_F(ProgressWindowTest, TheFirstSecondAlreadyEstimates) {
    auto window = Make(1);
    window->SetProgress(0.4, 0, true);
    // Progress is made but no time has passed, so there is still nothing to estimate with.
    EXPECT_EQ(Text(window->Statistics()), YString("Elapsed: 0 min, 0 sec\nEstimated: \nRemaining: "));
    headless->AdvanceClock(600);
    window->Refresh(true);
    // 600 ms / 0.4 gives 1500 ms in total, shown as 1 sec; the 900 ms that remain are raised to 1
    // sec rather than cut to 0.
    EXPECT_EQ(Text(window->Statistics()),
              YString("Elapsed: 0 min, 0 sec\nEstimated: 0 min, 1 sec\nRemaining: 0 min, 1 sec"));
    headless->AdvanceClock(1900);
    window->SetProgress(1.0, 0, true);
    // 600 + 1900 = 2500 ms have passed at 100 %, so elapsed and estimated both show 2 sec.
    EXPECT_EQ(Text(window->Statistics()),
              YString("Elapsed: 0 min, 2 sec\nEstimated: 0 min, 2 sec\nRemaining: 0 min, 0 sec"));
}

TEST_F(ProgressWindowTest, OnlyTheOuterRowRestartsTheEstimate) {
    auto window = Make(2, 3.0);
    headless->AdvanceClock(30000);
    window->SetProgress(1.0, 0, true);  // resets row 1 to its minimum
    window->SetProgress(0.0, 1, true);  // an inner row at its start: no restart
    window->SetRange(YCaptionRef(YString("Inner"), 24), 0.0, 3.0, 0.0, 1, true);
    window->AddProgress(-5.0, 1, true);  // clamped to the minimum: no restart either
    // The prefix of 22 characters ends just before the line break, so only the elapsed time is
    // compared. It still reads 30 sec after three calls that left row 1 at its minimum.
    EXPECT_EQ(Text(window->Statistics()).Substring(0, 22), YString("Elapsed: 0 min, 30 sec"));
    window->SetRange(YCaptionRef(YString("Outer"), 24), 0.0, 3.0, 0.0, 0, true);
    EXPECT_EQ(Text(window->Statistics()).Substring(0, 21), YString("Elapsed: 0 min, 0 sec"));
    headless->AdvanceClock(5000);
    window->SetProgress(2.0, 0, true);
    // Without a restart the elapsed time would read 5 sec here, from the clock step above.
    window->SetProgress(-1.0, 0, true);  // clamped to row 0's minimum: restarts
    EXPECT_EQ(Text(window->Statistics()).Substring(0, 21), YString("Elapsed: 0 min, 0 sec"));
    EXPECT_EQ(window->Position(0), 0.0);
}

TEST_F(ProgressWindowTest, InnerRowFractionAddsToOuterBar) {
    auto window = Make(2, 3.0);
    window->SetProgress(2.0, 0, true);
    window->SetProgress(1.2, 1, true);
    // The inner row is at 1.2 of 3.0, a fraction of 0.4, and a full inner row is worth one unit of
    // the outer one: 2.0 + 0.4 = 2.4.
    EXPECT_DOUBLE_EQ(window->Bar(0)->Value(), 2.4);
    EXPECT_DOUBLE_EQ(window->Bar(1)->Value(), 1.2);
    window->SetProgress(1.0, 0, true);
    EXPECT_EQ(window->Position(1), 0.0);
    // Moving the outer row put the inner one back to its minimum, so no fraction is left to add.
    // Otherwise the bar would show 1.4.
    EXPECT_DOUBLE_EQ(window->Bar(0)->Value(), 1.0);
    window->SetRowCount(1);  // a hidden inner row no longer counts
    window->SetProgress(1.5, 1, true);
    window->SetProgress(2.0, 0, true);
    EXPECT_DOUBLE_EQ(window->Bar(0)->Value(), 2.0);
    window->AddProgress(5.0, 0, true);  // clamped to the maximum
    EXPECT_EQ(window->Position(0), 3.0);
}

TEST_F(ProgressWindowTest, SameValueTwiceRepaintsNothing) {
    auto window = Make(1);
    window->SetProgress(0.5, 0, true);
    // The counters are taken after the first real change, so any later growth comes from the
    // repeated values. Those calls pass true for force: even a forced call does nothing when the
    // value stays the same, and a difference of 1e-11 counts as the same.
    const int64_t refreshes = window->WindowRefreshes();
    const int64_t barRepaints = window->Bar(0)->RepaintRequests();
    const int32_t presents = headless->PresentCount(window->Native()->handle);
    window->SetProgress(0.5, 0, true);
    window->SetProgress(0.5 + 1e-11, 0, true);
    window->AddProgress(0.0, 0, true);
    EXPECT_EQ(window->WindowRefreshes(), refreshes);
    EXPECT_EQ(window->Bar(0)->RepaintRequests(), barRepaints);
    EXPECT_EQ(headless->PresentCount(window->Native()->handle), presents);
}

TEST_F(ProgressWindowTest, RefreshesAtMostEveryHundredMillisecondsUnlessForced) {
    auto window = Make(1, 100.0);
    // More than 100 ms go by first, so the next step is due for a refresh and `after` marks the
    // start of a fresh interval. The steps at 0 ms and 99 ms after it are then held back.
    headless->AdvanceClock(200);
    window->AddProgress(1.0, 0, false);
    const int64_t after = window->WindowRefreshes();
    window->AddProgress(1.0, 0, false);
    headless->AdvanceClock(99);
    window->AddProgress(1.0, 0, false);
    EXPECT_EQ(window->WindowRefreshes(), after);
    EXPECT_EQ(window->Position(0), 3.0);  // stored all the same
    // The forced step refreshes 99 ms into the interval. The unforced one below follows 100 ms
    // after it and refreshes as well, which brings the count to after + 2.
    window->AddProgress(1.0, 0, true);
    EXPECT_EQ(window->WindowRefreshes(), after + 1);
    headless->AdvanceClock(100);
    window->AddProgress(1.0, 0, false);
    EXPECT_EQ(window->WindowRefreshes(), after + 2);
}

TEST_F(ProgressWindowTest, ConfirmedCancelMakesEveryProgressCallThrow) {
    auto window = Make(1, 1.0, true);
    // The question's results are 4 for No and 3 for Yes; only Yes sets Cancelled().
    AnswerQuestionsWith(4);  // No: the work goes on
    window->CancelButton()->Click({});
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(window->Cancelled());
    window->SetProgress(0.1, 0, true);

    // Yes, with the click handled by the pump of the operation's own next progress call.
    AnswerQuestionsWith(3);
    YButton* cancel = window->CancelButton();
    // The events carry window coordinates, so the button's position in the window plus half its
    // size aims at its centre. They stay queued after Inject until something pumps messages.
    const YPixelPoint at = cancel->WindowPosition();
    for (int32_t kind : {InputEvent::kLeftDown, InputEvent::kLeftUp}) {
        veltrane::platform::display::ServerEvent e;
        e.kind = kind;
        e.x = at.x + cancel->Width() / 2;
        e.y = at.y + cancel->Height() / 2;
        e.window = window->Native()->handle;
        headless->Inject(e);
    }
    // The pump in this call handles the click and the answer, yet the call itself returns
    // normally. The exception starts with the next progress call.
    window->SetProgress(0.2, 0, true);
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(window->Cancelled());
    ExpectCancelled([&] { window->SetRowText(YCaptionRef(YString("Next"), 24), 0, false); });
    ExpectCancelled([&] { window->AddProgress(0.1, 0, false); });
    ExpectCancelled([&] { window->Refresh(false); });
    YProgressWindowControl& port = *window;
    // The calls above are unforced and this one is forced and goes through the port: the cancel
    // check applies in each case.
    ExpectCancelled([&] { port.SetRange(0, 0, 1, 0, YString(), true); });
    window->SetRowCount(2);  // does not check
}

TEST_F(ProgressWindowTest, ThePortDrivesTheRows) {
    auto window = Make(2, 1.0);
    // The port orders its arguments differently from the window: its AddProgress takes the row
    // first and then the amount, while its SetProgress takes the position first and then the row.
    // Both are numbers, so the compiler will not catch a swap.
    YProgressWindowControl& port = *window;
    port.SetRange(0, 0, 10, 0, YString("Extracting"), true);
    port.SetRowText(1, YString("file.dat"), true);
    port.AddProgress(0, 2.5, false);
    port.SetProgress(0.5, 1, 1);
    EXPECT_EQ(Text(window->Info(0)), YString("Extracting"));
    EXPECT_EQ(Text(window->Info(1)), YString("file.dat"));
    EXPECT_EQ(window->Bar(0)->Maximum(), 10.0);
    EXPECT_EQ(window->Position(0), 2.5);
    // Row 1 is at 0.5 of its range 0..1 and adds half a unit to row 0: 2.5 + 0.5 = 3.0.
    EXPECT_DOUBLE_EQ(window->Bar(0)->Value(), 3.0);
    // A row out of range is ignored without an exception and leaves the other rows as they were.
    port.AddProgress(7, 1.0, true);  // no such row
    EXPECT_EQ(window->Position(0), 2.5);
}

TEST_F(ProgressWindowTest, TheDocumentationGeneratorShowsItsProgressInAWindow) {
    YControl* window = MakeWindow(200, 100);
    window->SetName(YString("Manual"));
    // Taken before the page is written, so that the equal count at the end shows that the progress
    // window is gone again.
    const size_t before = headless->Windows().size();
    WindowCounter counter;
    counter.server = headless;
    auto* child = new YPlainControl(window, "child");
    child->DocumentationEvent.Connect(&counter, &WindowCounter::Count);
    InstallDocumentationProgressWindow();
    const YString path = DocumentationGenerator::WritePage(*window);
    // The factory is global and would otherwise stay installed for later tests.
    SetDocumentationProgressFactory(nullptr);
    EXPECT_FALSE(path.IsEmpty());
    EXPECT_EQ(counter.during, 1);  // the progress window was there while the page was written
    EXPECT_EQ(headless->Windows().size(), before);
}

}  // namespace
