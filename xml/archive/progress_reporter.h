#pragma once
// The progress targets of one installation as extraction drives them. The real window, bar and
// text control belong to the GUI; these narrow interfaces let extraction run without knowing
// them. Every target is borrowed and may be absent.

#include <cstdint>

#include "core/text/ystring.h"

/// A control that can own the questions of a presets merge (the window or the bar).
class YProgressControl {
public:
    virtual ~YProgressControl() = default;
};

/// A progress window; extraction uses its row 0. Called on the extracting thread.
class YProgressWindowControl : public YProgressControl {
public:
    virtual void SetRange(int32_t row, double minimum, double maximum, double position, const YString& text,
                          bool force) = 0;
    /// Throws YException "Processing has been cancelled." when the user pressed Cancel.
    virtual void SetRowText(int32_t row, const YString& text, bool force) = 0;
    /// Throws YException "Processing has been cancelled." when the user pressed Cancel.
    virtual void AddProgress(int32_t row, double amount, bool force) = 0;
};

/// A progress bar; safe to update from a thread other than the GUI thread.
class YProgressBarControl : public YProgressControl {
public:
    virtual void SetRangeAndValue(double minimum, double maximum, double value, bool force) = 0;
    virtual void Increment(double amount, bool force) = 0;
};

/// A text control that shows the current step.
class YProgressTextControl {
public:
    virtual ~YProgressTextControl() = default;
    virtual void SetCaption(const YString& text) = 0;
    virtual void Repaint() = 0;
};

/// The progress targets of one installation; used by one thread at a time.
struct ProgressReporter {
    YProgressWindowControl* window = nullptr;
    YProgressTextControl* text = nullptr;
    YProgressBarControl* bar = nullptr;
    int64_t lastTextRepaint = 0;  // milliseconds of a steady clock

    bool HasAnyTarget() const { return window || text || bar; }
    /// Sets the text control's caption; repaints it when forced or 100 ms after the last repaint.
    void SetText(const YString& caption, bool force);
    /// The window, else the bar; throws YException "Error retrieving progress control." (code 0).
    YProgressControl& GetProgressControl() const;
};
