#pragma once
// GraphAxis: the labelled marks of one graph axis over its normalised range 0..1 (percent,
// integer, step, time or bar-and-beat marks, or an owner's own), and the layout that decides at
// each paint which captions fit into the visible window and which marks become plain grid lines.
// The axis paints nothing; the graph editor paints what Layout returns. GUI thread; the lock
// guards the mark list against an owner that refills it while the editor lays it out.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/events/caption_ref.h"
#include "core/base/lock.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline graphics {
class YDrawer;
class YFont;
}  // namespace veltrane::inline graphics

namespace veltrane::editors {

class YGraphEditor;

/// One mark of an axis. Layout writes the pixel, zoomed, size and rectangle fields; they are
/// scratch values between calls.
struct AxisMark {
    YCaptionRef caption;
    double pixelPosition = 0.0;
    double value = 0.0;  // 0..1 of the axis range
    double zoomedPosition = 0.0;
    int32_t captionSize = 0;  // pixels along the axis
    YPixelRect rect;
    int8_t level = 0;  // 0 major .. 3 finest

    // A time mark's caption is made when it is first needed: these say which text it gets.
    int32_t pendingMilliseconds = 0;
    bool captionPending = false;
    bool pendingShowsMilliseconds = false;
    // The measured size is kept while font and orientation stay the same.
    const YFont* measuredFont = nullptr;
    int32_t measuredFontIndex = -2;
    int32_t measuredOrientation = 0;
};

/// A placed mark as Layout returns it: shares the mark's caption.
struct AxisLabel {
    YCaptionRef caption;
    double pixelPosition = 0.0;
    double value = 0.0;
    double zoomedPosition = 0.0;
    int32_t captionSize = 0;
    YPixelRect rect;
};

struct AxisGridEntry {
    double pixelPosition = 0.0;
    double value = 0.0;  // 0..1 of the axis range
};

/// What Layout returns; the caller owns it and passes it in empty.
struct AxisLayout {
    std::vector<AxisLabel> labels;  // sorted by pixel position along the axis
    std::vector<AxisGridEntry> grid;
};

struct AxisLayoutOptions {
    int32_t gap = 4;              // free pixels between two captions
    bool measureCaptions = true;  // false: every caption counts as 0 pixels long
};

class GraphAxis {
public:
    enum Orientation : int32_t { kHorizontal = 1, kVertical = 2 };
    /// Layout keeps grid lines at least this many pixels apart on average: a level whose
    /// visible marks would crowd closer gives no grid lines, and only every so many of its marks
    /// (a round step: 1, 2, 5, 10, 20 ...) compete for captions.
    static constexpr int32_t kMinGridSpacing = 4;

    GraphAxis();
    virtual ~GraphAxis();
    GraphAxis(const GraphAxis&) = delete;
    GraphAxis& operator=(const GraphAxis&) = delete;

    struct Subdivisions {
        int32_t first = 1;
        int32_t second = 1;
        int32_t step = 1;
        bool operator==(const Subdivisions&) const = default;
    };
    /// The two finer intervals and the mark step that go with a major interval.
    static Subdivisions ChooseSubdivisions(int32_t major);

    // The range operations drop every mark, then add the new ones in increasing value order.
    // A major of 0 or less reads as 1; to <= from leaves the axis empty.
    /// Marks from..to captioned "v%".
    void SetPercentRange(int32_t from, int32_t to, int32_t major);
    /// Marks from..to captioned with the number.
    void SetIntegerRange(int32_t from, int32_t to, int32_t major);
    /// Marks from..to-1 captioned with the number, and an uncaptioned end mark at 1.
    void SetStepRange(int32_t from, int32_t to, int32_t major);
    /// Time marks in seconds; a major below 0.001 s reads as 0.001 s. Captions are made when
    /// Layout first needs them.
    void SetTimeRange(double from, double to, double major);
    /// The marks SetTimeRange would make, for ranges of any length, of which the axis holds only
    /// those the pixels can show. Layout makes them for the axis length and window it is given:
    /// all of them (exactly SetTimeRange's) while there are at most kShownMarksPerPixel marks per
    /// pixel of the axis; above that, the two ends and, in the window and a caption's width
    /// around it, every round-step-th mark (1, 2, 5, 10, 20 ...) counted from the first, no closer
    /// than kMinGridSpacing pixels, so they stay put while the view scrolls. Until the first
    /// Layout the axis holds the two ends. AddMark after it is lost at the next Layout.
    void SetShownTimeRange(double from, double to, double major);
    static constexpr int32_t kShownMarksPerPixel = 16;
    /// Appends one level-0 mark sharing the caption.
    void AddMark(double value, const YCaptionRef& caption);
    /// Drops every mark.
    void Clear();

    /// Lays the marks out along the rectangle (orientation 1 horizontal, else vertical) for the
    /// visible window zoomStart..zoomEnd of 0..1; a font index other than -1 is given to the
    /// measured captions. Fills `result` (which must be empty) and returns whether the axis
    /// should be drawn with its captions: false for an empty axis, an empty window, or a narrow
    /// window with fewer than four visible marks. There are never more grid entries than the
    /// pixel length along the axis / kMinGridSpacing. Throws YException when the lock fails.
    virtual bool Layout(YDrawer& drawer, const YPixelRect& rect, int32_t orientation, AxisLayout& result,
                        const AxisLayoutOptions& options, double zoomStart, double zoomEnd, int32_t fontIndex);

    int32_t MarkCount() const { return static_cast<int32_t>(marks_.size()); }
    /// The mark (its caption made first when it is still pending). Not under the lock.
    const AxisMark& Mark(int32_t index);
    /// The mark's caption text ("" without a text caption).
    YString MarkText(int32_t index);

    YCriticalSection& Lock() { return *lock_; }

protected:
    /// Appends without the lock (for constructors and range operations after the drop).
    void Append(AxisMark mark) {
        marks_.push_back(std::move(mark));
        levelsDirty_ = true;
    }

private:
    void FillIntegerMarks(int32_t from, int32_t to, int32_t major, bool percent, bool stepMarks);
    /// The marks of the time range in `time_` with index first..last (every stride-th from 0 in
    /// between, and always the two ends when inside), appended in index order.
    void AppendTimeMarks(int64_t first, int64_t last, int64_t stride);
    /// Remakes the marks of a shown time range for the window and axis length (in pixels).
    void MakeShownTimeMarks(double zoomStart, double zoomEnd, double length);
    static void MakePendingCaption(AxisMark& mark);
    int32_t Measure(YDrawer& drawer, AxisMark& mark, int32_t orientation, int32_t fontIndex);
    void IndexLevels();

    std::unique_ptr<YCriticalSection> lock_;
    std::vector<AxisMark> marks_;
    // The marks of each level 0..3 in index order, so Layout visits only the marks of a
    // level inside the visible window (by binary search when the values rise with the index).
    std::vector<int32_t> levels_[4];
    bool levelsDirty_ = true;
    bool valuesRise_ = true;
    int32_t widestCaption_ = 0;  // the largest caption size measured so far

    // A time range as SetTimeRange reads it: mark k (0..last) stands at `from + k * step`
    // milliseconds of a range `span` milliseconds long; `wholeMs` false: at `from + k * step`
    // seconds, every mark major (the range not in whole milliseconds).
    struct TimeRange {
        bool wholeMs = true;
        int64_t fromMs = 0;
        int64_t major = 1;
        Subdivisions sub;
        bool showsMs = false;
        double span = 1.0;
        double from = 0.0;
        double to = 0.0;
        double step = 1.0;
        int64_t last = 0;
    };
    TimeRange time_;
    bool shownTime_ = false;  // the marks are SetShownTimeRange's, remade by Layout
    // What the shown time marks were last made for (length -1: not yet).
    double madeStart_ = 0.0;
    double madeEnd_ = 0.0;
    double madeLength_ = -1.0;
    int32_t madeMargin_ = 0;
};

/// Four bars of four beats over 0..1: "1", "1.2" .. "4.4" and an empty end mark.
class BarBeatAxis : public GraphAxis {
public:
    BarBeatAxis();
};

/// A pixel position truncated towards zero, saturating at the int32 limits (NaN: the lowest).
int32_t TruncatePixel(double value);

/// The value as a percentage ("50.0%", "0.50%"); the graph editor's default value text.
YString FormatPercentValue(const YGraphEditor& editor, double value);
/// The value with two decimals ("1.25", "3.00").
YString FormatTwoDecimals(const YGraphEditor& editor, double value);

}  // namespace veltrane::editors
