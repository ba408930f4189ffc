#pragma once
// Lines of controls: YSideLayout docks a strip at one side of the area it is given ("left",
// "right", "top", "bottom") and hands the rest on; YStackLayout ("horizontal", "vertical") fills
// the whole area with one line and hands on nothing. Controls on the line share the free length
// by their layout ratios; a ratio of 0 keeps the control's own size. GUI thread.

#include <cstdint>

#include "gui/control/layout.h"

namespace veltrane::inline gui {

/// What summing a line found: ratio sum, fixed length, the plastic lengths with and without a
/// ratio, and the number of shown controls.
struct LineSums {
    int32_t ratioSum = 0;
    int32_t fixed = 0;
    int32_t plasticRatio = 0;
    int32_t plasticFixed = 0;
    int32_t count = 0;
};

class YSideLayout : public YLayout {
public:
    enum Side : int32_t { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };

    /// A side layout of the owner; AppendLayout (layouts.h) hands it to the owner.
    YSideLayout(YControl& owner, int32_t side) : YLayout(owner), direction(side) {}

    /// Throws YException ("Invalid side-layout direction.") for a direction outside 0..3.
    YPixelRect Arrange(YControl& owner, const YPixelRect& area) override;
    void Measure(YControl& owner, LayoutAccumulators& sums, const SizeMeasure& measure) override;
    void MeasureForLayout(YControl& owner, LayoutAccumulators& sums) override;
    uint8_t GetResizableAxes() override;
    /// "space": the room after the control on the line.
    void ReadChildXml(YControl& control, YXmlNode& element) override;

    // The line algorithms, shared with the stack and corner layouts.
    /// Sums a vertical line of width `width`; plastic controls get their heights written.
    LineSums SumColumn(int32_t width, const SizeMeasure& measure, int32_t gap) {
        return SumLine(width, measure, gap, true);
    }
    /// Sums a horizontal line of height `height`; plastic controls get their widths written.
    LineSums SumRow(int32_t height, const SizeMeasure& measure, int32_t gap) {
        return SumLine(height, measure, gap, false);
    }
    /// The minimal height of a vertical line with fixed part `fixed` (at least 0).
    int32_t ColumnMinHeight(int32_t fixed, int32_t ratioSum, const SizeMeasure& measure, int32_t gap) const;
    /// The minimal width of a horizontal line, not clamped.
    int32_t RowMinWidth(int32_t fixed, int32_t ratioSum, const SizeMeasure& measure, int32_t gap) const;
    void PlaceColumn(const YPixelRect& rect, int32_t fixed, int32_t ratioSum, int32_t gap);
    void PlaceRow(const YPixelRect& rect, int32_t fixed, int32_t ratioSum, int32_t gap);

    int32_t direction;     // 0 left, 1 right, 2 top, 3 bottom (a stack: 0 horizontal, 1 vertical)
    bool reverse = false;  // the line starts at its far end, last control first

private:
    LineSums SumLine(int32_t across, const SizeMeasure& measure, int32_t gap, bool vertical);
    /// With no or one shown control the line is placed at once (the one fills the rectangle).
    bool PlacedAlone(const YPixelRect& rect);
};

class YStackLayout : public YSideLayout {
public:
    enum Direction : int32_t { kHorizontal = 0, kVertical = 1 };

    YStackLayout(YControl& owner, int32_t stackDirection) : YSideLayout(owner, stackDirection) {}

    /// Places the line in the whole area and returns the empty area.
    YPixelRect Arrange(YControl& owner, const YPixelRect& area) override;
    void Measure(YControl& owner, LayoutAccumulators& sums, const SizeMeasure& measure) override;
    void MeasureForLayout(YControl& owner, LayoutAccumulators& sums) override;
    uint8_t GetResizableAxes() override;
};

}  // namespace veltrane::inline gui
