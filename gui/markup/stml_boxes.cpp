/*
 * Measures, places and paints the boxes that stand as blocks of their own: images, lines,
 * rectangles and indicators. StmlBox does the common work and calls NaturalSize for the content's
 * own size and PaintContent for the drawing. Layout fixes only the height; the final width, a
 * percentage height and the alignment are worked out in Paint from the rectangle it receives. The
 * context's drawer must be set, as lengths and colours are asked of it.
 */
#include "gui/markup/stml_boxes.h"

#include <algorithm>
#include <cmath>

#include "core/base/saturate.h"
#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer.h"
#include "gui/markup/stml_document.h"

namespace veltrane::inline gui {

namespace {
// The placed extent of one axis: the dimension's length within `avail`, or the natural size.
int32_t PlacedLength(const StmlContext& context, const StmlDimension& d, int32_t natural, int32_t avail, bool x) {
    if (!d.IsGiven()) return natural;
    int64_t length;
    YDrawer& drawer = *context.drawer;
    if (d.kind == StmlDimension::kMetric) {
        length = std::min(drawer.GetStdMetric(d.named), avail);
    } else if (d.kind == StmlDimension::kPercent) {
        // Multiplied in 64 bits before dividing: 50 percent of 300 gives 150.
        length = static_cast<int64_t>(d.number) * avail / 100;
    } else {
        length = std::min(x ? drawer.ScaleX(d.number) : drawer.ScaleY(d.number), avail);
    }
    // The natural size is a lower bound, even beyond `avail`: natural 40 with 10 percent of 200
    // stays 40. Paint cuts any excess.
    return Clamp32(std::max<int64_t>(natural, length));
}

// Alignment 0 is the low edge, 2 the high edge, anything else the centre. Length 20 in 0 to 99
// starts at 0, 80 or 40. A length that fills or exceeds the extent starts at the low edge.
int32_t Place(int32_t low, int32_t high, int32_t length, int32_t align) {
    if (static_cast<int64_t>(length) > static_cast<int64_t>(high) - low) return low;
    if (align == 0) return low;
    if (align == 2) return Clamp32(static_cast<int64_t>(high) - length + 1);
    return Clamp32((static_cast<int64_t>(low) + high - length + 1) / 2);
}

}  // namespace

// ---- StmlBox ----

int32_t StmlBox::Layout(const StmlContext& context, YPixelSize) {
    const YPixelSize natural = NaturalSize(context);
    int32_t h = natural.height;
    // A percentage needs the final rectangle, so it is left to Paint and the natural height is
    // stored here.
    if (height.kind != StmlDimension::kPercent) {
        const int32_t given = height.kind == StmlDimension::kMetric ? context.drawer->GetStdMetric(height.named)
                                                                    : context.drawer->ScaleY(height.number);
        h = std::max(h, given);
    }
    // In this class plain `height` is the mark-up dimension; the qualified name reaches the pixel
    // height that a container reads when it places its children.
    StmlBlock::height = h;
    return h;
}

// The offered width is ignored because a box has no lines to wrap.
int32_t StmlBox::HeightForWidth(const StmlContext& context, int32_t, int32_t& widest) {
    const YPixelSize natural = NaturalSize(context);
    widest = natural.width;
    return natural.height;
}

int32_t StmlBox::MinWidth(const StmlContext& context) { return NaturalSize(context).width; }
int32_t StmlBox::MinHeight(const StmlContext& context) { return NaturalSize(context).height; }

void StmlBox::Paint(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) {
    const YPixelSize natural = NaturalSize(context);
    const int32_t w = PlacedLength(context, width, natural.width, stml::Extent(rect.left, rect.right), true);
    const int32_t h = PlacedLength(context, height, natural.height, stml::Extent(rect.top, rect.bottom), false);
    const int32_t x = Place(rect.left, rect.right, w, align);
    const int32_t y = Place(rect.top, rect.bottom, h, valign);
    // Cuts the placed box to the rectangle: a width of 150 in 0 to 99 ends at 99 instead of 149.
    const YPixelRect placed{std::max(rect.left, x), std::max(rect.top, y),
                            Clamp32(std::min<int64_t>(static_cast<int64_t>(x) + w - 1, rect.right)),
                            Clamp32(std::min<int64_t>(static_cast<int64_t>(y) + h - 1, rect.bottom))};
    PaintContent(context, placed, paintState);
}

// ---- StmlImage ----

namespace {
// Borrowed pointers, at most one of them set. Both stay null for an unknown kind, an id that is
// not found or a table image without a document; such an image measures 0 by 0 and paints nothing.
struct FoundImage {
    const YBitmap* bitmap = nullptr;
    const YAlphaMask* mask = nullptr;
};

FoundImage Resolve(const StmlContext& context, int32_t kind, int32_t id) {
    FoundImage found;
    if (kind == StmlImage::kStdBitmap) {
        found.bitmap = &context.drawer->GetStdBitmap(id);
    } else if (kind == StmlImage::kStdIcon) {
        found.mask = &context.drawer->GetStdIcon(id);
    } else if (kind == StmlImage::kTableImage && context.document) {
        if (const StmlImageSlot* slot = context.document->images.Find(id)) {
            found.bitmap = slot->bitmap;
            // The mask counts only when the slot has no bitmap.
            if (!found.bitmap) found.mask = slot->mask;
        }
    }
    return found;
}
}  // namespace

YPixelSize StmlImage::NaturalSize(const StmlContext& context) {
    const FoundImage found = Resolve(context, kind, id);
    if (found.bitmap) {
        // A bitmap of pixel density d (a double-resolution icon: 2) is shown at 1/d of its size.
        return found.bitmap->ShownSize();
    }
    if (found.mask) return found.mask->Size();
    return {0, 0};
}

void StmlImage::PaintContent(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) {
    const FoundImage found = Resolve(context, kind, id);
    YDrawer& drawer = *context.drawer;
    if (found.bitmap) {
        if (found.bitmap->Width() <= 0 || found.bitmap->Height() <= 0 || rect.IsEmpty()) return;
        // A bitmap keeps its own colours on an inverted background; only its opacity follows the
        // alpha of standard colour 1.
        const uint8_t alpha = static_cast<uint8_t>(drawer.GetStdColor(1) >> 24);
        // The whole source goes into the placed rectangle, so a box cut by Paint shows the image
        // squeezed, not cropped.
        drawer.StretchBlt(rect, *found.bitmap, {0, 0, found.bitmap->Width() - 1, found.bitmap->Height() - 1}, alpha,
                          BlendMode::AlphaBlend);
    } else if (found.mask) {
        const uint32_t colour = (paintState & 0xFF) ? stml::ContrastColor(context.color) : context.color;
        const YAlphaMask& mask = *found.mask;
        drawer.PaintBitmapFitted(rect, mask, {0, 0, mask.Width() - 1, mask.Height() - 1}, 0, colour,
                                 BlendMode::AlphaBlend);
    }
}

// ---- StmlLine ----

YPixelSize StmlLine::NaturalSize(const StmlContext&) {
    // The 1 keeps one pixel of line between the side spaces: hspace 4, vspace 3 and size 2 measure
    // 9 by 8. A longer line comes from the rectangle that Paint places.
    return {Clamp32(2 * static_cast<int64_t>(hspace) + 1), Clamp32(2 * static_cast<int64_t>(vspace) + size)};
}

void StmlLine::PaintContent(const StmlContext& context, const YPixelRect& rect, uint32_t paintState) {
    YDrawer& drawer = *context.drawer;
    uint32_t colour = drawer.GetStdColor(colorIndex);
    // Below 256 the shift in ScaleAlpha would give alpha 0, so there is nothing to draw.
    if (((colour >> 24) + 1) * alpha < 256) return;
    colour = stml::ScaleAlpha(colour, alpha);
    if (paintState & 0xFF) colour = stml::Complement(colour);
    // Centres the bar vertically: size 2 in rows 0 to 7 covers rows 3 and 4.
    const int64_t top = (static_cast<int64_t>(rect.top) + rect.bottom - size + 1) / 2;
    YPixelRect bar{Clamp32(static_cast<int64_t>(rect.left) + hspace), Clamp32(top),
                   Clamp32(static_cast<int64_t>(rect.right) - hspace), Clamp32(top + size - 1)};
    if (!bar.IsEmpty()) drawer.FillRectangle(bar, colour, BlendMode::AlphaBlend);
}

// ---- StmlRectangle ----

void StmlRectangle::PaintContent(const StmlContext& context, const YPixelRect& area, uint32_t) {
    YDrawer& drawer = *context.drawer;
    YPixelRect rect = area;
    if (rect.IsEmpty()) return;
    if ((borderColor >> 24) != 0) {
        YPixelRect outline = rect;
        drawer.Rectangle(outline, drawer.AdjustColor(borderColor), BlendMode::AlphaBlend);
        // The fill starts inside the border, so a translucent fill does not blend over it.
        ++rect.left, ++rect.top, --rect.right, --rect.bottom;
    }
    if ((color >> 24) != 0 && !rect.IsEmpty())
        drawer.FillRectangle(rect, drawer.AdjustColor(color), BlendMode::AlphaBlend);
}

// ---- StmlIndicator ----

namespace {
// Converting a NaN or an out-of-range double to an integer is undefined in C++, so those become
// INT32_MIN, which callers read as "no position".
int32_t ToPosition(double v) {
    return std::isfinite(v) && v >= INT32_MIN && v <= INT32_MAX ? static_cast<int32_t>(v) : INT32_MIN;
}
}  // namespace

// Draws a bar between the positions of `middle` and `value`, then the frame and the marker over
// it. In a box from 0 to 100 with min 0, max 200 and middle 100, value 150 fills 50 to 75 and
// value 50 fills 25 to 50.
void StmlIndicator::PaintContent(const StmlContext& context, const YPixelRect& area, uint32_t) {
    YDrawer& drawer = *context.drawer;
    if (area.IsEmpty()) return;
    const double span = static_cast<double>(area.right) - area.left;
    const double range = max - min;
    // With no range (or no number) there is no position to show: the frame alone is drawn.
    const bool scaled = range != 0 && std::isfinite(range);
    const int64_t pm = scaled ? ToPosition((middle - min) * span / range) : INT32_MIN;
    if ((color >> 24) != 0 && scaled) {
        // A NaN value passes through both comparisons and is caught by ToPosition, which leaves
        // the bar out. `middle` is not limited to the range, so its position may lie outside the
        // box.
        const double v = std::max(std::min(value, max), min);
        const int64_t pv = ToPosition((v - min) * span / range);
        if (pm != INT32_MIN && pv != INT32_MIN) {
            // Positions are kept inside the box.
            const int64_t from = std::clamp<int64_t>(area.left + std::min(pm, pv), area.left, area.right);
            const int64_t to = std::clamp<int64_t>(area.left + std::max(pm, pv), area.left, area.right);
            int64_t top = static_cast<int64_t>(area.top) + 1, bottom = static_cast<int64_t>(area.bottom) - 1;
            // Insetting by one row crosses the edges of a thin box. For the single row 5 they
            // become 6 and 4; the swap and the two limits below bring them back to 5 and 5, so the
            // bar still shows.
            if (bottom < top) std::swap(top, bottom);
            top = std::max<int64_t>(top, area.top);
            bottom = std::min<int64_t>(bottom, area.bottom);
            const int32_t mid = static_cast<int32_t>((static_cast<int64_t>(area.top) + area.bottom) / 2);
            const uint32_t shaded = stml::ShadedColor(color);
            YPixelRect upper{static_cast<int32_t>(from), static_cast<int32_t>(top), static_cast<int32_t>(to),
                             static_cast<int32_t>(std::min<int64_t>(mid, bottom))};
            if (!upper.IsEmpty()) drawer.FillRectangleGradient(upper, color, shaded, 0, BlendMode::AlphaBlend);
            // In a one-row box the upper half already covers the row, and this half comes out
            // empty.
            YPixelRect lower{static_cast<int32_t>(from), static_cast<int32_t>(std::max<int64_t>(mid + 1LL, top)),
                             static_cast<int32_t>(to), static_cast<int32_t>(bottom)};
            if (!lower.IsEmpty()) drawer.FillRectangleGradient(lower, shaded, color, 0, BlendMode::AlphaBlend);
        }
    }
    if ((borderColor >> 24) != 0) {
        const uint32_t c = drawer.AdjustColor(borderColor);
        // The inset frame needs at least one pixel inside the box on each axis; a smaller box gets
        // no marker either.
        if (stml::Extent(area.left, area.right) < 3 || stml::Extent(area.top, area.bottom) < 3) return;
        YPixelRect frame{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
        YPixelRect outline = frame;
        drawer.Rectangle(outline, c, BlendMode::AlphaBlend);
        // Without a range there is no middle to mark.
        if (pm != INT32_MIN) {
            const int64_t x = static_cast<int64_t>(area.left) + pm;
            // The marker stays inside the box.
            YPixelRect marker{Clamp32(std::max<int64_t>(x - 1, area.left)), frame.top + 1,
                              Clamp32(std::min<int64_t>(x + 1, area.right)), frame.bottom - 1};
            if (!marker.IsEmpty()) drawer.FillRectangle(marker, c, BlendMode::AlphaBlend);
        }
    }
}

}  // namespace veltrane::inline gui
