#pragma once
// What long work (a transfer, an extraction, a merge) needs of the progress window, the progress
// bar and the step text that show it. The widgets themselves belong to the GUI; this narrow port
// lets io and xml drive them, and lets a user's Cancel reach the work, without knowing them.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline core {

/// A control that can own the questions raised during the work (the window or the bar).
class YProgressControl {
public:
    virtual ~YProgressControl() = default;
};

/// A progress window with rows; called on the thread that runs the work.
class YProgressWindowControl : public YProgressControl {
public:
    virtual void SetRange(int32_t row, double minimum, double maximum, double position, const YString& text,
                          bool force) = 0;
    /// Throws YException "Processing has been cancelled." when the user pressed Cancel.
    virtual void SetRowText(int32_t row, const YString& text, bool force) = 0;
    /// Throws YException "Processing has been cancelled." when the user pressed Cancel.
    virtual void AddProgress(int32_t row, double amount, bool force) = 0;
    /// Moves a row to a new position, clamped to the row's range.
    virtual void SetProgress(double value, int32_t row, int32_t refreshMode) = 0;
};

/// A progress bar; safe to update from a thread other than the GUI thread.
class YProgressBarControl : public YProgressControl {
public:
    virtual void SetRangeAndValue(double minimum, double maximum, double value, bool force) = 0;
    virtual void Increment(double amount, bool force) = 0;
    /// Stores the value; repaints at most every 100 ms unless forced.
    virtual void SetValue(double value, bool force) = 0;
};

/// A text control that shows the current step.
class YProgressTextControl {
public:
    virtual ~YProgressTextControl() = default;
    virtual void SetCaption(const YString& text) = 0;
    virtual void Repaint() = 0;
};

/// The progress targets of one piece of work; each is borrowed (it must outlive the work) and
/// may be absent. Used by one thread at a time.
struct ProgressReporter {
    YProgressWindowControl* window = nullptr;
    YProgressTextControl* text = nullptr;
    YProgressBarControl* bar = nullptr;
    int64_t lastTextRepaint = 0;  // milliseconds of the tick
    /// The millisecond clock of the throttle; null: a steady clock. Tests inject their own.
    int64_t (*tick)() = nullptr;

    bool HasAnyTarget() const { return window || text || bar; }
    /// Sets the text control's caption; repaints it when forced or 100 ms after the last repaint.
    void SetText(const YString& caption, bool force);
    /// SetText, then the window's row 0 and the bar take the range and the value (also without a
    /// text control); the window's and the bar's own throttles apply.
    void SetProgress(const YString& caption, double minimum, double maximum, double value, bool force);
    /// The window, else the bar; throws YException "Error retrieving progress control." (code 0).
    YProgressControl& GetProgressControl() const;
};

}  // namespace veltrane::inline core
