/*
 * Builds the mark lists of a graph axis and works out at each layout where captions and grid lines
 * go. The range setters clear the list and refill it with marks that hold a value on the 0..1
 * range, a level and a caption; time marks leave the caption pending until it is needed. Layout
 * takes the lock, remakes the marks of a shown time range, indexes marks by level, measures those
 * near the window, places the two end marks and then fits the inner ones from coarse to fine.
 * Whoever changes the list must set levelsDirty_, because the level index is rebuilt only then.
 */
#include "editors/graph/graph_axis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/time/date_time.h"
#include "graphics/drawer/drawer.h"
#include "gui/caption/caption.h"

namespace veltrane::editors {

namespace {

// Shared by three kinds of comparison: pixel positions, the test for an unzoomed window, and
// whether a time in milliseconds counts as whole.
constexpr double kTolerance = 1e-10;
constexpr uint8_t kCaptionLayout = 24;

// The tests run from coarse to fine, so a value takes the coarsest level it fits. With major 100
// and subdivisions {20, 5, 1}, 200 gives 0, 40 gives 1, 35 gives 2 and 33 gives 3. Neither major
// nor the subdivisions may be 0.
int8_t LevelOf(int64_t v, int64_t major, const GraphAxis::Subdivisions& sub) {
    if (v % major == 0) return 0;
    if (v % sub.first == 0) return 1;
    if (v % sub.second == 0) return 2;
    return 3;
}

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A mark being placed: its pixel position and the extent of its caption along the axis.
struct Placed {
    // Kept as a double for the binary searches, while the extents are whole pixels with both ends
    // included. On a vertical axis all three count upwards from the bottom edge.
    double position;
    int64_t extentStart;
    int64_t extentEnd;
};

// The index of the first entry whose position is not below `position` (within the tolerance).
template <class T, class Position>
size_t LowerBound(const std::vector<T>& list, double position, Position of) {
    size_t low = 0;
    size_t high = list.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        // An entry within the tolerance of the position counts as equal, so the search stops at
        // the first of several equal entries. The list must be sorted by position.
        if (of(list[mid]) < position - kTolerance) low = mid + 1;
        else high = mid;
    }
    return low;
}

// The smallest round step (1, 2, 5, 10, 20, 50 ...) of at least `least`.
int64_t RoundStride(int64_t least) {
    // For a least of 8 the steps 1, 2 and 5 are too small and 10 is returned; a least of 1 or
    // below gives 1.
    for (int64_t decade = 1;; decade *= 10) {
        for (const int64_t step : {decade, 2 * decade, 5 * decade}) {
            if (step >= least) return step;
        }
    }
}

// The braces fill AxisLabel in the order of its fields, so the two must change together. It copies
// the mark's current scratch values, so position, size and rectangle have to be written first.
AxisLabel LabelOf(const AxisMark& mark) {
    return {mark.caption, mark.pixelPosition, mark.value, mark.zoomedPosition, mark.captionSize, mark.rect};
}

}  // namespace

int32_t TruncatePixel(double value) {
    // The range is checked before the cast because converting an out-of-range double to int32_t is
    // undefined. The negated comparison is true for NaN as well, which is how NaN ends up at the
    // lowest value.
    if (!(value > -2147483648.0)) return std::numeric_limits<int32_t>::min();
    if (!(value < 2147483647.0)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

GraphAxis::GraphAxis() : lock_(std::make_unique<YCriticalSection>()) {}

GraphAxis::~GraphAxis() {
    marks_.clear();
    lock_.reset();
}

// Common majors have fixed entries; others are divided up to three times by the first divisor in
// kDivisors that fits. For 30, 5 gives 6, then 6 gives 1, and 1 has no divisor, so the result is
// {6, 1, 1}. For 1000 it is {200, 40, 8}.
GraphAxis::Subdivisions GraphAxis::ChooseSubdivisions(int32_t major) {
    if (major < 10) return {1, 1, 1};
    switch (major) {
        case 10: return {2, 1, 1};
        case 12: return {2, 1, 1};
        case 20: return {5, 1, 1};
        case 25: return {5, 1, 1};
        case 50: return {10, 2, 1};
        case 60: return {20, 5, 1};
        case 100: return {20, 5, 1};
        case 180: return {60, 10, 2};
        default: break;
    }
    static constexpr int32_t kDivisors[] = {5, 10, 6, 8, 4, 9, 3, 2};
    const auto firstDivisor = [](int32_t n) {
        for (int32_t d : kDivisors) {
            if (n % d == 0) return d;
        }
        return 0;
    };
    const int32_t d1 = firstDivisor(major);
    // A major that no listed divisor fits, such as 11, is not subdivided: the mark step is the
    // major itself.
    if (d1 == 0) return {major, major, major};
    const int32_t sub1 = major / d1;
    const int32_t d2 = firstDivisor(sub1);
    if (d2 == 0) return {sub1, sub1, sub1};
    const int32_t sub2 = sub1 / d2;
    const int32_t d3 = firstDivisor(sub2);
    return {sub1, sub2, d3 == 0 ? sub2 : sub2 / d3};
}

void GraphAxis::Clear() {
    ScopedLock hold(*lock_);
    marks_.clear();
    // Stops Layout from remaking time marks over whatever is added next.
    shownTime_ = false;
    levelsDirty_ = true;
    // The margin Layout searches around the window grows from this value, so the captions of the
    // old range must not widen it for the new one.
    widestCaption_ = 0;
}

// Shared by the percent, integer and step setters. It relies on Clear having set levelsDirty_, as
// the marks are pushed here without setting it again.
void GraphAxis::FillIntegerMarks(int32_t from, int32_t to, int32_t major, bool percent, bool stepMarks) {
    Clear();
    if (to <= from) return;
    if (major <= 0) major = 1;
    const Subdivisions sub = ChooseSubdivisions(major);
    // Converted to double before subtracting, since the difference of two int32 values may not fit
    // in an int32.
    const double span = static_cast<double>(to) - from;
    // The 64-bit counter can step past a `to` near the int32 maximum without overflowing. Marks
    // start at `from` and not at a multiple of the step, so when the step does not divide the
    // range the last one stands below 1.
    for (int64_t v = from; stepMarks ? v < to : v <= to; v += sub.step) {
        AxisMark mark;
        mark.value = static_cast<double>(v - from) / span;
        YString text = YString::FromInt(v);
        if (percent) text.AppendChar(u'%');
        mark.caption = YCaptionRef(text, kCaptionLayout);
        mark.level = LevelOf(v, major, sub);
        marks_.push_back(std::move(mark));
    }
    if (stepMarks) {
        // The step loop stops before `to`, so this mark closes the axis at 1. Its default level 0
        // keeps it among the major marks.
        AxisMark end;
        end.value = 1.0;
        end.caption = YCaptionRef(YString(), kCaptionLayout);
        marks_.push_back(std::move(end));
    }
}

void GraphAxis::SetPercentRange(int32_t from, int32_t to, int32_t major) {
    FillIntegerMarks(from, to, major, true, false);
}

void GraphAxis::SetIntegerRange(int32_t from, int32_t to, int32_t major) {
    FillIntegerMarks(from, to, major, false, false);
}

void GraphAxis::SetStepRange(int32_t from, int32_t to, int32_t major) { FillIntegerMarks(from, to, major, false, true); }

namespace {

// Reads a time range as SetTimeRange does; false: the axis stays empty.
template <class Range>
bool ReadTimeRange(double from, double to, double major, Range& range) {
    if (!std::isfinite(from) || !std::isfinite(to) || !(from < to)) return false;
    if (!(major >= 0.001)) major = 0.001;
    const double fromMs = from * 1000.0;
    const double toMs = to * 1000.0;
    const double majorMs = major * 1000.0;
    const int64_t fi = std::llround(fromMs);
    const int64_t ti = std::llround(toMs);
    const int64_t mi = std::llround(majorMs);
    // All three times must be whole milliseconds for the integer path, and the major must fit the
    // int32 parameter of ChooseSubdivisions.
    range.wholeMs = std::fabs(fromMs - static_cast<double>(fi)) < kTolerance &&
                    std::fabs(toMs - static_cast<double>(ti)) < kTolerance &&
                    std::fabs(majorMs - static_cast<double>(mi)) < kTolerance && mi <= INT32_MAX;
    range.from = from;
    range.to = to;
    if (range.wholeMs) {
        range.sub = GraphAxis::ChooseSubdivisions(static_cast<int32_t>(mi));
        range.fromMs = fi;
        range.major = mi;
        // Milliseconds appear in the captions only when the range ends at 10 seconds or earlier.
        range.showsMs = ti <= 10000;
        range.span = toMs - static_cast<double>(fi);
        range.step = static_cast<double>(range.sub.step);
        // Integer division drops an incomplete last step. For 0..2500 ms with a major of 1000 the
        // step is 8, so last is 312 and that mark stands at 2496 ms.
        range.last = (ti - fi) / range.sub.step;
    } else {
        range.step = major;
        // The marks SetTimeRange's loop makes: w = from, from + major, ... while w <= to.
        int64_t count = 0;
        // Counted by repeated addition because MakeShownTimeMarks makes these marks the same way;
        // a division could round to one mark more or fewer.
        for (double w = from; w <= to; w += major) ++count;
        range.last = count - 1;
    }
    return true;
}

}  // namespace

// Works purely from the indices and `time_`, so the same k gives the same value and level
// whichever window asked for it.
void GraphAxis::AppendTimeMarks(int64_t first, int64_t last, int64_t stride) {
    const TimeRange& t = time_;
    const auto append = [&](int64_t k) {
        AxisMark mark;
        if (t.wholeMs) {
            const int64_t v = t.fromMs + k * t.sub.step;
            mark.value = static_cast<double>(v - t.fromMs) / t.span;
            mark.level = LevelOf(v, t.major, t.sub);
            // The int32 limit is a little under 25 days in milliseconds. Beyond it the caption
            // text stays at the limit, while value and level still come from the unclamped time.
            mark.pendingMilliseconds = ClampToInt32(v);
            mark.pendingShowsMilliseconds = t.showsMs;
        } else {
            const double w = t.from + static_cast<double>(k) * t.step;
            mark.value = (w - t.from) / (t.to - t.from);
            mark.pendingMilliseconds = ClampToInt32(std::llround(w * 1000.0));
            mark.pendingShowsMilliseconds = true;
        }
        mark.captionPending = true;
        marks_.push_back(std::move(mark));
    };
    if (first == 0) append(0);
    // Rounds first up to a multiple of the stride, counted from index 0: first 23 with stride 10
    // starts at 30. Without this the chosen marks would shift as the window scrolls.
    const int64_t aligned = (first + stride - 1) / stride * stride;
    // Index 0 and the last index are left to the lines around the loop, so neither is added twice
    // within one call.
    for (int64_t k = aligned == 0 ? stride : aligned; k <= last && k < t.last; k += stride) append(k);
    if (last == t.last && t.last > 0) append(t.last);
    levelsDirty_ = true;
}

// Makes every mark of the range at once but leaves the captions pending, so no text is formatted
// for marks that never come near the window.
void GraphAxis::SetTimeRange(double from, double to, double major) {
    Clear();
    TimeRange range;
    if (!ReadTimeRange(from, to, major, range)) return;
    if (range.wholeMs) {
        const Subdivisions sub = range.sub;
        const int64_t fi = range.fromMs;
        const int64_t ti = std::llround(to * 1000.0);
        const int64_t mi = range.major;
        const double span = range.span;
        marks_.reserve(static_cast<size_t>((ti - fi) / sub.step + 1));
        for (int64_t v = fi; v <= ti; v += sub.step) {
            AxisMark mark;
            mark.value = static_cast<double>(v - fi) / span;
            mark.level = LevelOf(v, mi, sub);
            mark.pendingMilliseconds = ClampToInt32(v);
            mark.pendingShowsMilliseconds = range.showsMs;
            mark.captionPending = true;
            marks_.push_back(std::move(mark));
        }
        return;
    }
    for (double w = from; w <= to; w += major) {
        AxisMark mark;
        mark.value = (w - from) / (to - from);
        mark.pendingMilliseconds = ClampToInt32(std::llround(w * 1000.0));
        mark.pendingShowsMilliseconds = true;
        mark.captionPending = true;
        marks_.push_back(std::move(mark));
    }
}

// Stores only the description of the range; the marks between the ends are made by
// MakeShownTimeMarks when Layout knows the axis length. The range is read into a local first, so a
// rejected one leaves the axis empty and shownTime_ false.
void GraphAxis::SetShownTimeRange(double from, double to, double major) {
    Clear();
    TimeRange range;
    if (!ReadTimeRange(from, to, major, range)) return;
    ScopedLock hold(*lock_);
    time_ = range;
    shownTime_ = true;
    // Marks the list as not yet made, so the next Layout with a positive length remakes it.
    madeLength_ = -1.0;
    AppendTimeMarks(0, 0, 1);
    AppendTimeMarks(time_.last, time_.last, 1);
}

// Called by Layout with the lock held and a positive length. It may replace the whole list, so
// indices and references into marks_ taken earlier no longer hold.
void GraphAxis::MakeShownTimeMarks(double zoomStart, double zoomEnd, double length) {
    const int64_t count = time_.last + 1;
    // With 16 marks per pixel, an axis of 500 pixels keeps the full list up to 8000 marks.
    const bool all = count <= static_cast<int64_t>(std::max(length, 1.0) * kShownMarksPerPixel);
    const int32_t margin = std::max(widestCaption_, 100) + 1;  // room for a caption reaching in
    // The list is reused if it still fits. A full list serves any window, while a thinned one
    // depends on window, length and margin. If the last Layout measured a caption wider than the
    // margin used, the list is remade here.
    if (madeLength_ >= 0.0 &&
        (all ? madeLength_ == 0.0
             : madeStart_ == zoomStart && madeEnd_ == zoomEnd && madeLength_ == length && madeMargin_ >= margin)) {
        return;
    }
    marks_.clear();
    if (all) {
        // Few enough: every mark, as SetTimeRange makes them (those are made while w <= to
        // adds up, these by multiplication: the same values for whole milliseconds).
        if (time_.wholeMs) {
            marks_.reserve(static_cast<size_t>(count));
            AppendTimeMarks(0, time_.last, 1);
        } else {
            for (double w = time_.from; w <= time_.to; w += time_.step) {
                AxisMark mark;
                mark.value = (w - time_.from) / (time_.to - time_.from);
                mark.pendingMilliseconds = ClampToInt32(std::llround(w * 1000.0));
                mark.pendingShowsMilliseconds = true;
                mark.captionPending = true;
                marks_.push_back(std::move(mark));
            }
            levelsDirty_ = true;
        }
        // A length of 0 records that the full list was made; a thinned list stores a positive
        // length, so the two cannot be confused.
        madeLength_ = 0.0;
        return;
    }
    // Marks per value unit (0..1 of the range) and the pixels between neighbouring marks.
    const double perValue = time_.wholeMs ? time_.span / time_.step : (time_.to - time_.from) / time_.step;
    const double span = zoomEnd - zoomStart;
    const double pixelsPerMark = length / (span * perValue);
    // At 0.5 pixels per mark, 4 / 0.5 asks for at least every 8th mark, and RoundStride makes that
    // every 10th, 5 pixels apart.
    const int64_t stride = pixelsPerMark >= kMinGridSpacing
                               ? 1
                               : RoundStride(static_cast<int64_t>(std::ceil(kMinGridSpacing / pixelsPerMark)));
    // Converts the window, widened by the margin and one pixel on each side, from axis values to
    // mark indices.
    const double low = (zoomStart - (margin + 1.0) / length * span) * perValue;
    const double high = (zoomStart + (length + margin + 1.0) / length * span) * perValue;
    // The comparisons come first so that the cast only sees numbers between 0 and the last index.
    const int64_t first = low <= 0.0 ? 0 : low >= static_cast<double>(time_.last) ? time_.last : static_cast<int64_t>(low);
    const int64_t last = high >= static_cast<double>(time_.last) ? time_.last
                         : high <= 0.0                           ? 0
                                                                 : static_cast<int64_t>(std::ceil(high));
    // The range's two ends are kept even when far outside the window, because Layout treats the
    // first and last entries of the list as the ends of the axis.
    if (first > 0) AppendTimeMarks(0, 0, 1);
    AppendTimeMarks(first, last, stride);
    if (last < time_.last) AppendTimeMarks(time_.last, time_.last, 1);
    madeStart_ = zoomStart;
    madeEnd_ = zoomEnd;
    madeLength_ = length;
    madeMargin_ = margin;
}

void GraphAxis::AddMark(double value, const YCaptionRef& caption) {
    ScopedLock hold(*lock_);
    AxisMark mark;
    mark.value = value;
    mark.caption = caption;
    marks_.push_back(std::move(mark));
    levelsDirty_ = true;
}

void GraphAxis::MakePendingCaption(AxisMark& mark) {
    if (!mark.captionPending) return;
    mark.caption = YCaptionRef(FormatSeconds(mark.pendingMilliseconds, mark.pendingShowsMilliseconds), kCaptionLayout);
    mark.captionPending = false;
}

const AxisMark& GraphAxis::Mark(int32_t index) {
    // at() throws std::out_of_range for a bad index, and a negative one becomes a huge size_t and
    // throws too. For a shown time range the index counts the marks currently held, not all marks
    // of the range.
    AxisMark& mark = marks_.at(static_cast<size_t>(index));
    MakePendingCaption(mark);
    return mark;
}

YString GraphAxis::MarkText(int32_t index) { return ItemText::Get(Mark(index).caption.Get()); }

// Returns the size without storing it. The caller must write it to captionSize, because the next
// call with the same font and orientation returns that field instead of measuring again.
int32_t GraphAxis::Measure(YDrawer& drawer, AxisMark& mark, int32_t orientation, int32_t fontIndex) {
    MakePendingCaption(mark);
    const auto* caption = dynamic_cast<const YCaption*>(mark.caption.Get());
    if (caption == nullptr) return 0;
    // The new font stays in the mark's caption, so a later call with -1 measures with it too.
    if (fontIndex != -1 && caption->fontIndex != fontIndex) {
        // Detach copies a shared block first, so earlier label copies keep their font.
        auto* own = dynamic_cast<YCaption*>(&mark.caption.Detach());
        if (own == nullptr) return 0;
        own->fontIndex = fontIndex;
        caption = own;
    }
    const YFont* font = &drawer.GetStdFont(caption->fontIndex);
    if (mark.measuredFont == font && mark.measuredFontIndex == caption->fontIndex &&
        mark.measuredOrientation == orientation) {
        return mark.captionSize;
    }
    const YPixelSize size = caption->GetNaturalSize(drawer);
    mark.measuredFont = font;
    mark.measuredFontIndex = caption->fontIndex;
    mark.measuredOrientation = orientation;
    return orientation == kHorizontal ? size.width : size.height;
}

// Sorts mark indices into one list per level. A mark with a level outside 0..3 enters no list, so
// it can appear only as the first or last mark.
void GraphAxis::IndexLevels() {
    if (!levelsDirty_) return;
    for (std::vector<int32_t>& list : levels_) list.clear();
    valuesRise_ = true;
    const int32_t n = MarkCount();
    for (int32_t i = 0; i < n; ++i) {
        const AxisMark& mark = marks_[static_cast<size_t>(i)];
        if (mark.level >= 0 && mark.level < 4) levels_[mark.level].push_back(i);
        // The negated comparison also catches NaN. Equal neighbours still count as rising, and any
        // drop makes Layout visit whole lists instead of using binary search.
        if (i > 0 && !(mark.value >= marks_[static_cast<size_t>(i - 1)].value)) valuesRise_ = false;
    }
    levelsDirty_ = false;
}

// Works in coordinates along the axis, upwards from 0 when vertical, and turns them into screen
// coordinates only at the end. Marks are scratch space for one call; the labels copied into
// `result` are what the caller keeps.
bool GraphAxis::Layout(YDrawer& drawer, const YPixelRect& rect, int32_t orientation, AxisLayout& result,
                       const AxisLayoutOptions& options, double zoomStart, double zoomEnd, int32_t fontIndex) {
    ScopedLock hold(*lock_);
    if (MarkCount() <= 0) return false;
    // An empty or reversed window has nothing to show (and would divide by its span).
    if (!(zoomEnd > zoomStart) || !std::isfinite(zoomStart) || !std::isfinite(zoomEnd)) return false;
    if (shownTime_) {
        const double pixels = orientation == kHorizontal ? static_cast<double>(rect.right) - rect.left
                                                         : static_cast<double>(rect.bottom) - rect.top;
        if (pixels > 0) MakeShownTimeMarks(zoomStart, zoomEnd, pixels);
    }
    // Read only now, since remaking the shown time marks can change the count.
    const int32_t n = MarkCount();

    // Zoom transform.
    double offset = 0.0;
    double scale = 1.0;
    bool zoomed = false;
    int32_t maxLevel = 0;
    if (!(std::fabs(zoomStart) < kTolerance && std::fabs(zoomEnd - 1.0) < kTolerance)) {
        offset = -zoomStart;
        const double span = zoomEnd - zoomStart;
        scale = 1.0 / span;
        zoomed = true;
        // Narrower windows let finer levels compete for captions: a window 0.3 wide reaches level
        // 1, one 0.05 wide level 3. The unzoomed view keeps only level 0.
        maxLevel = span > 0.5 ? 0 : span > 0.25 ? 1 : span > 0.1 ? 2 : 3;
    }
    // For the window 0.25..0.75 the offset is -0.25 and the scale 2, so the value 0.5 maps to 0.5
    // and 0.75 to 1.
    const auto zoom = [&](double v) { return (v + offset) * scale; };

    const bool horizontal = orientation == kHorizontal;
    const int32_t start = horizontal ? rect.left : 0;
    const int32_t end = horizontal ? rect.right : rect.bottom - rect.top;
    const double length = static_cast<double>(end) - start;
    const double span = zoomEnd - zoomStart;

    const auto measure = [&](AxisMark& mark) {
        if (!options.measureCaptions) {
            MakePendingCaption(mark);
            mark.captionSize = 0;
            // Drops the cached measurement, because the size was just set to 0 and a later
            // measuring call would otherwise return that 0.
            mark.measuredFont = nullptr;
            mark.measuredFontIndex = -2;
        } else {
            mark.captionSize = Measure(drawer, mark, orientation, fontIndex);
            widestCaption_ = std::max(widestCaption_, mark.captionSize);
        }
    };

    // The marks of each level worth visiting: those near enough to the window for their caption
    // to reach into it (marks further out would be dropped anyway), and of a level too dense to
    // draw only every stride-th one. Captions are measured (made, for time marks) only there.
    IndexLevels();
    const int32_t levelCount = std::min<int32_t>(maxLevel + 1, 4);
    std::vector<int32_t> candidates[4];
    bool gridLevel[4] = {};
    int32_t gridBudget = 0;  // grid lines still allowed: at most one per kMinGridSpacing pixels
    const auto window = [&](int32_t level, int32_t margin) {
        const std::vector<int32_t>& list = levels_[level];
        // Binary search needs rising values and the margin needs a positive length to divide by;
        // otherwise the whole level is visited.
        if (!valuesRise_ || !(length > 0)) return std::pair<size_t, size_t>{0, list.size()};
        const double low = zoomStart + (-margin - 1.0) / length * span;
        const double high = zoomStart + (length + margin + 1.0) / length * span;
        const auto valueOf = [this](int32_t index) { return marks_[static_cast<size_t>(index)].value; };
        const auto first = std::lower_bound(list.begin(), list.end(), low,
                                            [&](int32_t index, double v) { return valueOf(index) < v; });
        const auto last = std::upper_bound(first, list.end(), high,
                                           [&](double v, int32_t index) { return v < valueOf(index); });
        return std::pair<size_t, size_t>{static_cast<size_t>(first - list.begin()),
                                         static_cast<size_t>(last - list.begin())};
    };
    // Each pass collects the candidates for one margin. If measuring finds a caption wider than
    // that, marks further out could reach in, so the budget and the lists are built again with the
    // larger margin.
    for (int32_t margin = std::max(0, widestCaption_);;) {
        // The cap of 1e9 keeps the cast within int32 for any length.
        gridBudget = length > 0 ? static_cast<int32_t>(std::min(length / kMinGridSpacing, 1e9)) : 0;
        for (int32_t level = 0; level < levelCount; ++level) {
            const auto [low, high] = window(level, margin);
            const int64_t count = static_cast<int64_t>(high - low);
            int64_t stride = 1;
            // Coarse levels draw on the budget first. The whole level is charged, even the marks
            // that later get a caption, so the grid lines stay within the budget.
            gridLevel[level] = count <= gridBudget;
            if (gridLevel[level]) {
                gridBudget -= static_cast<int32_t>(count);
            } else if (length > 0) {
                // With 1000 marks on 500 pixels the quotient is 8 and the stride 10. Starting from
                // low 23, the loop below first visits position 30 of the level's list.
                stride = RoundStride(static_cast<int64_t>(std::ceil(count * double{kMinGridSpacing} / length)));
            }
            std::vector<int32_t>& list = candidates[level];
            list.clear();
            // Strides count from the level's first mark, so the chosen marks stay put while
            // the view scrolls and fall on round values.
            for (size_t q = low + (stride - low % stride) % stride; q < high; q += stride) {
                const int32_t i = levels_[level][q];
                if (i == 0 || i == n - 1) continue;  // placed on their own below
                measure(marks_[static_cast<size_t>(i)]);
                list.push_back(i);
            }
        }
        if (!options.measureCaptions || widestCaption_ <= margin) break;
        margin = widestCaption_;  // a wider caption seen: it may reach in from further out
    }
    // The first and last marks are always placed, with their sizes.
    if (marks_[0].level <= maxLevel) measure(marks_[0]);
    if (n >= 2 && marks_[static_cast<size_t>(n - 1)].level <= maxLevel) measure(marks_[static_cast<size_t>(n - 1)]);

    // Stores the exact position in the mark and returns the truncated pixel, from which the
    // caption extents are counted.
    const auto place = [&](AxisMark& mark) {
        mark.zoomedPosition = zoom(mark.value);
        mark.pixelPosition = mark.zoomedPosition * length + start;
        return static_cast<int64_t>(TruncatePixel(mark.pixelPosition));
    };
    const auto overlaps = [&](int64_t a, int64_t b) { return b >= start && a <= end; };
    // Extents are worked out in 64 bits; a mark far outside the window keeps a clamped rectangle.
    const auto extent = [](AxisMark& mark, int64_t a, int64_t b) { mark.rect = {ClampToInt32(a), 0, ClampToInt32(b), 0}; };

    std::vector<Placed> placed;
    std::vector<double> gridValues;
    int32_t visible = 0;

    // The first mark: its caption starts at the mark.
    {
        AxisMark& first = marks_[0];
        MakePendingCaption(first);
        const int64_t p = place(first);
        extent(first, p, p + first.captionSize - 1);
        // The two end marks get their labels without a fit test, and inner captions must then fit
        // between them. They go in first and last, which gives the binary searches a sorted list
        // as long as the last mark is not below the first.
        placed.push_back({first.pixelPosition, p, p + first.captionSize - 1});
        result.labels.push_back(LabelOf(first));
        if (overlaps(p, p + first.captionSize - 1)) ++visible;
    }
    // The last mark: its caption ends at the mark.
    if (n >= 2) {
        AxisMark& last = marks_[static_cast<size_t>(n - 1)];
        MakePendingCaption(last);
        const int64_t p = place(last);
        // Both ends of an extent are included: a 40-pixel caption ending at 300 covers 261..300.
        extent(last, p - last.captionSize + 1, p);
        placed.push_back({last.pixelPosition, p - last.captionSize + 1, p});
        result.labels.push_back(LabelOf(last));
        if (overlaps(p - last.captionSize + 1, p)) ++visible;
    }
    // The inner marks, coarse levels first: a caption that fits keeps its place, one that does
    // not becomes a grid line (unless its level is too dense for grid lines).
    if (n >= 3) {
        for (int32_t level = 0; level < levelCount; ++level) {
            for (const int32_t i : candidates[level]) {
                AxisMark& mark = marks_[static_cast<size_t>(i)];
                const int64_t p = place(mark);
                const int64_t size = mark.captionSize;
                // Centres the caption on the mark: 30 pixels at position 100 cover 85..114.
                const int64_t a = p - size / 2;
                const int64_t b = a + size - 1;
                size_t next = LowerBound(placed, mark.pixelPosition, [](const Placed& e) { return e.position; });
                size_t prev;
                // A mark beside or beyond an end has only one neighbour, so the nearest pair is
                // used. There are at least two entries here, since n is 3 or more.
                if (next == 0) {
                    prev = 0;
                    next = 1;
                } else if (next >= placed.size()) {
                    prev = placed.size() - 2;
                    next = placed.size() - 1;
                } else {
                    prev = next - 1;
                }
                if (a + size <= start || a > end) continue;
                // Counted before the fit test, so marks that lose their caption still help to
                // decide the return value.
                ++visible;
                // Only the two neighbours need checking, as accepted captions are kept in order.
                // With a gap of 4, a caption ending at 20 lets the next one start at 24.
                if (a >= placed[prev].extentEnd + options.gap && b <= placed[next].extentStart - options.gap) {
                    extent(mark, a, b);
                    const size_t at = LowerBound(placed, mark.pixelPosition, [](const Placed& e) { return e.position; });
                    placed.insert(placed.begin() + static_cast<std::ptrdiff_t>(at), {mark.pixelPosition, a, b});
                    const size_t labelAt = LowerBound(result.labels, mark.pixelPosition,
                                                      [](const AxisLabel& e) { return e.pixelPosition; });
                    result.labels.insert(result.labels.begin() + static_cast<std::ptrdiff_t>(labelAt), LabelOf(mark));
                } else if (gridLevel[level] && (!zoomed || (mark.zoomedPosition >= 0.0 && mark.zoomedPosition < 1.0))) {
                    gridValues.push_back(mark.value);
                }
            }
        }
        // The next finer level becomes grid lines without captions, when there is room for them.
        if (maxLevel + 1 < 4) {
            const auto [low, high] = window(maxLevel + 1, 0);
            // Uses what the coarser levels left of the budget. This level is drawn whole or not at
            // all, as a thinned set of lines would suggest a different step.
            if (static_cast<int64_t>(high - low) <= gridBudget) {
                for (size_t q = low; q < high; ++q) {
                    const int32_t i = levels_[maxLevel + 1][q];
                    if (i == 0 || i == n - 1) continue;
                    const AxisMark& mark = marks_[static_cast<size_t>(i)];
                    const double z = zoom(mark.value);
                    if (!zoomed || (z >= 0.0 && z < 1.0)) gridValues.push_back(mark.value);
                }
            }
        }
    }

    // Finish: cross-axis bounds of the label rectangles, the vertical flip and the grid pixels.
    for (AxisLabel& label : result.labels) {
        if (horizontal) {
            label.rect.top = rect.top;
            label.rect.bottom = rect.bottom;
        } else {
            const int64_t a = label.rect.left;
            const int64_t b = label.rect.right;
            // Until here rect.left and rect.right held the extent along the axis. The flip swaps
            // the ends: with a bottom of 200, the extent 10..19 becomes top 181 and bottom 190.
            label.rect = {rect.left, ClampToInt32(rect.bottom - b), rect.right, ClampToInt32(rect.bottom - a)};
            label.pixelPosition = rect.bottom - label.pixelPosition;
        }
    }
    result.grid.resize(gridValues.size());
    for (size_t i = 0; i < gridValues.size(); ++i) {
        // Recomputed from the value, so grid lines keep their fractional position, and flipped
        // like the labels on a vertical axis.
        const double pixel = zoom(gridValues[i]) * length + start;
        result.grid[i] = {horizontal ? pixel : rect.bottom - pixel, gridValues[i]};
    }
    // A window at least 0.2 wide passes however few marks it shows; a narrower one needs four.
    return zoomEnd - zoomStart >= 0.2 || visible >= 4;
}

BarBeatAxis::BarBeatAxis() {
    double value = 0.0;
    for (int32_t bar = 1; bar <= 4; ++bar) {
        for (int32_t beat = 1; beat <= 4; ++beat) {
            AxisMark mark;
            mark.value = value;
            YString text = YString::FromInt(bar);
            if (beat > 1) {
                text.AppendChar(u'.');
                text.Append(YString::FromInt(beat));
            }
            mark.caption = YCaptionRef(text, kCaptionLayout);
            // The first beat of a bar is level 0 and the others level 1, so beats compete for
            // captions only once the window is at most half the range.
            mark.level = beat == 1 ? 0 : 1;
            Append(std::move(mark));
            // 0.0625 is 1/16 and exact in binary, so sixteen additions reach exactly 1.0 for the
            // end mark. Bar 2, beat 3 stands at 6/16 = 0.375.
            value += 0.0625;
        }
    }
    AxisMark end;
    end.value = value;
    end.caption = YCaptionRef(YString(), kCaptionLayout);
    Append(std::move(end));
}

YString FormatPercentValue(const YGraphEditor&, double value) { return FormatPercent(value); }

YString FormatTwoDecimals(const YGraphEditor&, double value) { return YString::FromDouble(value, 2); }

}  // namespace veltrane::editors
