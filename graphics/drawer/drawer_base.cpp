// The operations every drawer shares, built only from its virtual ones: bitmap layouts,
// nine-slice frames, gradients, the clip scope and the entry for aligned text.
#include <algorithm>
#include <climits>
#include <initializer_list>
#include <cmath>
#include <utility>

#include "core/base/exception.h"
#include "core/base/saturate.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "graphics/drawer/style_shape.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"

namespace veltrane::inline graphics {

// The order follows the values PaintBitmapLayout tests: index 4, "Disabled", is the lowest value
// with bit 2 set, which draws nothing.
const char* const kBitmapLayoutNames[6] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled", ""};
const char* const kGradientTypeNames[9] = {"Vertical",
                                           "Vertical inverted",
                                           "Vertical double",
                                           "Vertical double inverted",
                                           "Horizontal",
                                           "Horizontal inverted",
                                           "Horizontal double",
                                           "Horizontal double inverted",
                                           ""};

namespace {

/// A corner size scaled and truncated, held within int32 (NaN gives 0).
int64_t ScaledCorner(double scale, int32_t corner) {
    // The size is cut toward zero, so a corner of 5 at scale 0.75 (3.75) becomes 3 pixels.
    const double size = scale * corner;
    // NaN is the one value that differs from itself. The clamp comes before the cast because
    // converting a double beyond the integer's range is undefined.
    return size == size ? static_cast<int64_t>(std::clamp(size, -2147483648.0, 2147483647.0)) : 0;
}

/// A rectangle from 64-bit corners, each held within int32.
YPixelRect RectOf(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    // Callers add and subtract in 64 bits and narrow here, so an edge near the int32 limits stops
    // at the limit and does not wrap to the other side.
    return {Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
}

/// The colour of gradient step f (0 to 255) between two colours, byte by byte.
uint32_t GradientColour(uint32_t from, uint32_t to, uint32_t f) {
    // Both end colours are returned exactly. The mix below divides by 256 while its weights add up
    // to 255, so a byte of 255 would come out as 254 even at the ends.
    if (f == 0) return from;
    if (f == 255) return to;
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        // From 0 to 255 at step 100 this gives 25500 >> 8 = 99. Alpha is mixed like the other
        // three bytes.
        colour |= (((b * f + a * (255 - f)) >> 8) & 0xFF) << shift;
    }
    return colour;
}

}  // namespace

void YDrawer::PaintBitmapLayout(const YPixelRect& rect, const YBitmap& bitmap, const YPixelRect& sourceRect,
                                BitmapLayout layout, uint8_t alpha, BlendMode mode) {
    const auto value = static_cast<uint8_t>(layout);
    // Values 4 to 7 all have bit 2 set and end here, so the throwing default is reached by values
    // such as 8, above 3 with that bit clear. An empty bitmap returns before the value is checked.
    if ((value & 4) != 0 || bitmap.Width() <= 0 || bitmap.Height() <= 0) return;
    switch (value) {
        case 0: StretchBlt(rect, bitmap, sourceRect, alpha, mode); return;
        case 1: StretchBltV(rect, bitmap, sourceRect, alpha, mode); return;
        case 2: StretchBltH(rect, bitmap, sourceRect, alpha, mode); return;
        case 3: PatBlt(rect, bitmap, sourceRect, alpha, mode); return;
        default: throw YException("Invalid bitmap layout flags specified for processing.", YException::kInvalidArgument);
    }
}

// Draws the top and bottom edges, then the corners, the two sides and the centre. The pieces meet
// without overlapping, so a translucent image is not blended twice along the seams. Opposite
// corners are first limited by the bitmap's size, then shrunk by one common scale if the
// destination is too small for them.
double YDrawer::PaintNineSlice(const YPixelRect& rect, const YBitmap& bitmap, const YPixelRect& sourceRect, int32_t cx,
                               int32_t cy, BitmapLayout centre, BitmapLayout horizontalEdges, BitmapLayout verticalEdges,
                               uint8_t alpha, BlendMode mode, double scale) {
    if (bitmap.Width() < 1 || bitmap.Height() < 1) return 1.0;
    const int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const int64_t sl = sourceRect.left, st = sourceRect.top, sr = sourceRect.right, sb = sourceRect.bottom;
    // Inclusive edges make these one less than the pixel counts, which is why the fit test below
    // adds 1.
    const int64_t w = r - l, h = b - t;
    const bool unscaled = std::fabs(scale - 1.0) < 1e-10;
    // At equal size and unscaled corners, nine slices would land pixel for pixel where one copy
    // puts them. The three layouts are not consulted on this path.
    if (w == sr - sl && h == sb - st && ((cx == 0 && cy == 0) || unscaled)) {
        BitBlt(rect, bitmap, YPixelPoint{sourceRect.left, sourceRect.top}, alpha, mode);
        return 1.0;
    }
    // Half of the width less one leaves at least one bitmap column between the two corners: width
    // 10 caps cx at 4, width 9 also at 4.
    cx = std::min(cx, (bitmap.Width() - 1) / 2);
    cy = std::min(cy, (bitmap.Height() - 1) / 2);
    // Without corners on either axis there are no edges, and the whole rectangle is treated as the
    // centre.
    if (cx <= 0 && cy <= 0) {
        PaintBitmapLayout(rect, bitmap, sourceRect, centre, alpha, mode);
        return 1.0;
    }
    // For corners of 10, a target 20 pixels wide (w = 19) still fits, while 19 pixels force
    // scaling.
    const bool scaled = w + 1 < 2 * int64_t{cx} || h + 1 < 2 * int64_t{cy} || !unscaled;
    int64_t dcx = cx, dcy = cy;
    if (scaled) {
        // Each axis can only lower the scale, and both share it so that the corners keep their
        // proportions. With w = 15 and cx = 10 the limit is 15 / 20 = 0.75, giving corners of 7
        // and leaving 2 of the 16 columns between them. The test for cx > 0 also prevents a
        // division by zero.
        if (cx > 0 && static_cast<double>(w) / (2.0 * cx) <= scale) scale = static_cast<double>(w) / (2.0 * cx);
        if (cy > 0 && static_cast<double>(h) / (2.0 * cy) <= scale) scale = static_cast<double>(h) / (2.0 * cy);
        dcx = ScaledCorner(scale, cx);
        dcy = ScaledCorner(scale, cy);
    }
    // Scaling can cut a corner size to 0. The edges on that axis are then left out, and the pieces
    // drawn later reach the rectangle's border.
    if (dcy >= 1) {
        PaintBitmapLayout(RectOf(l + dcx, t, r - dcx, t + dcy - 1), bitmap, RectOf(sl + cx, st, sr - cx, st + cy - 1),
                          horizontalEdges, alpha, mode);
        PaintBitmapLayout(RectOf(l + dcx, b - dcy + 1, r - dcx, b), bitmap, RectOf(sl + cx, sb - cy + 1, sr - cx, sb),
                          horizontalEdges, alpha, mode);
    }
    if (dcy >= 1 && dcx >= 1) {
        // Each entry pairs a destination with its source square. Destinations use the scaled size
        // dcx by dcy, sources the bitmap's own cx by cy.
        const YPixelRect corners[4][2] = {
            {RectOf(l, t, l + dcx - 1, t + dcy - 1), RectOf(sl, st, sl + cx - 1, st + cy - 1)},
            {RectOf(l, b - dcy + 1, l + dcx - 1, b), RectOf(sl, sb - cy + 1, sl + cx - 1, sb)},
            {RectOf(r - dcx + 1, t, r, t + dcy - 1), RectOf(sr - cx + 1, st, sr, st + cy - 1)},
            {RectOf(r - dcx + 1, b - dcy + 1, r, b), RectOf(sr - cx + 1, sb - cy + 1, sr, sb)},
        };
        for (const auto& [destination, source] : corners) {
            // Unscaled corners have equal source and destination sizes, so a plain copy is enough.
            if (scaled) StretchBlt(destination, bitmap, source, alpha, mode);
            else BitBlt(destination, bitmap, YPixelPoint{source.left, source.top}, alpha, mode);
        }
    }
    // The sides run between the corner rows, starting at t + dcy and ending at b - dcy, so they do
    // not touch the corners.
    if (dcx >= 1) {
        PaintBitmapLayout(RectOf(l, t + dcy, l + dcx - 1, b - dcy), bitmap, RectOf(sl, st + cy, sl + cx - 1, sb - cy),
                          verticalEdges, alpha, mode);
        PaintBitmapLayout(RectOf(r - dcx + 1, t + dcy, r, b - dcy), bitmap, RectOf(sr - cx + 1, st + cy, sr, sb - cy),
                          verticalEdges, alpha, mode);
    }
    // This piece is handed on even when the corners use up the target: 20 columns with corners of
    // 10 give l + 10 to l + 9, a range without pixels.
    PaintBitmapLayout(RectOf(l + dcx, t + dcy, r - dcx, b - dcy), bitmap, RectOf(sl + cx, st + cy, sr - cx, sb - cy),
                      centre, alpha, mode);
    return scale;
}

// Draws each visible row or column as its own one-pixel rectangle. The loop covers the overlap of
// the rectangle and the clip, so its cost depends on what is visible.
void YDrawer::FillGradientLines(const YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction, BlendMode mode) {
    if (rect.IsEmpty()) return;
    const YPixelRect clip = GetClipRect();
    const bool columns = direction == 1;
    const int32_t start = columns ? rect.left : rect.top;
    const int32_t end = columns ? rect.right : rect.bottom;
    const int32_t first = std::max(start, columns ? clip.left : clip.top);
    const int32_t last = std::min(end, columns ? clip.right : clip.bottom);
    int64_t span = int64_t{end} - start;
    // A rectangle one line thick has a span of 0, which would divide by zero below.
    if (span < 2) span = 1;
    // Positions count from the unclipped edge, so a clipped gradient matches the whole one.
    for (int64_t p = first; p <= last; ++p) {
        const auto f = static_cast<uint32_t>((255 * (p - start)) / span) & 0xFF;
        const auto at = static_cast<int32_t>(p);
        // FillRectangle takes a rectangle it may reorder, so every line needs a variable of its
        // own.
        YPixelRect line = columns ? YPixelRect{at, rect.top, at, rect.bottom} : YPixelRect{rect.left, at, rect.right, at};
        FillRectangle(line, GradientColour(from, to, f), mode);
    }
}

namespace {

/// The two halves of a double gradient: the first from `first` to `second`, the second back.
void SplitGradient(YDrawer& drawer, const YPixelRect& rect, uint32_t first, uint32_t second, bool upperLower,
                   int32_t direction, BlendMode mode) {
    YPixelRect a = rect, b = rect;
    if (upperLower) {
        // The sum is made in 64 bits because two int32 edges can overflow. Rows 0 to 9 split into
        // 0 to 4 and 5 to 9; with an odd count, as in 0 to 10, the first half gets the extra row.
        const auto mid = static_cast<int32_t>((int64_t{rect.top} + rect.bottom) / 2);
        a.bottom = mid;
        b.top = Clamp32(int64_t{mid} + 1);
    } else {
        const auto mid = static_cast<int32_t>((int64_t{rect.left} + rect.right) / 2);
        a.right = mid;
        b.left = Clamp32(int64_t{mid} + 1);
    }
    // The second call swaps the colours, so both halves reach `second` where they meet and `first`
    // lies on the outer edges.
    drawer.FillRectangleGradient(a, first, second, direction, mode);
    drawer.FillRectangleGradient(b, second, first, direction, mode);
}

}  // namespace

void YDrawer::FillGradientByType(const YPixelRect& rect, uint32_t from, uint32_t to, GradientType type, BlendMode mode) {
    // The gradient operation may put the corners in order, so it gets a copy and the caller's
    // constant rectangle stays as it is.
    YPixelRect whole = rect;
    switch (type) {
        case GradientType::Vertical: FillRectangleGradient(whole, from, to, 0, mode); return;
        case GradientType::VerticalInverted: FillRectangleGradient(whole, to, from, 0, mode); return;
        case GradientType::Horizontal: FillRectangleGradient(whole, from, to, 1, mode); return;
        case GradientType::HorizontalInverted: FillRectangleGradient(whole, to, from, 1, mode); return;
        // The flag true places the halves one above the other, and direction 0 runs the colour
        // along y within each. The horizontal double types use false and 1. Inverted types just
        // exchange the colours.
        case GradientType::VerticalDouble: SplitGradient(*this, rect, from, to, true, 0, mode); return;
        case GradientType::VerticalDoubleInverted: SplitGradient(*this, rect, to, from, true, 0, mode); return;
        case GradientType::HorizontalDouble: SplitGradient(*this, rect, from, to, false, 1, mode); return;
        case GradientType::HorizontalDoubleInverted: SplitGradient(*this, rect, to, from, false, 1, mode); return;
    }
}

void YDrawer::FillGradientMirrored(const YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction, BlendMode mode) {
    // Direction 2 has two effects: it selects upper and lower halves here and, not being 1, makes
    // the colour run along y inside them.
    SplitGradient(*this, rect, from, to, direction == 2, direction, mode);
}

// ---- Style shapes ----

void YDrawer::PaintShapeVerticalBars(const StyleShape& shape, int32_t inset, bool left, bool right) {
    const YPixelRect& r = shape.rect;
    // Widening to int64_t makes the sums below 64-bit, so a huge width or inset saturates in
    // RectOf.
    const int64_t b = shape.borderWidth, i = inset;
    YPixelRect bar;
    if (left) {
        // The bar lies inside the shape's rectangle: a width of 3 at left edge 10 covers columns
        // 10 to 12.
        bar = RectOf(r.left, r.top + i, r.left + b - 1, r.bottom - i);
        FillRectangle(bar, shape.borderColour, shape.borderMode);
    }
    if (right) {
        // Mirrored from the right edge: a width of 3 at right edge 20 covers columns 18 to 20.
        bar = RectOf(r.right - b + 1, r.top + i, r.right, r.bottom - i);
        FillRectangle(bar, shape.borderColour, shape.borderMode);
    }
}

void YDrawer::PaintShapeHorizontalBars(const StyleShape& shape, int32_t inset, bool top, bool bottom) {
    const YPixelRect& r = shape.rect;
    // As with the vertical bars, the inset shortens both ends, so a caller can leave the corners
    // to whatever else it draws there.
    const int64_t b = shape.borderWidth, i = inset;
    YPixelRect bar;
    if (top) {
        bar = RectOf(r.left + i, r.top, r.right - i, r.top + b - 1);
        FillRectangle(bar, shape.borderColour, shape.borderMode);
    }
    if (bottom) {
        bar = RectOf(r.left + i, r.bottom - b + 1, r.right - i, r.bottom);
        FillRectangle(bar, shape.borderColour, shape.borderMode);
    }
}

namespace {

bool Visible(uint32_t colour) { return (colour >> 24) != 0; }

/// The fill of the square forms: the rectangle, shrunk by the border width when the border
/// shows, in the fill colour or the gradient to the second colour.
void PaintShapeFill(YDrawer& drawer, const StyleShape& shape) {
    // The first fill colour alone decides: with its alpha at 0 no gradient is drawn, whatever the
    // second colour is.
    if (!Visible(shape.fillColour)) return;
    // The fill stops where the border begins, so a translucent border does not blend over it. An
    // invisible border takes no room, and the fill then covers the whole rectangle.
    const int64_t b = Visible(shape.borderColour) ? shape.borderWidth : 0;
    const YPixelRect& r = shape.rect;
    YPixelRect fill = RectOf(r.left + b, r.top + b, r.right - b, r.bottom - b);
    if (shape.fillColour == shape.fillColour2) drawer.FillRectangle(fill, shape.fillColour, shape.fillMode);
    else drawer.FillGradientByType(fill, shape.fillColour, shape.fillColour2, shape.gradient, shape.fillMode);
}

/// The border of the side-bar corner types; false for any other type.
bool PaintShapeBars(YDrawer& drawer, const StyleShape& shape) {
    // The width also serves as the inset, so each bar ends b pixels before the corners. The result
    // tells PaintShape whether the border has been dealt with or still needs an outline.
    const int32_t b = shape.borderWidth;
    switch (shape.corner) {
        case CornerType::RoundLeftLine: drawer.PaintShapeVerticalBars(shape, b, true, false); return true;
        case CornerType::RoundRightLine: drawer.PaintShapeVerticalBars(shape, b, false, true); return true;
        case CornerType::RoundLeftRightLine: drawer.PaintShapeVerticalBars(shape, b, true, true); return true;
        case CornerType::RoundTopLine: drawer.PaintShapeHorizontalBars(shape, b, true, false); return true;
        case CornerType::RoundBottomLine: drawer.PaintShapeHorizontalBars(shape, b, false, true); return true;
        case CornerType::RoundTopBottomLine: drawer.PaintShapeHorizontalBars(shape, b, true, true); return true;
        default: return false;
    }
}

void AppendPoints(InlinePointArray32& points, std::initializer_list<std::pair<int64_t, int64_t>> list) {
    // Polygon corners are computed in 64 bits as well and saturate when stored.
    for (const auto& [x, y] : list) points.Append({Clamp32(x), Clamp32(y)});
}

/// The form with the corners cut off by d, for a border narrower than d.
void PaintCutCorners(YDrawer& drawer, const StyleShape& shape) {
    const int64_t l = shape.rect.left, t = shape.rect.top, r = shape.rect.right, bm = shape.rect.bottom;
    const int64_t b = shape.borderWidth, d = shape.cornerSize;
    const YPixelPoint origin{};
    InlinePointArray32 points;
    // A border of at most one pixel can share its outline with the fill: the same eight points
    // serve the polygon and the line.
    if (b < 2) {
        AppendPoints(points,
                     {{l, t + d}, {l, bm - d}, {l + d, bm}, {r - d, bm}, {r, bm - d}, {r, t + d}, {r - d, t}, {l + d, t}});
        if (Visible(shape.fillColour)) drawer.FillPolygon(points, shape.fillColour, shape.fillMode, origin);
        if (Visible(shape.borderColour)) {
            // The first point is repeated to close the outline. This has to follow the fill, which
            // uses the eight points alone.
            points.Append(points[0]);
            drawer.PolyLine(points, LinePaint{shape.borderColour, 1, shape.borderMode}, origin);
        }
        return;
    }
    if (Visible(shape.fillColour)) {
        // For a thicker border the filled octagon is drawn in from the edges by about the border
        // width, leaving the rim to the quads and bars below.
        AppendPoints(points, {{l + b, t + d},
                              {l + b, bm - d},
                              {l + d, bm - b},
                              {r - d, bm - b},
                              {r - b + 1, bm - d},
                              {r - b + 1, t + d},
                              {r - d, t + b - 1},
                              {l + d, t + b - 1}});
        drawer.FillPolygon(points, shape.fillColour, shape.fillMode, origin);
    }
    if (!Visible(shape.borderColour)) return;
    // Each row is one slanted piece of the rim, joining the end of a side bar to the end of a top
    // or bottom bar. With l = t = 0, d = 6 and b = 2 the first is (0,6), (2,6), (7,2), (7,0).
    const std::pair<int64_t, int64_t> corners[4][4] = {
        {{l, t + d}, {l + b, t + d}, {l + d + 1, t + b}, {l + d + 1, t}},
        {{l, bm - d - 1}, {l + b, bm - d - 1}, {l + d + 1, bm - b}, {l + d + 1, bm}},
        {{r, bm - d - 1}, {r - b, bm - d - 1}, {r - d, bm - b}, {r - d, bm}},
        {{r, t + d}, {r - b, t + d}, {r - d, t + b}, {r - d, t}},
    };
    for (const auto& corner : corners) {
        InlinePointArray32 quad;
        AppendPoints(quad, {corner[0], corner[1], corner[2], corner[3]});
        drawer.FillPolygon(quad, shape.borderColour, shape.borderMode, origin);
    }
    // The straight bars start past the cut corners, at d + 1, which is 7 in the example above and
    // matches the x where the slanted piece ends.
    const int32_t inset = Clamp32(d + 1);
    drawer.PaintShapeVerticalBars(shape, inset, true, true);
    drawer.PaintShapeHorizontalBars(shape, inset, true, true);
}

/// Quarter discs of radius b at the outer corners, each clipped to its b x b corner square.
void PaintRoundExterior(YDrawer& drawer, const StyleShape& shape) {
    const int64_t l = shape.rect.left, t = shape.rect.top, r = shape.rect.right, bm = shape.rect.bottom;
    const int64_t b = shape.borderWidth;
    const YPixelRect squares[4] = {RectOf(l, t, l + b - 1, t + b - 1), RectOf(l, bm - b + 1, l + b - 1, bm),
                                   RectOf(r - b + 1, bm - b + 1, r, bm), RectOf(r - b + 1, t, r, t + b - 1)};
    // The centres are listed in the same order as the squares, since one index picks both. A
    // centre lies b pixels in from both edges, so the circle of radius b just reaches them.
    const YPixelPoint centres[4] = {{Clamp32(l + b), Clamp32(t + b)},
                                    {Clamp32(l + b), Clamp32(bm - b)},
                                    {Clamp32(r - b), Clamp32(bm - b)},
                                    {Clamp32(r - b), Clamp32(t + b)}};
    for (int corner = 0; corner < 4; ++corner) {
        // Intersecting keeps the caller's clip in force. The scope ends with each pass, so the
        // next corner starts again from the original clip.
        const DrawerClipScope scope(drawer, squares[corner], true);
        // An empty scope leaves the drawer's clip unchanged, so without this test the full disc
        // would be painted under the old clip.
        if (!scope.Empty()) drawer.FillCircle(centres[corner], shape.borderWidth, shape.borderColour, shape.borderMode);
    }
    // Insets of b keep the bars out of the corner squares, where a translucent colour would
    // otherwise be blended twice.
    drawer.PaintShapeVerticalBars(shape, shape.borderWidth, true, true);
    drawer.PaintShapeHorizontalBars(shape, shape.borderWidth, true, true);
}

/// Rows narrowing toward the top and bottom edges, then the side bars.
void PaintTriangleExterior(YDrawer& drawer, const StyleShape& shape) {
    const int64_t l = shape.rect.left, t = shape.rect.top, r = shape.rect.right, bm = shape.rect.bottom;
    const int64_t b = shape.borderWidth;
    // Only the rows that can reach the clip are handed on: a huge border width stays cheap.
    const YPixelRect clip = drawer.GetClipRect();
    // Both ranges count rows inward from their own edge, 0 being the outermost. With t = 100, b =
    // 8 and a clip of rows 103 to 104, the upper range is 3 to 4. A range whose start exceeds its
    // end has no visible rows.
    const int64_t top[2] = {std::max<int64_t>(0, clip.top - t), std::min<int64_t>(b - 1, clip.bottom - t)};
    const int64_t bottom[2] = {std::max<int64_t>(0, bm - clip.bottom), std::min<int64_t>(b - 1, bm - clip.top)};
    // One loop runs over the union of the two ranges, and each step may draw an upper row, a lower
    // row or both.
    for (int64_t i = std::min(top[0], bottom[0]); i <= std::max(top[1], bottom[1]); ++i) {
        const bool upper = i >= top[0] && i <= top[1], lower = i >= bottom[0] && i <= bottom[1];
        if (!upper && !lower) {
            // The 1 is taken off because the loop adds it again. With runs 0 to 2 and 7 to 9, step
            // 3 sets i to 6 and the next step is 7.
            i = (i < bottom[0] ? bottom[0] : top[0]) - 1;  // jump over the rows between the two runs
            continue;
        }
        // The row's left end moves outward as i grows: for b = 4 it starts at l + 3, l + 2, l + 1
        // and finally l.
        YPixelRect row = RectOf(l + b - 1 - i, t + i, r - b + i, t + i);
        if (upper) drawer.FillRectangle(row, shape.borderColour, shape.borderMode);
        row = RectOf(l + b - 1 - i, bm - i, r - b + i, bm - i);
        if (lower) drawer.FillRectangle(row, shape.borderColour, shape.borderMode);
    }
    // The rows have covered the first and last b lines, so the side bars are inset by b and fill
    // the height between them.
    drawer.PaintShapeVerticalBars(shape, shape.borderWidth, true, true);
}

}  // namespace

// Sorts shapes into two groups. Plain ones get a square fill with bars or an outline; special ones
// need a corner size or a thick border and go to the rounded, cut or exterior painters. The fill
// comes before the border in every form.
void YDrawer::PaintShape(const StyleShape& shape) {
    const bool border = Visible(shape.borderColour), fill = Visible(shape.fillColour);
    if (!border && !fill) return;
    const int32_t b = shape.borderWidth, d = shape.cornerSize;
    const CornerType corner = shape.corner;
    const bool cornered = corner == CornerType::Round || corner == CornerType::Triangle;
    // Round and Triangle depend on the corner size, and without one they are drawn square. The
    // other types beyond Normal need a border of at least 2, below which they take the plain path.
    const bool special = cornered ? d > 0 : corner != CornerType::Normal && b >= 2;
    if (!special) {
        PaintShapeFill(*this, shape);
        // The side-bar types draw their chosen sides here even at width 1, and the full frame
        // below is skipped for them.
        if (!border || PaintShapeBars(*this, shape)) return;
        if (b <= 1) {
            // Rectangle may reorder the corners it is given, so it works on a copy of the constant
            // shape's rectangle.
            YPixelRect outline = shape.rect;
            Rectangle(outline, shape.borderColour, shape.borderMode);
            return;
        }
        // The vertical bars take the full height and the horizontal ones are inset by b, so each
        // corner is painted once.
        PaintShapeVerticalBars(shape, 0, true, true);
        PaintShapeHorizontalBars(shape, b, true, true);
        return;
    }
    if (corner == CornerType::Round) {
        // The corner size is passed as the radius of both calls. RoundRectangle takes no line
        // width, so the border width plays no part in this form.
        if (fill) FillRoundRectangle(shape.rect, d, shape.fillColour, shape.fillMode);
        if (border) RoundRectangle(shape.rect, d, shape.borderColour, shape.borderMode);
        return;
    }
    if (corner == CornerType::Triangle && b < d) {
        PaintCutCorners(*this, shape);
        return;
    }
    PaintShapeFill(*this, shape);
    if (!border) return;
    if (corner == CornerType::RoundExterior) PaintRoundExterior(*this, shape);
    else if (corner == CornerType::TriangleExterior) PaintTriangleExterior(*this, shape);
    else PaintShapeBars(*this, shape);
}

// This overload takes a changeable rectangle and prepares the drawing; the virtual one with a
// constant rectangle does the drawing itself. Which of the two a call reaches depends on the
// constness of its rectangle argument.
void YDrawer::AlignedTextOut(YFont& font, YPixelRect& rect, const YString& text, uint8_t flags, uint32_t colour,
                             BlendMode mode) {
    ExceptionGuard("YDrawer::AlignedTextOut", [&] {
        const uint32_t alpha = colour >> 24;
        if (alpha == 0 || !font.Face()) return;
        // The caller sees this change: its rectangle stays moved after the call, so passing the
        // same one again adds the origin twice. The early return above leaves it as it was.
        rect = RectOf(int64_t{rect.left} + origin_.x, int64_t{rect.top} + origin_.y, int64_t{rect.right} + origin_.x,
                      int64_t{rect.bottom} + origin_.y);
        // Adding 1 to alpha makes full opacity scale by exactly 256 / 256: alpha 255 with strength
        // 128 gives a shadow alpha of 128, and alpha 127 gives 64.
        const uint32_t shadow = (alpha + 1) * textShadowStrength_;
        if (font.Face()->LineHeight() >= 11 && (shadow >> 8) != 0) {
            const YPixelRect moved = RectOf(int64_t{rect.left} + 1, int64_t{rect.top} + 1, int64_t{rect.right} + 1,
                                            int64_t{rect.bottom} + 1);
            // The shadow uses the inverted text colour, one pixel right and down, and is drawn
            // first so that the text lies over it.
            AlignedTextOut(font, moved, text, flags, (shadow >> 8) << 24 | (~colour & 0x00FFFFFFu), mode);
        }
        // The constant view selects the virtual overload. Passing `rect` itself would pick this
        // same function again and recurse without end.
        AlignedTextOut(font, std::as_const(rect), text, flags, colour, mode);
    });
}

// ---- The clip scope ----

DrawerClipScope::DrawerClipScope(YDrawer& drawer, const YPixelRect& rect, bool intersect)
    : drawer_(drawer), saved_(drawer.GetClipRect()) {
    // The clip found on entry has already been saved, which Set needs for the intersection.
    Set(rect, intersect);
}

// Nested scopes must end in the reverse order of their creation, because each puts back the clip
// it found.
DrawerClipScope::~DrawerClipScope() { ClipRectGuard::Restore(*this); }

void DrawerClipScope::Set(const YPixelRect& rect, bool intersect) {
    YPixelRect clip = rect;
    // The intersection is with the saved clip, not the current one, so a later call can choose a
    // different area and is not limited by an earlier one.
    if (intersect)
        clip = {std::max(rect.left, saved_.left), std::max(rect.top, saved_.top), std::min(rect.right, saved_.right),
                std::min(rect.bottom, saved_.bottom)};
    // Nothing is set for an empty area, and the drawer keeps its present clip. Callers have to ask
    // Empty() before drawing.
    if (clip.IsEmpty()) {
        empty_ = true;
        return;
    }
    // Marks that a restore is due; a scope that never set a clip leaves the drawer alone when it
    // ends.
    changed_ = true;
    empty_ = false;
    drawer_.SetClipRect(clip);
}

void ClipRectGuard::Restore(DrawerClipScope& scope) noexcept {
    if (!scope.changed_) return;
    scope.drawer_.SetClipRect(scope.saved_);
    // Clearing the mark makes a repeated call do nothing, so restoring early and then running the
    // destructor sets the clip back once.
    scope.changed_ = false;
}

}  // namespace veltrane::inline graphics
