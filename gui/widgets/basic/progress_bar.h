#pragma once
// YProgressBar ("progressbar"): the style paints the bar from ToRatio, the control paints the
// percentage in its middle. Fed from worker threads: any thread may call the setters; they store
// the value at once (atomics) and ask for a repaint at most every 100 ms unless forced, with an
// atomic busy flag that keeps two threads from repainting the same bar at once. Painting,
// measuring and definitions: GUI thread.

#include <atomic>
#include <cstdint>

#include "gui/control/control.h"

namespace veltrane::inline gui {

class YProgressBar : public YControl {
public:
    /// The millisecond tick the throttle measures with (tests install a virtual one).
    using TickSource = uint32_t (*)();
    /// Null restores the system's monotonic milliseconds.
    static void SetTickSource(TickSource source);

    /// Value = minimum, content type "progressbar", layoutratioy 0, not a tab stop, the parent's
    /// cursor; the last repaint is now.
    YProgressBar(YControl* parent, const YString& name, double minimum = 0, double maximum = 100);

    /// "min", "max" and "value", each only when present.
    void ReadXml(YXmlNode& element) override;
    /// The size of "100%" in the control's font.
    void GetContentSize(int32_t& width, int32_t& height) override;
    uint8_t GetPlasticAxes() override { return 1; }
    /// The percentage, centred, in style colour 1 scaled by "UnitAlphaProgressBar".
    void Paint(YDrawer& drawer) override;
    void GetHelp(YXmlNode& node) override;
    bool HasOwnHelp() override { return true; }

    /// Changes below 1e-10 are ignored, even forced.
    void SetValue(double value, bool force = false);
    /// The new value; increments below 1e-10 are not accumulated.
    double Increment(double delta, bool force = false);
    void SetRangeAndValue(double minimum, double maximum, double value, bool force = false);
    /// (x - minimum) / (maximum - minimum), 1 for an empty range; not clamped.
    double ToRatio(double x) const;
    /// The text the bar shows: the rounded percentage and "%".
    YString PercentText() const;

    double Minimum() const { return minimum_.load(std::memory_order_relaxed); }
    double Maximum() const { return maximum_.load(std::memory_order_relaxed); }
    double Value() const { return value_.load(std::memory_order_relaxed); }
    /// Repaint requests made so far (what the throttle let through).
    int64_t RepaintRequests() const { return repaints_.load(); }
    /// The busy flag, for callers that serialise their own repaints with it.
    std::atomic<int32_t>& Busy() { return busy_; }

private:
    void ThrottledRepaint(bool force);

    std::atomic<double> minimum_;
    std::atomic<double> maximum_;
    std::atomic<double> value_;
    std::atomic<uint32_t> lastRepaint_;
    std::atomic<int32_t> busy_{0};
    std::atomic<int64_t> repaints_{0};
};

}  // namespace veltrane::inline gui
