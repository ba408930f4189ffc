#pragma once
// YDrawerToYBitmap: the software drawer, painting into a YBitmap in memory. Paint routines build
// it on the stack for one paint: it takes the owner control's state flags and style when built,
// the creator then sets the target bitmap (every drawing operation needs it) and may set the
// origin, the text-shadow strength and the clip. It owns nothing and allocates nothing.
// Each drawing operation clips to the target's clip rectangle, looks up its loop for the blend
// mode once and runs inside the method guard "YDrawerToYBitmap::<operation>": a YException ends
// the operation quietly, any other fault is reported to the error hook and ends it too.
// The thread that paints only.

#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_services.h"

namespace veltrane::inline graphics {

class YDrawerToYBitmap : public YDrawer {
public:
    /// For the owner's paint: its state flags, its style (or the module's default) and, when
    /// it wants a text shadow, the style's shadow strength.
    explicit YDrawerToYBitmap(YDrawerOwner& owner);
    /// Without an owner control: state flags 0, no shadow. With no style, the style operations
    /// throw YException ("The drawer has no style.").
    explicit YDrawerToYBitmap(YDrawerStyle* style = nullptr);

    YBitmap* Target() const { return target_; }
    /// Borrowed; must outlive the drawing calls.
    void SetTarget(YBitmap* target) { target_ = target; }
    /// Points given since the current line strip began.
    int32_t StripCount() const { return stripCount_; }
    YDrawerOwner* Owner() const { return owner_; }

    /// True when the source can be drawn: it has pixels in 32-bit form.
    static bool PrepareBitmap(const YBitmap& source);

    int32_t GetWidth() override;
    int32_t GetHeight() override;

    YAlphaMask& GetStdIcon(int32_t index) override;
    YBitmap& GetStdBitmap(int32_t index) override;
    YFont& GetStdFont(int32_t index) override;
    uint32_t GetStdColor(int32_t index) override;
    uint32_t AdjustColor(uint32_t colour) override;
    int32_t GetStdMetric(int32_t index) override;
    int32_t ScaleX(int32_t length) override;
    int32_t ScaleY(int32_t length) override;
    uint8_t GetStateFlags() override;
    void SetStateFlags(uint8_t flags) override;

    /// The target's clip rectangle (empty without a target).
    YPixelRect GetClipRect() override;
    void SetClipRect(const YPixelRect& rect) override;

    /// A pattern rectangle reaching outside the pattern is cut to it.
    void PatBlt(const YPixelRect& rect, const YBitmap& pattern, const YPixelRect& patternRect, uint8_t alpha,
                BlendMode mode) override;
    /// Copy stores the source pixels (alpha included, the alpha argument unused) and marks the
    /// target changed. A block moved within one bitmap reads the pixels as they were before.
    void BitBlt(const YPixelRect& rect, const YBitmap& source, YPixelPoint sourcePoint, uint8_t alpha,
                BlendMode mode) override;
    /// With a span list, only the pixels of its spans inside the block change.
    void AlphaMask(const YPixelRect& rect, const YAlphaMask& mask, YPixelPoint maskPoint, uint32_t colour,
                   BlendMode mode) override;
    using YDrawer::AlignedTextOut;
    using YDrawer::AlphaMask;
    using YDrawer::BitBlt;
    using YDrawer::StretchBlt;

    // The geometric blits (drawer_to_bitmap_blits.cpp). Each prepares the source, builds the
    // modulating colour (alpha << 24) | 0xFFFFFF and hands a copy of the rectangle and the source
    // rectangle's corners to its mode's kernel; there are no GDI roads.
    /// Bilinear. Copy stores each sample with alpha ((sA + 1) x alpha) >> 8 (YBitmap::StretchCopy).
    void StretchBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override;
    void StretchBltH(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override;
    void StretchBltV(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override;
    /// Copy goes through YBitmap::RotatedCopy.
    void RotatedBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, float angle,
                    uint8_t alpha, BlendMode mode) override;
    void StretchBltArc(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, double startAngle,
                       double endAngle, uint8_t alpha, BlendMode mode) override;
    /// Lays the text out in the rectangle (target coordinates) and paints each glyph mask with
    /// the mask loop of the mode. A font without a face draws nothing.
    void AlignedTextOut(YFont& font, const YPixelRect& rect, const YString& text, uint8_t flags, uint32_t colour,
                        BlendMode mode) override;

    // Lines, rectangles and shapes (drawer_to_bitmap_shapes.cpp, drawer_to_bitmap_rects.cpp).
    void LineTo(YPixelPoint point, const LinePaint& paint) override;
    void Line(YPixelPoint from, YPixelPoint to, const LinePaint& paint) override;
    void LineToF(YPointF point, const LinePaint& paint) override;
    void LineToF(YPointF from, YPointF to, const LinePaint& paint) override;
    void LineToF() override;
    /// The rectangle operations put the caller's corners in order, also for a mode that draws
    /// nothing. Only the opaque fill (Copy, or AlphaBlend at alpha 255) marks the target changed.
    void Rectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) override;
    void FillRectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) override;
    /// One FillRectangle per column or row (YDrawer::FillGradientLines).
    void FillRectangleGradient(YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction, BlendMode mode) override;
    /// Anti-aliased corners; the radius is lowered to half the smaller side (rounded down) and
    /// a negative one counts as 0. Normalises a copy of the rectangle.
    void RoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) override;
    void FillRoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) override;
    void Circle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) override;
    void FillCircle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) override;
    void FillTriangle(const YPixelPoint& a, const YPixelPoint& b, const YPixelPoint& c, uint32_t colour,
                      BlendMode mode) override;
    void PolyLine(const InlinePointArray32& points, const LinePaint& paint, const YPixelPoint& offset) override;
    void PolyLineF(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) override;
    void FillPolygon(const InlinePointArray32& points, uint32_t colour, BlendMode mode,
                     const YPixelPoint& offset) override;
    void FillPolygon(const SmallArray16& points, uint32_t colour, BlendMode mode, const YPixelPoint& offset) override;
    /// Draws through PolyLineF with the same arguments.
    void PaintHorizontalPolyLine(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) override;
    void PaintHorizontalGraph(SmallArray16& points, int32_t baseline, const GraphFillColors& colours, BlendMode mode,
                              const YPixelPoint& offset) override;
    void PaintHorizontalIntervalGraph(SmallArray16& upper, const SmallArray16& lower, uint32_t colour, BlendMode mode,
                                      const YPixelPoint& offset) override;
    void SetPixel(const YPixelPoint& point, uint32_t colour) override;

private:
    YDrawerStyle& Style() const;
    /// The target when it has 32-bit pixels to draw into, else nullptr.
    YBitmap* PixelTarget() const;

    YBitmap* target_ = nullptr;
    int32_t stripCount_ = 0;
    YDrawerOwner* owner_ = nullptr;
    uint8_t stateFlags_ = 0;
    YDrawerStyle* style_ = nullptr;
};

}  // namespace veltrane::inline graphics
