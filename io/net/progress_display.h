#pragma once
// What a transfer needs of the progress widgets that show it. The widgets themselves belong to
// the GUI; these narrow interfaces let the HTTP client drive them without knowing them.

#include <cstdint>

/// A progress window as the HTTP client drives it: it moves one row to a new position.
class YProgressWindowTarget {
public:
    virtual ~YProgressWindowTarget() = default;
    /// Clamps the value to the row's range; called on the thread that runs the transfer.
    virtual void SetProgress(double value, int32_t row, int32_t refreshMode) = 0;
};

/// A progress bar as the HTTP client drives it.
class YProgressBarTarget {
public:
    virtual ~YProgressBarTarget() = default;
    /// Stores the value; repaints at most every 100 ms unless forced.
    virtual void SetValue(double value, bool force) = 0;
};

/// The progress display of an in-memory request: either target may be null. Borrowed: it must
/// outlive the transfer.
struct YProgressDisplay {
    YProgressWindowTarget* window = nullptr;
    YProgressBarTarget* bar = nullptr;
};
