#pragma once
// YProgressWindow: the window of a long operation that runs without a message loop of its own.
// Up to four nested rows (an info text above a bar; row k + 1 is the current step of row k, and a
// row's bar shows its position plus the done fraction of the visible row below), a statistics
// line with the elapsed, estimated and remaining time, and an optional Cancel button. The
// operation creates it, shows it without a modal loop, reports through it and destroys it.
// io and xml reach it only through core's progress port (YProgressWindowControl).
//
// Threads: no lock. The window belongs to the thread that creates it: that thread shows it, drives
// it and destroys it; its refreshes pump that thread's messages and its statistics timer ticks on
// that thread's loops. Times come from the window server's clock (monotonic; virtual when
// headless). Repaints are throttled to one per 100 ms for the window, each bar and the row texts,
// unless forced; a position change below 1e-10 does no work at all.

#include <array>
#include <atomic>
#include <cstdint>

#include "core/events/caption_ref.h"
#include "core/progress_port.h"
#include "core/base/ystring.h"
#include "gui/control/control.h"
#include "gui/control/gui_timer.h"

namespace veltrane::inline gui {

class YButton;
class YContainer;
class YProgressBar;
class YStaticText;

class YProgressWindow : public YPlainControl, public YProgressWindowControl {
public:
    static constexpr int32_t kMaxRows = 4;

    /// A hidden top-level window under the root container, owned by `parent`'s window, titled
    /// `title` (empty: window text "Wait please..." and no caption bar). Every bar gets the range
    /// `minimum`..`maximum`; row 0 starts at `position` with the info `caption`, the other rows
    /// at 0 with empty texts. `rowCount` is clamped to 1..4. Throws what window creation throws.
    YProgressWindow(YControl* parent, const YCaptionRef& caption, double minimum, double maximum, double position,
                    bool cancelButton, int32_t rowCount, const YString& title);
    /// Stops the statistics timer before the controls go.
    ~YProgressWindow() override;

    /// Shows the window with the modal flags but without a loop, then paints it at once.
    void Show();

    // Every operation below except SetRowCount begins with CheckCancelled. Rows are 0 to 3; a
    // hidden row can be set like a visible one; a row outside 0..3 is ignored.
    /// Clamps the value into the row's range; at the range's minimum row 0 restarts the time
    /// estimate. A change below 1e-10 stops there; else the deeper rows go back to their minimum
    /// and the window refreshes.
    void SetProgress(double value, int32_t row, bool force);
    void AddProgress(double delta, int32_t row, bool force);
    /// The row's info text; repainted (and the thread's messages pumped) when forced or 100 ms
    /// after the last text repaint.
    void SetRowText(const YCaptionRef& caption, int32_t row, bool force);
    /// The row's text, range and position together; row 0 at the new minimum restarts the estimate.
    void SetRange(const YCaptionRef& caption, double minimum, double maximum, double value, int32_t row, bool force);
    /// Shows 1 to 4 rows (clamped); row 0 always shows.
    void SetRowCount(int32_t count);
    /// Throws YException ("Processing has been cancelled.", empty context, code 0) once the user
    /// confirmed the cancel question; the window stays cancelled.
    void CheckCancelled() const;
    /// The bars from the deepest visible row up, the statistics, then (forced, or 100 ms after the
    /// last one) the window painted at once and the thread's messages pumped.
    void Refresh(bool force);
    /// "Elapsed: …\nEstimated: …\nRemaining: …" from row 0's done fraction; the estimate lines stay
    /// empty at 0 %. The captions change (and repaint) only when their text does.
    void UpdateStatistics();
    /// The Cancel button's click: asks, and on Yes marks the window cancelled.
    void OnCancel();
    /// Shown beside the statistics when not empty (from the next statistics update on).
    void SetCustomStatistics(const YString& text) { customStatistics_ = text; }

    /// The control's own arrangement, then the statistics timer (re)started with 1000 ms and the
    /// statistics brought up to date. It neither throws nor pumps messages: it runs inside layout
    /// passes.
    void Arrange() override;

    // ---- The progress port (io's transfers, xml's extraction and merge question) ----
    void SetRange(int32_t row, double minimum, double maximum, double position, const YString& text, bool force) override;
    void SetRowText(int32_t row, const YString& text, bool force) override;
    void AddProgress(int32_t row, double amount, bool force) override;
    /// A non-zero refresh mode forces the refresh.
    void SetProgress(double value, int32_t row, int32_t refreshMode) override;

    // ---- What the window shows ----
    int32_t RowCount() const { return rowCount_; }
    double Position(int32_t row) const { return positions_[static_cast<size_t>(row)]; }
    YProgressBar* Bar(int32_t row) const { return bars_[static_cast<size_t>(row)]; }
    YStaticText* Info(int32_t row) const { return infos_[static_cast<size_t>(row)]; }
    YButton* CancelButton() const { return cancelButton_; }
    YStaticText* Statistics() const { return statistics_; }
    YStaticText* CustomStatistics() const { return customStatisticsText_; }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    /// Full refreshes that painted the window (the 100 ms throttle let them through).
    int64_t WindowRefreshes() const { return windowRefreshes_; }

private:
    int64_t NowMs() const;
    /// Brings the bars and the statistics up to date; `force` passes on to the bars.
    void UpdateBars(bool force);
    /// Paints the window now and handles the thread's pending messages (its owner thread only).
    void PumpOwnMessages(bool paint);
    void OnStatisticsTick(YEventArgs24& args);
    void RestartEstimate() { estimateStart_ = NowMs(); }
    void ResetDeeperRows(int32_t row);

    YTimer timer_;
    int32_t rowCount_ = 1;
    std::array<YProgressBar*, kMaxRows> bars_{};
    std::array<YStaticText*, kMaxRows> infos_{};
    YButton* cancelButton_ = nullptr;
    YContainer* statisticsContainer_ = nullptr;
    YStaticText* statistics_ = nullptr;
    YStaticText* customStatisticsText_ = nullptr;
    int64_t estimateStart_ = 0;  // milliseconds of the server clock
    std::array<double, kMaxRows> positions_{};
    std::atomic<bool> cancelled_{false};
    YString customStatistics_;
    YString shownCustomStatistics_;
    int64_t lastRefresh_ = 0;
    int64_t lastTextRepaint_ = 0;
    int64_t windowRefreshes_ = 0;
    // What "Statistics" shows now; the text is rebuilt only when one of them changes.
    int64_t shownElapsed_ = -1;
    int64_t shownEstimated_ = -1;  // -1 with the estimate lines empty
    bool statisticsShown_ = false;
};

/// Gives the documentation generator its progress through YProgressWindow: a shown window owned
/// by the page's window, one row of range 0..maximum, no title and no Cancel button. The GUI start
/// calls it; null-safe to call again.
void InstallDocumentationProgressWindow();

}  // namespace veltrane::inline gui
