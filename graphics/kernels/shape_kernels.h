#pragma once
// The per-mode loops of the software drawer's lines, polygon spans and circles, and the two
// segment clippers they share. Every kernel clips to the target's clip rectangle itself and
// writes only pixels inside it; the lookups return nullptr for a mode outside 1 to 26. Kernels
// raise nothing, allocate nothing per pixel and take no lock: the thread that paints calls them.

#include <cstdint>

#include "core/base/inline_array.h"
#include "graphics/bitmap/image_memory.h"
#include "graphics/bitmap/point_arrays.h"
#include "graphics/kernels/blend_mode.h"

namespace veltrane::inline graphics {

class YBitmap;

// ---- Segment clippers ----

/// Cuts the segment p-q to the inclusive rectangle; afterwards p is the left end (equal x keeps
/// the order). Intersections truncate toward zero; products are formed in 64 bits. False when
/// nothing is left or the rectangle is empty.
bool ClipLineToRect(const YPixelRect& rect, YPixelPoint& p, YPixelPoint& q);
/// The same in doubles without truncation. A rectangle of zero width or height (right <= left +
/// 1e-10) passes nothing.
bool ClipLineF(const YRectF& rect, YPointF& p, YPointF& q);

// ---- Lines ----

/// One-pixel anti-aliased line between integer points, both clipped ends at full coverage; a
/// segment and its reverse plot the same pixels. The colour is 0xAARRGGBB.
using IntegerLineKernel = void (*)(YBitmap& target, YPixelPoint from, YPixelPoint to, const uint32_t& colour);
IntegerLineKernel DrawLineFor(BlendMode mode);

/// One-pixel anti-aliased line between points in doubles: samples one unit of length apart, each
/// spread over the 2 x 2 pixels around it. The points are clipped and ordered in place (callers
/// pass copies); a coordinate that is not finite draws nothing.
using FloatLineKernel = void (*)(YBitmap& target, YPointF& from, YPointF& to, const uint32_t& colour);
FloatLineKernel DrawLineFFor(BlendMode mode);

// ---- Polygon spans ----

/// One non-horizontal edge of a closed vertex path, from its upper to its lower end.
struct PolygonEdge {
    int32_t xFixed;  // topX in 16.16 (wrapped to 32 bits) when handed over
    int32_t topX;
    int32_t topY;  // the first row the edge is active on
    int32_t bottomX;
    int32_t bottomY;    // the last row; always greater than topY
    int32_t direction;  // +1 when the path runs down the edge, -1 when it runs up
};

/// Stable sort by topY, then xFixed, bottomX, topX.
void SortEdgesByStartRow(AlignedArray<PolygonEdge>& edges);

/// Fills the closed paths of the edge list by the non-zero winding rule, each span's pixels
/// from the ceiling of its opening edge to the floor of its closing edge, every pixel at most
/// once per call, at full coverage. The list is sorted in place; x is exact for every int32
/// coordinate, and rows above the clip are skipped without being walked.
using SpanFillKernel = void (*)(YBitmap& target, AlignedArray<PolygonEdge>& edges, const uint32_t& colour);
SpanFillKernel FillEdgeSpansFor(BlendMode mode);

// ---- Circles ----

/// Anti-aliased outline (Circle) or disc (FillCircle) around a whole-pixel centre. Radii 0 to
/// 46340 draw; a negative or larger radius, or a centre whose x or y plus or minus the radius
/// leaves int32, draws nothing.
using CircleKernel = void (*)(YBitmap& target, YPixelPoint centre, int32_t radius, const uint32_t& colour);
CircleKernel CircleFor(BlendMode mode);
CircleKernel FillCircleFor(BlendMode mode);

}  // namespace veltrane::inline graphics
