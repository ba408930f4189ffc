#pragma once
// YOffsetDrawer: a drawer that draws nothing itself. It forwards every drawing operation to a
// target drawer with its origin added to each coordinate, and reports the target's clip and size
// relative to that origin, so a control paints in its own coordinates while the pixels land at
// its place in the window. Its style operations answer for the control being painted (its owner,
// state flags and style). It owns nothing and allocates nothing: the repaint strategies build one
// on the stack per painted control.
// Without a target it draws nothing, reports an empty clip and a size of its overrides (else 0):
// such a drawer only measures. Coordinate sums are held within int32. The caller's rectangles
// and points are never modified. The thread that paints only.

#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_services.h"
#include "graphics/drawer/style_forwarding.h"

namespace veltrane::inline graphics {

class YOffsetDrawer : public YDrawer {
public:
    /// `target` is borrowed and may be empty; the origin is the drawer base's origin, which the
    /// base's aligned-text entry adds itself.
    explicit YOffsetDrawer(YDrawer* target = nullptr, YPixelPoint origin = {});

    YDrawer* Target() const { return target_; }
    void SetTarget(YDrawer* target) { target_ = target; }
    /// Reported as the width and height where not 0.
    void SetSizeOverride(YPixelSize size) { sizeOverride_ = size; }
    YPixelSize SizeOverride() const { return sizeOverride_; }
    /// The control painted and its style (both borrowed, may be empty) and its draw state.
    void BindOwner(YDrawerOwner* owner, YDrawerStyle* style, uint8_t stateFlags);
    YDrawerOwner* Owner() const { return owner_; }

    /// The override where not 0, else the target's extent past the origin.
    int32_t GetWidth() override;
    int32_t GetHeight() override;

    /// Answered by the style with the owner and the state flags; without a style they throw
    /// YException ("The drawer has no style.").
    YAlphaMask& GetStdIcon(int32_t index) override;
    YBitmap& GetStdBitmap(int32_t index) override;
    /// Index -1 is the owner's font index; it stays -1 without an owner.
    YFont& GetStdFont(int32_t index) override;
    uint32_t GetStdColor(int32_t index) override;
    uint32_t AdjustColor(uint32_t colour) override;
    int32_t GetStdMetric(int32_t index) override;
    int32_t ScaleX(int32_t length) override;
    int32_t ScaleY(int32_t length) override;
    uint8_t GetStateFlags() override;
    void SetStateFlags(uint8_t flags) override;

    /// The target's clip moved back by the origin (empty without a target).
    YPixelRect GetClipRect() override;
    void SetClipRect(const YPixelRect& rect) override;

    void PatBlt(const YPixelRect& rect, const YBitmap& pattern, const YPixelRect& patternRect, uint8_t alpha,
                BlendMode mode) override;
    void BitBlt(const YPixelRect& rect, const YBitmap& source, YPixelPoint sourcePoint, uint8_t alpha,
                BlendMode mode) override;
    void AlphaMask(const YPixelRect& rect, const YAlphaMask& mask, YPixelPoint maskPoint, uint32_t colour,
                   BlendMode mode) override;
    void StretchBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override;
    /// Moved in double and passed to the target's double form.
    void StretchBlt(const YRectF& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                    BlendMode mode) override;
    // The base's convenience forms call this drawer's AlphaMask and BitBlt, which move them.
    using YDrawer::AlignedTextOut;
    using YDrawer::AlphaMask;
    using YDrawer::BitBlt;
    void StretchBltH(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override;
    void StretchBltV(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                     BlendMode mode) override;
    void RotatedBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, float angle,
                    uint8_t alpha, BlendMode mode) override;
    void StretchBltArc(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, double startAngle,
                       double endAngle, uint8_t alpha, BlendMode mode) override;
    /// Passed on unmoved: the base's aligned-text entry has added the origin already.
    void AlignedTextOut(YFont& font, const YPixelRect& rect, const YString& text, uint8_t flags, uint32_t colour,
                        BlendMode mode) override;

    void LineTo(YPixelPoint point, const LinePaint& paint) override;
    void Line(YPixelPoint from, YPixelPoint to, const LinePaint& paint) override;
    void LineToF(YPointF point, const LinePaint& paint) override;
    void LineToF(YPointF from, YPointF to, const LinePaint& paint) override;
    void LineToF() override;
    /// The rectangle operations hand the target a moved copy; the caller's corners stay as given.
    void Rectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) override;
    void FillRectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) override;
    void FillRectangleGradient(YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction, BlendMode mode) override;
    void RoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) override;
    void FillRoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) override;
    void Circle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) override;
    void FillCircle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) override;
    void FillTriangle(const YPixelPoint& a, const YPixelPoint& b, const YPixelPoint& c, uint32_t colour,
                      BlendMode mode) override;
    /// The point lists pass unchanged; the origin is added to their offset argument.
    void PolyLine(const InlinePointArray32& points, const LinePaint& paint, const YPixelPoint& offset) override;
    void PolyLineF(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) override;
    void FillPolygon(const InlinePointArray32& points, uint32_t colour, BlendMode mode,
                     const YPixelPoint& offset) override;
    void FillPolygon(const SmallArray16& points, uint32_t colour, BlendMode mode, const YPixelPoint& offset) override;
    void PaintHorizontalPolyLine(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) override;
    void PaintHorizontalGraph(SmallArray16& points, int32_t baseline, const GraphFillColors& colours, BlendMode mode,
                              const YPixelPoint& offset) override;
    void PaintHorizontalIntervalGraph(SmallArray16& upper, const SmallArray16& lower, uint32_t colour, BlendMode mode,
                                      const YPixelPoint& offset) override;
    void SetPixel(const YPixelPoint& point, uint32_t colour) override;

protected:
    /// The point and the rectangle moved by the origin, held within int32.
    YPixelPoint Moved(YPixelPoint point) const;
    YPixelRect Moved(const YPixelRect& rect) const;

private:
    YDrawerStyle& Style() const;

    YDrawer* target_ = nullptr;
    YPixelSize sizeOverride_;
    YDrawerOwner* owner_ = nullptr;
    YDrawerStyle* style_ = nullptr;
    uint8_t stateFlags_ = 0;
};

/// The offset drawer whose style operations (GetStdIcon to SetStateFlags) go to the target drawer
/// instead of a style; without a target they throw YException ("The drawer has no style.").
class YForwardingOffsetDrawer : public YStyleForwarding<YOffsetDrawer> {
public:
    using YStyleForwarding::YStyleForwarding;

protected:
    YDrawer* StyleSource() const override { return Target(); }
};

}  // namespace veltrane::inline graphics
