/*
 * Lets code draw in its own coordinates on part of another drawer: positions are typically shifted
 * by an origin and the call is passed on to the target. Values that come back, such as the clip
 * rectangle and the size, have the origin taken off again. Fonts, icons, colours and metrics come
 * from a bound style instead, so BindOwner has to supply one before they are asked for. Without a
 * target, drawing calls do nothing, while style calls without a style throw. Whole-pixel sums are
 * made in 64 bits and held within int32, so far-off positions do not wrap round.
 */
#include "graphics/drawer/offset_drawer.h"

#include <algorithm>
#include <climits>

#include "core/base/exception.h"
#include "core/base/saturate.h"

namespace veltrane::inline graphics {

namespace {

// Each side is held on its own, so a rectangle near the limit can shrink: left 2147483600 and
// right 2147483640 moved by 100 both end at 2147483647.
YPixelRect Shifted(const YPixelRect& rect, int64_t dx, int64_t dy) {
    return {Clamp32(rect.left + dx), Clamp32(rect.top + dy), Clamp32(rect.right + dx), Clamp32(rect.bottom + dy)};
}

}  // namespace

// A null target is accepted; the forwarding methods test for it on each call.
YOffsetDrawer::YOffsetDrawer(YDrawer* target, YPixelPoint origin) : target_(target) { SetOrigin(origin); }

// The owner and the flags are handed to the style with most lookups, so they take effect from the
// next lookup on. The owner may be null, but a null style makes the style operations throw.
void YOffsetDrawer::BindOwner(YDrawerOwner* owner, YDrawerStyle* style, uint8_t stateFlags) {
    owner_ = owner;
    style_ = style;
    stateFlags_ = stateFlags;
}

YPixelPoint YOffsetDrawer::Moved(YPixelPoint point) const {
    // The coordinate is widened before the addition, as a sum made in 32 bits could overflow
    // before Clamp32 sees it.
    return {Clamp32(int64_t{point.x} + Origin().x), Clamp32(int64_t{point.y} + Origin().y)};
}

YPixelRect YOffsetDrawer::Moved(const YPixelRect& rect) const { return Shifted(rect, Origin().x, Origin().y); }

YDrawerStyle& YOffsetDrawer::Style() const {
    // Throwing here lets the callers use the returned reference without a test of their own.
    if (!style_) throw YException("The drawer has no style.", YException::kNotInitialized);
    return *style_;
}

int32_t YOffsetDrawer::GetWidth() {
    // Zero means no override. An override is returned as given, without taking the origin off, and
    // width and height can be overridden separately.
    if (sizeOverride_.width != 0) return sizeOverride_.width;
    // What remains to the right of the origin: a target 800 wide with origin 100 gives 700. The
    // result is not held at zero, so an origin of 900 gives -100.
    return target_ ? Clamp32(int64_t{target_->GetWidth()} - Origin().x) : 0;
}

int32_t YOffsetDrawer::GetHeight() {
    if (sizeOverride_.height != 0) return sizeOverride_.height;
    return target_ ? Clamp32(int64_t{target_->GetHeight()} - Origin().y) : 0;
}

// ---- Style operations ----

YAlphaMask& YOffsetDrawer::GetStdIcon(int32_t index) { return Style().GetStdIcon(index, owner_, stateFlags_); }
YBitmap& YOffsetDrawer::GetStdBitmap(int32_t index) { return Style().GetStdBitmap(index, owner_, stateFlags_); }

YFont& YOffsetDrawer::GetStdFont(int32_t index) {
    // Index -1 asks for the owner's own font. Without an owner the -1 goes on to the style
    // unchanged.
    if (index == -1 && owner_) index = owner_->FontIndex();
    return Style().GetStdFont(index, owner_, stateFlags_);
}

uint32_t YOffsetDrawer::GetStdColor(int32_t index) { return Style().GetStdColor(index, owner_, stateFlags_); }
uint32_t YOffsetDrawer::AdjustColor(uint32_t colour) { return Style().AdjustColor(colour, owner_, stateFlags_); }
// Metrics and scaling depend on the style alone, so neither owner nor flags are passed.
int32_t YOffsetDrawer::GetStdMetric(int32_t index) { return Style().GetStdMetric(index); }
int32_t YOffsetDrawer::ScaleX(int32_t length) { return Style().ScaleX(length); }
int32_t YOffsetDrawer::ScaleY(int32_t length) { return Style().ScaleY(length); }
uint8_t YOffsetDrawer::GetStateFlags() { return stateFlags_; }
// Replaces the whole set of flags; a caller changing one bit has to start from GetStateFlags.
void YOffsetDrawer::SetStateFlags(uint8_t flags) { stateFlags_ = flags; }

// ---- Clip ----

YPixelRect YOffsetDrawer::GetClipRect() {
    if (!target_) return {};
    // The reverse of SetClipRect: a target clip of (100, 50, 300, 200) with origin (100, 40) reads
    // as (0, 10, 200, 160). The origin is widened before it is negated because the lowest int32
    // has no positive counterpart.
    return Shifted(target_->GetClipRect(), -int64_t{Origin().x}, -int64_t{Origin().y});
}

void YOffsetDrawer::SetClipRect(const YPixelRect& rect) {
    // The clip is kept by the target, not here, so it also applies to others drawing on that
    // target. Code that narrows it for a while should read it first and put it back.
    if (target_) target_->SetClipRect(Moved(rect));
}

// ---- Blits ----

void YOffsetDrawer::PatBlt(const YPixelRect& rect, const YBitmap& pattern, const YPixelRect& patternRect, uint8_t alpha,
                           BlendMode mode) {
    // Only the destination is moved. The pattern rectangle is in the pattern's own pixels, and the
    // source and mask positions of the blits below are likewise passed on unchanged.
    if (target_) target_->PatBlt(Moved(rect), pattern, patternRect, alpha, mode);
}

void YOffsetDrawer::BitBlt(const YPixelRect& rect, const YBitmap& source, YPixelPoint sourcePoint, uint8_t alpha,
                           BlendMode mode) {
    if (target_) target_->BitBlt(Moved(rect), source, sourcePoint, alpha, mode);
}

void YOffsetDrawer::AlphaMask(const YPixelRect& rect, const YAlphaMask& mask, YPixelPoint maskPoint, uint32_t colour,
                              BlendMode mode) {
    if (target_) target_->AlphaMask(Moved(rect), mask, maskPoint, colour, mode);
}

void YOffsetDrawer::StretchBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                               BlendMode mode) {
    if (target_) target_->StretchBlt(Moved(rect), source, sourceRect, alpha, mode);
}

void YOffsetDrawer::StretchBlt(const YRectF& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                               BlendMode mode) {
    if (!target_) return;
    // The origin is added in doubles, which keeps the fractions of the rectangle and needs no
    // clamping.
    const double x = Origin().x, y = Origin().y;
    target_->StretchBlt(YRectF{rect.left + x, rect.top + y, rect.right + x, rect.bottom + y}, source, sourceRect, alpha,
                        mode);
}

void YOffsetDrawer::StretchBltH(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                                BlendMode mode) {
    if (target_) target_->StretchBltH(Moved(rect), source, sourceRect, alpha, mode);
}

void YOffsetDrawer::StretchBltV(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, uint8_t alpha,
                                BlendMode mode) {
    if (target_) target_->StretchBltV(Moved(rect), source, sourceRect, alpha, mode);
}

void YOffsetDrawer::RotatedBlt(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect, float angle,
                               uint8_t alpha, BlendMode mode) {
    if (target_) target_->RotatedBlt(Moved(rect), source, sourceRect, angle, alpha, mode);
}

void YOffsetDrawer::StretchBltArc(const YPixelRect& rect, const YBitmap& source, const YPixelRect& sourceRect,
                                  double startAngle, double endAngle, uint8_t alpha, BlendMode mode) {
    if (target_) target_->StretchBltArc(Moved(rect), source, sourceRect, startAngle, endAngle, alpha, mode);
}

void YOffsetDrawer::AlignedTextOut(YFont& font, const YPixelRect& rect, const YString& text, uint8_t flags,
                                   uint32_t colour, BlendMode mode) {
    if (target_) target_->AlignedTextOut(font, rect, text, flags, colour, mode);
}

// ---- Lines ----

void YOffsetDrawer::LineTo(YPixelPoint point, const LinePaint& paint) {
    // This class keeps no pen of its own. If the origin changes between two points of a strip,
    // only the new point is affected and the line still starts where the target's pen was left.
    if (target_) target_->LineTo(Moved(point), paint);
}

void YOffsetDrawer::Line(YPixelPoint from, YPixelPoint to, const LinePaint& paint) {
    if (target_) target_->Line(Moved(from), Moved(to), paint);
}

void YOffsetDrawer::LineToF(YPointF point, const LinePaint& paint) {
    if (target_) target_->LineToF(YPointF{point.x + Origin().x, point.y + Origin().y}, paint);
}

void YOffsetDrawer::LineToF(YPointF from, YPointF to, const LinePaint& paint) {
    if (!target_) return;
    const double x = Origin().x, y = Origin().y;
    target_->LineToF(YPointF{from.x + x, from.y + y}, YPointF{to.x + x, to.y + y}, paint);
}

void YOffsetDrawer::LineToF() {
    // There is no position to move, so the call goes through as it is.
    if (target_) target_->LineToF();
}

// ---- Shapes ----

void YOffsetDrawer::Rectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) {
    if (!target_) return;
    // The target takes the rectangle by reference and may put its corners in order. It works on
    // the moved copy, so the caller's rectangle comes back neither shifted nor reordered.
    YPixelRect moved = Moved(rect);
    target_->Rectangle(moved, colour, mode);
}

void YOffsetDrawer::FillRectangle(YPixelRect& rect, uint32_t colour, BlendMode mode) {
    if (!target_) return;
    YPixelRect moved = Moved(rect);
    target_->FillRectangle(moved, colour, mode);
}

void YOffsetDrawer::FillRectangleGradient(YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction,
                                          BlendMode mode) {
    if (!target_) return;
    // A copy again, for the same reason; the direction and the two colours do not depend on the
    // origin.
    YPixelRect moved = Moved(rect);
    target_->FillRectangleGradient(moved, from, to, direction, mode);
}

void YOffsetDrawer::RoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) {
    if (target_) target_->RoundRectangle(Moved(rect), radius, colour, mode);
}

void YOffsetDrawer::FillRoundRectangle(const YPixelRect& rect, int32_t radius, uint32_t colour, BlendMode mode) {
    if (target_) target_->FillRoundRectangle(Moved(rect), radius, colour, mode);
}

void YOffsetDrawer::Circle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) {
    // Only the centre is a position; the radius is a length and stays as it is.
    if (target_) target_->Circle(Moved(centre), radius, colour, mode);
}

void YOffsetDrawer::FillCircle(YPixelPoint centre, int32_t radius, uint32_t colour, BlendMode mode) {
    if (target_) target_->FillCircle(Moved(centre), radius, colour, mode);
}

void YOffsetDrawer::FillTriangle(const YPixelPoint& a, const YPixelPoint& b, const YPixelPoint& c, uint32_t colour,
                                 BlendMode mode) {
    if (target_) target_->FillTriangle(Moved(a), Moved(b), Moved(c), colour, mode);
}

void YOffsetDrawer::PolyLine(const InlinePointArray32& points, const LinePaint& paint, const YPixelPoint& offset) {
    // The points stay untouched and the origin goes into the offset, which the target adds to each
    // point. With origin (100, 50) an offset of (5, 5) becomes (105, 55), and no list has to be
    // copied.
    if (target_) target_->PolyLine(points, paint, Moved(offset));
}

void YOffsetDrawer::PolyLineF(const SmallArray16& points, const LinePaint& paint, const YPixelPoint& offset) {
    if (target_) target_->PolyLineF(points, paint, Moved(offset));
}

void YOffsetDrawer::FillPolygon(const InlinePointArray32& points, uint32_t colour, BlendMode mode,
                                const YPixelPoint& offset) {
    if (target_) target_->FillPolygon(points, colour, mode, Moved(offset));
}

void YOffsetDrawer::FillPolygon(const SmallArray16& points, uint32_t colour, BlendMode mode, const YPixelPoint& offset) {
    if (target_) target_->FillPolygon(points, colour, mode, Moved(offset));
}

void YOffsetDrawer::PaintHorizontalPolyLine(const SmallArray16& points, const LinePaint& paint,
                                            const YPixelPoint& offset) {
    if (target_) target_->PaintHorizontalPolyLine(points, paint, Moved(offset));
}

void YOffsetDrawer::PaintHorizontalGraph(SmallArray16& points, int32_t baseline, const GraphFillColors& colours,
                                         BlendMode mode, const YPixelPoint& offset) {
    // The baseline is passed unmoved because it is in the same coordinates as the points, so the
    // offset shifts it along with them. Adding the origin here as well would count it twice.
    if (target_) target_->PaintHorizontalGraph(points, baseline, colours, mode, Moved(offset));
}

void YOffsetDrawer::PaintHorizontalIntervalGraph(SmallArray16& upper, const SmallArray16& lower, uint32_t colour,
                                                 BlendMode mode, const YPixelPoint& offset) {
    // One offset serves both curves, so they keep their places relative to each other.
    if (target_) target_->PaintHorizontalIntervalGraph(upper, lower, colour, mode, Moved(offset));
}

void YOffsetDrawer::SetPixel(const YPixelPoint& point, uint32_t colour) {
    // Holding the sum at the int32 limits matters here: a wrapped coordinate could land inside the
    // clip and colour an unrelated pixel.
    if (target_) target_->SetPixel(Moved(point), colour);
}

}  // namespace veltrane::inline graphics
