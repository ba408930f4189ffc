// Progress updates and captions set from four threads while the GUI thread paints.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/events/event_queue.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/widgets/basic/static_texts.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace {

class WidgetThreadsTest : public widgettest::WidgetTest {};

TEST_F(WidgetThreadsTest, ProgressAndCaptionsFromFourThreadsWhileTheGuiThreadPaints) {
    YControl* window = MakeWindow(300, 100);
    auto* bar = new YProgressBar(window, "bar");
    bar->SetSize(200, 20);
    std::vector<YStaticText*> texts;
    for (int32_t i = 0; i < 4; ++i) {
        auto* text = new YStaticText(window, "text", YCaptionRef(YString("start"), 24));
        text->SetSize(60, 20);
        text->SetPosition(i * 70, 40);
        texts.push_back(text);
    }
    std::vector<std::thread> workers;
    for (int32_t t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs; the
        // rest is shared by reference and must outlive the workers.
        workers.emplace_back([&, t] {
            for (int32_t n = 0; n < 1500; ++n) {
                // Mixes the three ways of changing the bar, so that different updates can meet in
                // different threads.
                if (n % 3 == 0) bar->SetValue(n % 100, n % 50 == 0);
                else if (n % 3 == 1) bar->Increment(0.5);
                else bar->SetRangeAndValue(0, 100 + t, n % 100);
                YString line = YString::FromInt(n);
                // At equal n the threads write to different texts, but once they drift apart they
                // also meet on the same one.
                texts[(n + t) % texts.size()]->SetText(line);
            }
        });
    }
    // The workers must be finished before the checks below read the final state.
    const int32_t rounds = PaintWhileWorkersRun(window, workers);
    EXPECT_GT(bar->RepaintRequests(), 0);
    EXPECT_EQ(bar->Busy().load(), 0);
    // Which thread writes last is not fixed, so only the presence of a text can be checked.
    for (YStaticText* text : texts) EXPECT_FALSE(widgettest::CaptionText(*text->GetCaptionRef()).IsEmpty());
    EXPECT_GT(rounds, 0);
}

}  // namespace
