/*
 * Shows the progress of an operation that keeps its own thread busy. A report first throws if the
 * user has cancelled, then stores its text or position; UpdateBars folds the rows into each other
 * from the bottom up, and UpdateStatistics derives the times from row 0. Refresh then paints and
 * pumps messages at a throttled pace, which is how Cancel clicks and timer ticks get in. A report
 * can therefore run other handlers before it returns, and a confirmed cancel surfaces as an
 * exception from a later report.
 */
#include "gui/dialogs/progress_window.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <thread>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/time/date_time.h"
#include "gui/control/documentation_generator.h"
#include "gui/control/gui_context.h"
#include "gui/definitions/layouts.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/window/window_system.h"
#include "platform/clock.h"

namespace veltrane::inline gui {

namespace {

constexpr double kProgressEpsilon = 1e-10;
constexpr int64_t kThrottleMs = 100;
constexpr int32_t kStatisticsPeriodMs = 1000;
constexpr int32_t kCancelIcon = 46;          // stdicon "cancel"
constexpr uint8_t kProgressSingleLine = 24;  // text-layout flags of one-line captions
constexpr uint8_t kMultiLine = 8;

bool Near(double a, double b) { return std::fabs(a - b) < kProgressEpsilon; }

bool ValidRow(int32_t row) { return row >= 0 && row < YProgressWindow::kMaxRows; }

/// The Cancel button raises its click on the window's own thread at once, so the question runs
/// inside the operation's next pump instead of waiting for the GUI thread's frame tick.
class ProgressCancelButton : public YButton {
public:
    ProgressCancelButton(YProgressWindow& window, const YCaptionRef& caption)
        : YButton(&window, "cancel", caption), window_(window) {}
    void Click(YPixelPoint) override { window_.OnCancel(); }

private:
    YProgressWindow& window_;
};

class DocumentationProgress : public DocumentationProgressFactory {
public:
    std::unique_ptr<YProgressWindowControl> Open(YControl* parent, double maximum) override {
        auto window = std::make_unique<YProgressWindow>(parent, YCaptionRef(YString(), kProgressSingleLine), 0.0, maximum,
                                                        0.0, false, 1, YString());
        window->Show();
        return window;
    }
};

}  // namespace

void InstallDocumentationProgressWindow() {
    // Static because the factory is registered by address and must outlive this call; a repeated
    // call registers the same object again.
    static DocumentationProgress factory;
    SetDocumentationProgressFactory(&factory);
}

YProgressWindow::YProgressWindow(YControl* parent, const YCaptionRef& caption, double minimum, double maximum,
                                 double position, bool cancelButton, int32_t rowCount, const YString& title)
    : YPlainControl(GuiContext().rootContainer, YString()) {
    CreateWindow(parent, title.IsEmpty() ? YString("Wait please...") : title, 0, 0, 0, 0);
    closeOnEscape = false;
    plasticX = false;
    plasticY = false;
    autoSaveState = false;
    autoMinimalWidth = true;
    autoMinimalHeight = true;
    captionButtons = kMinimizeButton;
    SetCaptionType(title.IsEmpty() ? 0 : 2);  // "none" / "normal"

    AppendLayout<YOccupyBorderLayout>(*this, 8, 8, 8, 8);

    // Created even when no Cancel button is wanted and then only hidden, so CancelButton() is not
    // null on a finished window.
    cancelButton_ = new ProgressCancelButton(*this, YCaptionRef::FromTextAndStdIcon(YString("Cancel"), kCancelIcon, 1));
    cancelButton_->minClientSizeY = std::max(cancelButton_->minClientSizeY, 24);
    cancelButton_->SetVisible(cancelButton);
    AppendLayout<YSideLayout>(*this, YSideLayout::kBottom).AddControl(*cancelButton_);

    statisticsContainer_ = new YContainer(this, "StatisticsContainer");
    statisticsContainer_->SetContentType(kEmpty);
    AppendLayout<YSideLayout>(*this, YSideLayout::kBottom).AddControl(*statisticsContainer_);
    auto* image = new YStaticText(statisticsContainer_, "image", MakeIconCaption(kBitmapNotice));
    AppendLayout<YSideLayout>(*statisticsContainer_, YSideLayout::kLeft).AddControl(*image);
    statistics_ = new YStaticText(statisticsContainer_, "Statistics", YCaptionRef(YString(), kMultiLine), true);
    statistics_->minClientSizeX = 250;
    customStatisticsText_ = new YStaticText(statisticsContainer_, "CustomStatistics", YCaptionRef(YString(), kMultiLine),
                                            true);
    YStackLayout& line = AppendLayout<YStackLayout>(*statisticsContainer_, YStackLayout::kHorizontal);
    line.AddControl(*statistics_);
    line.AddControl(*customStatisticsText_);
    // What the rows and statistics say names files and folders: their case stays.
    statistics_->styleFlags.upperCase = customStatisticsText_->styleFlags.upperCase = false;

    YStackLayout& rows = AppendLayout<YStackLayout>(*this, YStackLayout::kVertical);
    // Set ahead of the loop, which reads positions_ to give each bar its first value; the other
    // rows keep their initial 0.
    positions_[0] = position;
    for (int32_t i = 0; i < kMaxRows; ++i) {
        const size_t r = static_cast<size_t>(i);
        auto* info = new YStaticText(this, "info", i == 0 ? caption : YCaptionRef(YString(), kProgressSingleLine), true);
        info->layoutRatioX = 100;
        info->layoutRatioY = 100;
        info->layoutBorderX = 10;
        info->layoutBorderY = 10;
        info->minClientSizeY = 40;
        info->styleFlags.upperCase = false;
        rows.AddControl(*info);
        auto* bar = new YProgressBar(this, "progress", minimum, maximum);
        bar->SetValue(positions_[r], true);
        bar->layoutBorderX = 3;
        bar->layoutBorderY = 3;
        rows.AddControl(*bar);
        // Stored only now, after SetValue: messages handled during that call can reach
        // UpdateStatistics, which takes a null bars_[0] as "still being built".
        infos_[r] = info;
        bars_[r] = bar;
    }
    timer_.TimerEvent.Connect(this, &YProgressWindow::OnStatisticsTick);
    // Has to follow the loop, since it dereferences the info and bar of rows 1 to 3.
    SetRowCount(rowCount);
    // Last, so that the time spent building the window does not count as elapsed.
    RestartEstimate();
}

YProgressWindow::~YProgressWindow() { timer_.Stop(); }

// Asks the window's own system first, then the context's, and reads the platform clock only when
// neither exists. The throttles and the estimate subtract these readings from one another, so they
// should all be taken through here.
int64_t YProgressWindow::NowMs() const {
    YWindowSystem* system = WindowSystem() != nullptr ? WindowSystem() : GuiContext().windowSystem;
    return system != nullptr ? system->Server().NowMs() : veltrane::platform::MonotonicMilliseconds();
}

void YProgressWindow::Show() {
    ShowModalAsync();
    UpdateWindow();
}

void YProgressWindow::SetRowCount(int32_t count) {
    rowCount_ = std::clamp(count, 1, kMaxRows);
    for (int32_t k = 1; k < kMaxRows; ++k) {
        const bool shown = k < rowCount_;
        infos_[static_cast<size_t>(k)]->SetVisible(shown);
        bars_[static_cast<size_t>(k)]->SetVisible(shown);
    }
    RequestRelayout();
}

void YProgressWindow::CheckCancelled() const {
    // Relaxed order is enough because the flag stands alone: no other data is handed over with it.
    if (cancelled_.load(std::memory_order_relaxed)) {
        throw YException(YString(), YString("Processing has been cancelled."), 0);
    }
}

// Moves only the stored positions; the bars follow at the next UpdateBars, so callers go on to
// Refresh. Without the reset a finished inner row would still add its full fraction: an outer row
// stepping from 3 to 4 would show 5.
void YProgressWindow::ResetDeeperRows(int32_t row) {
    for (int32_t k = row + 1; k < rowCount_; ++k) {
        positions_[static_cast<size_t>(k)] = bars_[static_cast<size_t>(k)]->Minimum();
    }
}

void YProgressWindow::SetProgress(double value, int32_t row, bool force) {
    CheckCancelled();
    if (!ValidRow(row)) return;
    const YProgressBar& bar = *bars_[static_cast<size_t>(row)];
    // std::clamp requires its lower bound not to exceed the upper one, so a range with maximum
    // below minimum is treated as the single value minimum.
    value = std::clamp(value, bar.Minimum(), std::max(bar.Minimum(), bar.Maximum()));
    // Inner rows go back to their start at every outer step: only the outer row restarts the estimate.
    if (row == 0 && Near(value, bar.Minimum())) RestartEstimate();
    double& position = positions_[static_cast<size_t>(row)];
    // Tested after the estimate restart above: reporting row 0 at its minimum again restarts the
    // clock even though nothing is repainted, not even with force.
    if (Near(position, value)) return;
    position = value;
    ResetDeeperRows(row);
    Refresh(force);
}

void YProgressWindow::AddProgress(double delta, int32_t row, bool force) {
    CheckCancelled();
    if (!ValidRow(row)) return;
    // Adds to the stored position, not to the bar's value, which may include the fraction of the
    // row below. Row 0 stored at 3 and shown as 3.25 goes to 4 for a delta of 1, not to 4.25.
    SetProgress(positions_[static_cast<size_t>(row)] + delta, row, force);
}

void YProgressWindow::SetRowText(const YCaptionRef& caption, int32_t row, bool force) {
    CheckCancelled();
    if (!ValidRow(row)) return;
    YStaticText& info = *infos_[static_cast<size_t>(row)];
    // The caption is stored before the throttle decides, so a text that arrives too soon is not
    // lost, only not repainted by this call.
    info.SetSharedCaption(caption);
    const int64_t now = NowMs();
    // One timestamp serves all rows: after a text repaint at 1000 ms, an unforced text for any row
    // at 1050 ms returns here.
    if (!force && std::llabs(now - lastTextRepaint_) < kThrottleMs) return;
    lastTextRepaint_ = now;
    info.Invalidate();
    PumpOwnMessages(false);
}

void YProgressWindow::SetRange(const YCaptionRef& caption, double minimum, double maximum, double value, int32_t row,
                               bool force) {
    CheckCancelled();
    if (!ValidRow(row)) return;
    if (row == 0 && Near(value, minimum)) RestartEstimate();
    // Not forced even when the caller forces, because the Refresh at the end passes force on and
    // paints the whole window.
    SetRowText(caption, row, false);
    value = std::clamp(value, minimum, std::max(minimum, maximum));
    YProgressBar& bar = *bars_[static_cast<size_t>(row)];
    double& position = positions_[static_cast<size_t>(row)];
    // Unlike SetProgress, an unchanged row still goes on to Refresh, since its text may be new.
    if (!Near(position, value) || !Near(bar.Minimum(), minimum) || !Near(bar.Maximum(), maximum)) {
        position = value;
        bar.SetRangeAndValue(minimum, maximum, value, false);
        ResetDeeperRows(row);
    }
    Refresh(force);
}

void YProgressWindow::UpdateBars(bool force) {
    double fraction = 0;
    // Runs from the deepest visible row up, as each row needs the fraction of the one below. With
    // row 1 at 50 of 0..200 the fraction is 0.25, so row 0 at position 3 shows 3.25. The sum goes
    // to the bar only; positions_ keeps the 3.
    for (int32_t i = rowCount_ - 1; i >= 0; --i) {
        YProgressBar& bar = *bars_[static_cast<size_t>(i)];
        const double value = positions_[static_cast<size_t>(i)] + fraction;
        bar.SetValue(value, force);
        fraction = bar.ToRatio(value);
    }
    UpdateStatistics();
}

void YProgressWindow::Refresh(bool force) {
    CheckCancelled();
    UpdateBars(force);
    const int64_t now = NowMs();
    // The bars and statistics are already up to date here; the throttle holds back only the
    // window's paint and the pump.
    if (!force && std::llabs(now - lastRefresh_) < kThrottleMs) return;
    lastRefresh_ = now;
    ++windowRefreshes_;
    // Handlers run inside this call, among them the cancel question. A cancel confirmed here is
    // noticed at the next CheckCancelled, not by this Refresh.
    PumpOwnMessages(true);
}

void YProgressWindow::PumpOwnMessages(bool paint) {
    NativeWindowRecord* record = Native();
    YWindowSystem* system = WindowSystem();
    // Does nothing without a native window or window system, or on a thread other than the
    // window's owner, whose messages this thread must not handle.
    if (record == nullptr || system == nullptr || record->owner != std::this_thread::get_id()) return;
    if (paint) UpdateWindow();
    else FlushInvalidation();
    system->PumpMessages();
}

void YProgressWindow::UpdateStatistics() {
    // A first bar's value pumps the window's messages while the window is still being built
    // (an arrangement may come in then): nothing to show before that bar is in place.
    if (bars_[0] == nullptr || statistics_ == nullptr) return;
    const YProgressBar& bar = *bars_[0];
    // Uses the bar's value, so progress in the inner rows counts too. The clamp keeps 1 - done
    // from going negative in the estimate.
    const double done = std::clamp(bar.ToRatio(bar.Value()), 0.0, 1.0);
    // From the milliseconds: in whole seconds, the first second of a run at 40 % estimated 0 / 0.4
    // = 0 seconds in all and none remaining. What remains is rounded up, so a run that is not done
    // never shows none left; the estimate is the elapsed seconds and what remains. Before any
    // time has passed nothing is known of the speed.
    const int64_t elapsedMs = std::max<int64_t>(0, NowMs() - estimateStart_);
    const int64_t elapsed = elapsedMs / 1000;
    int64_t estimated = -1;
    if (done > 1e-8 && elapsedMs > 0) {
        // At 2500 ms and 25 % done, 2500 * 0.75 / 0.25 leaves 7500 ms, rounded up to 8 s; with 2 s
        // elapsed the estimate is 10 s. The 1e15 cap keeps the cast to int64_t in range when done
        // is tiny, and the 1e-9 stops rounding noise from turning an exact 8 into 9.
        const double remainingMs = std::min(static_cast<double>(elapsedMs) * (1.0 - done) / done, 1e15);
        estimated = elapsed + static_cast<int64_t>(std::ceil(remainingMs / 1000.0 - 1e-9));
    }
    // statisticsShown_ forces the first text out whatever the numbers are; after that, equal whole
    // seconds leave the caption alone.
    if (!statisticsShown_ || elapsed != shownElapsed_ || estimated != shownEstimated_) {
        statisticsShown_ = true;
        shownElapsed_ = elapsed;
        shownEstimated_ = estimated;
        const bool known = estimated >= 0;
        YFormat text(YString("Elapsed: {0}\nEstimated: {1}\nRemaining: {2}"));
        text.AddText(FormatDuration(elapsed));
        text.AddText(known ? FormatDuration(estimated) : YString());
        text.AddText(known ? FormatDuration(estimated - elapsed) : YString());
        statistics_->SetCaption(YCaptionRef::FromFormat(text, kMultiLine));
    }
    if (!customStatistics_.IsEmpty() && customStatistics_ != shownCustomStatistics_) {
        shownCustomStatistics_ = customStatistics_;
        customStatisticsText_->SetCaption(YCaptionRef(customStatistics_, kMultiLine));
    }
}

// Keeps the times moving between reports: while done stands still, elapsed grows and the estimate
// grows with it.
void YProgressWindow::OnStatisticsTick(YEventArgs24&) { UpdateStatistics(); }

void YProgressWindow::Arrange() {
    YPlainControl::Arrange();
    timer_.Start(kStatisticsPeriodMs);
    // Inside a layout pass: the bars (whose setters may pump messages) wait for the next progress
    // call; a cancelled window must not throw out of the layout. The window is first laid out
    // while it is created, before its rows exist.
    if (statistics_ != nullptr) UpdateStatistics();
}

void YProgressWindow::OnCancel() {
    if (AskQuestion(this, YString("Are you sure that you want to cancel the operation?"), false)) {
        // Only sets the flag. This runs inside a message handler, so the exception is left to the
        // operation's next report, where its own code can unwind.
        cancelled_.store(true, std::memory_order_relaxed);
    }
}

void YProgressWindow::SetRange(int32_t row, double minimum, double maximum, double position, const YString& text,
                               bool force) {
    SetRange(YCaptionRef(text, kProgressSingleLine), minimum, maximum, position, row, force);
}

void YProgressWindow::SetRowText(int32_t row, const YString& text, bool force) {
    SetRowText(YCaptionRef(text, kProgressSingleLine), row, force);
}

// The two overloads differ only in the order of row and amount. Passing (amount, row) selects the
// one that does the work; the parameters' own order would call this method again.
void YProgressWindow::AddProgress(int32_t row, double amount, bool force) { AddProgress(amount, row, force); }

void YProgressWindow::SetProgress(double value, int32_t row, int32_t refreshMode) {
    // The comparison yields a bool and so selects the bool overload; handing on the int would
    // recurse without end.
    SetProgress(value, row, refreshMode != 0);
}

}  // namespace veltrane::inline gui
