#pragma once
// YDrawer: the drawing interface every control paints through. A paint routine gets a drawer,
// asks it for the style's fonts, colours and metrics, and draws bitmaps, masks, text, lines,
// rectangles, circles and polygons with a BlendMode each. The drawers behind it paint into a
// YBitmap in memory (YDrawerToYBitmap) or through OpenGL, or forward with an offset.
// Rectangles are inclusive; a drawing operation with None or a mode outside 1 to 26 draws
// nothing. One thread at a time, the thread that paints; no lock.

#include <cstdint>

#include "core/base/ystring.h"
#include "graphics/bitmap/image_memory.h"
#include "graphics/bitmap/point_arrays.h"
#include "graphics/drawer/drawer_layouts.h"
#include "graphics/kernels/blend_mode.h"

namespace veltrane::inline graphics {

class GraphFillColors;
struct StyleShape;
class YAlphaMask;
class YBitmap;
class YFont;

/// The paint of the line operations. The software drawer draws one-pixel lines and does not read
/// the width; the OpenGL drawer takes it as its line width.
struct LinePaint {
    uint32_t colour = 0;  // 0xAARRGGBB
    int32_t width = 1;
    BlendMode mode = BlendMode::None;
};

class YDrawer {
public:
    YDrawer() = default;
    YDrawer(const YDrawer&) = delete;
    YDrawer& operator=(const YDrawer&) = delete;
    /// Frees nothing: a drawer owns none of what it draws with.
    virtual ~YDrawer() = default;

    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;

    // ---- Style operations: answered by the style (what it raises reaches the caller) ----
    virtual YAlphaMask& GetStdIcon(int32_t index) = 0;
    virtual YBitmap& GetStdBitmap(int32_t index) = 0;
    /// Index -1 is the owner control's font.
    virtual YFont& GetStdFont(int32_t index) = 0;
    virtual uint32_t GetStdColor(int32_t index) = 0;
    virtual uint32_t AdjustColor(uint32_t colour) = 0;
    virtual int32_t GetStdMetric(int32_t index) = 0;
    virtual int32_t ScaleX(int32_t length) = 0;
    virtual int32_t ScaleY(int32_t length) = 0;
    virtual uint8_t GetStateFlags() = 0;
    virtual void SetStateFlags(uint8_t flags) = 0;

    // ---- Clip: every drawing operation stays inside it ----
    virtual YPixelRect GetClipRect() = 0;
    /// Held within the target.
    virtual void SetClipRect(const YPixelRect& rect) = 0;

    // ---- Blits; alpha is a constant opacity that scales each source pixel's alpha ----
    /// Tiles `patternRect` of the pattern over the destination from its unclipped top-left corner.
    virtual void PatBlt(const YPixelRect& rect, const YBitmap& pattern, const YPixelRect& patternRect, uint8_t alpha,
                        BlendMode mode) = 0;
    /// `sourcePoint` is the source pixel that lands on the destination's top-left corner.
    virtual void BitBlt(const YPixelRect& rect, const YBitmap& source, YPixelPoint sourcePoint, uint8_t alpha,
                        BlendMode mode) = 0;
    /// The colour through the mask's coverage; the colour's alpha scales it.
    virtual void AlphaMask(const YPixelRect& rect, const YAlphaMask& mask, YPixelPoint maskPoint, uint32_t colour,
                           BlendMode mode) = 0;
    virtual void StretchBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                            BlendMode mode) = 0;
    /// Rounds the four edges to the nearest integers, halves to even, and draws through the
    /// integer StretchBlt.
    virtual void StretchBlt(const YRectF& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                            BlendMode mode);
    /// The whole mask with its top-left corner at `at`.
    virtual void AlphaMask(YPixelPoint at, const YAlphaMask& mask, uint32_t colour, BlendMode mode);
    /// The whole source with its top-left corner at `at`.
    virtual void BitBlt(YPixelPoint at, const YBitmap& source, uint8_t alpha, BlendMode mode);
    virtual void StretchBltH(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                             BlendMode mode) = 0;
    virtual void StretchBltV(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                             BlendMode mode) = 0;
    /// `angle` in radians.
    virtual void RotatedBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, float angle,
                            uint8_t alpha, BlendMode mode) = 0;
    /// Angles in radians, clockwise on the screen from straight down.
    virtual void StretchBltArc(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect,
                               double startAngle, double endAngle, uint8_t alpha, BlendMode mode) = 0;

    // ---- Text ----
    virtual void AlignedTextOut(YFont& font, const YPixelRect& rect, const YString& text, uint8_t flags, uint32_t colour,
                                BlendMode mode) = 0;

    // ---- Lines ----
    virtual void LineTo(YPixelPoint point, const LinePaint& paint) = 0;
    virtual void Line(YPixelPoint from, YPixelPoint to, const LinePaint& paint) = 0;
    virtual void LineToF(YPointF point, const LinePaint& paint) = 0;
    virtual void LineToF(YPointF from, YPointF to, const LinePaint& paint) = 0;
    /// Ends the current line strip: the next LineTo or LineToF only moves the pen.
    virtual void LineToF() = 0;

    // ---- Shapes; the rectangle operations put the caller's corners in order ----
    virtual void Rectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) = 0;
    virtual void FillRectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) = 0;
    /// Direction 1: the colour changes along x; otherwise along y.
    virtual void FillRectangleGradient(YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction,
                                       BlendMode mode) = 0;
    virtual void RoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) = 0;
    virtual void FillRoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) = 0;
    virtual void Circle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) = 0;
    virtual void FillCircle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) = 0;
    virtual void FillTriangle(const YPixelPoint& a, const YPixelPoint& b, const YPixelPoint& c, uint32_t colour,
                              BlendMode mode) = 0;
    /// `offset` is added to every point.
    virtual void PolyLine(const InlinePointArray32& points, const LinePaint& paint, const YPixelPoint& offset) = 0;
    virtual void PolyLineF(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) = 0;
    virtual void FillPolygon(const InlinePointArray32& points, uint32_t colour, BlendMode mode,
                             const YPixelPoint& offset) = 0;
    virtual void FillPolygon(const SmallArray16& points, uint32_t colour, BlendMode mode, const YPixelPoint& offset) = 0;
    virtual void PaintHorizontalPolyLine(const SmallArray16& points, const LinePaint& paint,
                                         const YPixelPoint& offset) = 0;
    /// The curve filled down to the baseline. The list may be extended during the call and is
    /// given back as it was.
    virtual void PaintHorizontalGraph(SmallArray16& points, int32_t baseline, const GraphFillColors& colours,
                                      BlendMode mode, const YPixelPoint& offset) = 0;
    /// The band between the upper and the lower curve.
    virtual void PaintHorizontalIntervalGraph(SmallArray16& upper, const SmallArray16& lower, uint32_t colour,
                                              BlendMode mode, const YPixelPoint& offset) = 0;
    /// Stores the colour into the pixel when it lies inside the clip, no blending.
    virtual void SetPixel(const YPixelPoint& point, uint32_t colour) = 0;

    // ---- Base operations, built from the virtual ones (drawer_base.cpp) ----
    /// The source rectangle drawn into the rectangle by the layout. Layouts with bit 2 set, and
    /// an empty bitmap, draw nothing; any other value above 3 throws YException ("Invalid bitmap
    /// layout flags specified for processing.").
    void PaintBitmapLayout(const YPixelRect& rect, const YBitmap& bitmap, const YPixelRect& sourceRect,
                           BitmapLayout layout, uint8_t alpha, BlendMode mode);
    /// Nine slices: the corners (cx x cy of the source) at their size, or scaled down together
    /// when they do not fit or `scale` is not 1; edges and centre by their layouts. Returns the
    /// scale the corners were drawn at. Throws what PaintBitmapLayout throws.
    double PaintNineSlice(const YPixelRect& rect, const YBitmap& bitmap, const YPixelRect& sourceRect, int32_t cx,
                          int32_t cy, BitmapLayout centre, BitmapLayout horizontalEdges, BitmapLayout verticalEdges,
                          uint8_t alpha, BlendMode mode, double scale);
    /// A two-colour gradient as one-pixel FillRectangle lines, columns for direction 1, rows
    /// otherwise; only the lines inside the clip are drawn, each coloured as in the unclipped
    /// gradient.
    void FillGradientLines(const YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction, BlendMode mode);
    /// One or two FillRectangleGradient calls for the type; other values draw nothing.
    void FillGradientByType(const YPixelRect& rect, uint32_t from, uint32_t to, GradientType type, BlendMode mode);
    /// The double gradient: halves one above the other for direction 2, side by side otherwise.
    void FillGradientMirrored(const YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction, BlendMode mode);
    /// A style's procedural frame or background: its fill and its border by the corner type,
    /// drawn only through the operations above (see style_shape.h). Nothing when neither the
    /// border nor the fill colour has alpha.
    void PaintShape(const StyleShape& shape);
    /// FillRectangle bars of the border colour and mode, `inset` pixels shorter at both ends:
    /// the shape's left and right sides, or its top and bottom, each the border width thick.
    void PaintShapeVerticalBars(const StyleShape& shape, int32_t inset, bool left, bool right);
    void PaintShapeHorizontalBars(const StyleShape& shape, int32_t inset, bool top, bool bottom);
    /// Paints `sourceRect` of the mask in the colour fitted into `rect` (placed by FitImageRect
    /// with the FittedAlignment flags) and returns the painted rectangle, or (0, 0, -1, -1) when
    /// nothing is painted: an empty target or a source one pixel wide or high. `size`, when its
    /// width is not negative, replaces the source's natural size. Unscaled through AlphaMask;
    /// scaled through StretchBlt of the mask's coloured bitmap (kept with the mask per colour).
    YPixelRect PaintBitmapFitted(const YPixelRect& rect, const YAlphaMask& mask, const YPixelRect& sourceRect,
                                 uint8_t flags, uint32_t colour, BlendMode mode, YPixelSize size = {-1, -1});
    /// The entry for text: moves the caller's rectangle by the origin, draws the shadow when the
    /// face's line height is 11 or more and the strength gives it alpha, then the text. Colour
    /// alpha 0 or a font without a face draws nothing. Runs in the guard "YDrawer::AlignedTextOut".
    void AlignedTextOut(YFont& font, YPixelRect& rect, const YString& text, uint8_t flags, uint32_t colour,
                        BlendMode mode);

    // ---- Fields every drawer has ----
    /// The drawer a forwarding drawer passes its style operations to; borrowed, may be empty.
    YDrawer* Delegate() const { return delegate_; }
    void SetDelegate(YDrawer* drawer) { delegate_ = drawer; }
    /// Added to the text rectangle of aligned text.
    YPixelPoint Origin() const { return origin_; }
    void SetOrigin(YPixelPoint origin) { origin_ = origin; }
    /// 0: no text shadow.
    uint8_t TextShadowStrength() const { return textShadowStrength_; }
    void SetTextShadowStrength(uint8_t strength) { textShadowStrength_ = strength; }

private:
    YDrawer* delegate_ = nullptr;
    YPixelPoint origin_;
    uint8_t textShadowStrength_ = 0;
};

}  // namespace veltrane::inline graphics
