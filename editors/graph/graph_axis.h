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
#include "core/threads/lock.h"
#include "core/text/ystring.h"
#include "graphics/bitmap/image_memory.h"

class YDrawer;
class YFont;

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
    int32_t gap = 4;             // free pixels between two captions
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
