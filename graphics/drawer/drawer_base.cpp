// The operations every drawer shares, built only from its virtual ones: bitmap layouts,
// nine-slice frames, gradients, the clip scope and the entry for aligned text.
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "core/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"

const char* const kBitmapLayoutNames[6] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled", ""};
const char* const kGradientTypeNames[9] = {"Vertical",          "Vertical inverted",
                                           "Vertical double",   "Vertical double inverted",
                                           "Horizontal",        "Horizontal inverted",
                                           "Horizontal double", "Horizontal double inverted",
                                           ""};

namespace {

int32_t Held(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

/// A corner size scaled and truncated, held within int32 (NaN gives 0).
int64_t ScaledCorner(double scale, int32_t corner) {
    const double size = scale * corner;
    return size == size ? static_cast<int64_t>(std::clamp(size, -2147483648.0, 2147483647.0)) : 0;
}

/// A rectangle from 64-bit corners, each held within int32.
YPixelRect RectOf(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return {Held(left), Held(top), Held(right), Held(bottom)};
}

/// The colour of gradient step f (0 to 255) between two colours, byte by byte.
uint32_t GradientColour(uint32_t from, uint32_t to, uint32_t f) {
    if (f == 0) return from;
    if (f == 255) return to;
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        colour |= (((b * f + a * (255 - f)) >> 8) & 0xFF) << shift;
    }
    return colour;
}

}  // namespace

void YDrawer::PaintBitmapLayout(const YPixelRect& rect, const YBitmap& bitmap, const YPixelRect& sourceRect,
                                BitmapLayout layout, uint8_t alpha, BlendMode mode) {
    const auto value = static_cast<uint8_t>(layout);
    if ((value & 4) != 0 || bitmap.Width() <= 0 || bitmap.Height() <= 0) return;
    switch (value) {
        case 0: StretchBlt(rect, bitmap, sourceRect, alpha, mode); return;
        case 1: StretchBltV(rect, bitmap, sourceRect, alpha, mode); return;
        case 2: StretchBltH(rect, bitmap, sourceRect, alpha, mode); return;
        case 3: PatBlt(rect, bitmap, sourceRect, alpha, mode); return;
        default:
            throw YException("Invalid bitmap layout flags specified for processing.", YException::kInvalidArgument);
    }
}

double YDrawer::PaintNineSlice(const YPixelRect& rect, const YBitmap& bitmap, const YPixelRect& sourceRect, int32_t cx,
                               int32_t cy, BitmapLayout centre, BitmapLayout horizontalEdges,
                               BitmapLayout verticalEdges, uint8_t alpha, BlendMode mode, double scale) {
    if (bitmap.Width() < 1 || bitmap.Height() < 1) return 1.0;
    const int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const int64_t sl = sourceRect.left, st = sourceRect.top, sr = sourceRect.right, sb = sourceRect.bottom;
    const int64_t w = r - l, h = b - t;
    const bool unscaled = std::fabs(scale - 1.0) < 1e-10;
    if (w == sr - sl && h == sb - st && ((cx == 0 && cy == 0) || unscaled)) {
        BitBlt(rect, bitmap, YPixelPoint{sourceRect.left, sourceRect.top}, alpha, mode);
        return 1.0;
    }
    cx = std::min(cx, (bitmap.Width() - 1) / 2);
    cy = std::min(cy, (bitmap.Height() - 1) / 2);
    if (cx <= 0 && cy <= 0) {
        PaintBitmapLayout(rect, bitmap, sourceRect, centre, alpha, mode);
        return 1.0;
    }
    const bool scaled = w + 1 < 2 * int64_t{cx} || h + 1 < 2 * int64_t{cy} || !unscaled;
    int64_t dcx = cx, dcy = cy;
    if (scaled) {
        if (cx > 0 && static_cast<double>(w) / (2.0 * cx) <= scale) scale = static_cast<double>(w) / (2.0 * cx);
        if (cy > 0 && static_cast<double>(h) / (2.0 * cy) <= scale) scale = static_cast<double>(h) / (2.0 * cy);
        dcx = ScaledCorner(scale, cx);
        dcy = ScaledCorner(scale, cy);
    }
    if (dcy >= 1) {
        PaintBitmapLayout(RectOf(l + dcx, t, r - dcx, t + dcy - 1), bitmap, RectOf(sl + cx, st, sr - cx, st + cy - 1),
                          horizontalEdges, alpha, mode);
        PaintBitmapLayout(RectOf(l + dcx, b - dcy + 1, r - dcx, b), bitmap, RectOf(sl + cx, sb - cy + 1, sr - cx, sb),
                          horizontalEdges, alpha, mode);
    }
    if (dcy >= 1 && dcx >= 1) {
        const YPixelRect corners[4][2] = {
            {RectOf(l, t, l + dcx - 1, t + dcy - 1), RectOf(sl, st, sl + cx - 1, st + cy - 1)},
            {RectOf(l, b - dcy + 1, l + dcx - 1, b), RectOf(sl, sb - cy + 1, sl + cx - 1, sb)},
            {RectOf(r - dcx + 1, t, r, t + dcy - 1), RectOf(sr - cx + 1, st, sr, st + cy - 1)},
            {RectOf(r - dcx + 1, b - dcy + 1, r, b), RectOf(sr - cx + 1, sb - cy + 1, sr, sb)},
        };
        for (const auto& [destination, source] : corners) {
            if (scaled)
                StretchBlt(destination, bitmap, source, alpha, mode);
            else
                BitBlt(destination, bitmap, YPixelPoint{source.left, source.top}, alpha, mode);
        }
    }
    if (dcx >= 1) {
        PaintBitmapLayout(RectOf(l, t + dcy, l + dcx - 1, b - dcy), bitmap, RectOf(sl, st + cy, sl + cx - 1, sb - cy),
                          verticalEdges, alpha, mode);
        PaintBitmapLayout(RectOf(r - dcx + 1, t + dcy, r, b - dcy), bitmap, RectOf(sr - cx + 1, st + cy, sr, sb - cy),
                          verticalEdges, alpha, mode);
    }
    PaintBitmapLayout(RectOf(l + dcx, t + dcy, r - dcx, b - dcy), bitmap, RectOf(sl + cx, st + cy, sr - cx, sb - cy),
                      centre, alpha, mode);
    return scale;
}

void YDrawer::FillGradientLines(const YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction,
                                BlendMode mode) {
    if (rect.IsEmpty()) return;
    const YPixelRect clip = GetClipRect();
    const bool columns = direction == 1;
    const int32_t start = columns ? rect.left : rect.top;
    const int32_t end = columns ? rect.right : rect.bottom;
    const int32_t first = std::max(start, columns ? clip.left : clip.top);
    const int32_t last = std::min(end, columns ? clip.right : clip.bottom);
    int64_t span = int64_t{end} - start;
    if (span < 2) span = 1;
    // Positions count from the unclipped edge, so a clipped gradient matches the whole one.
    for (int64_t p = first; p <= last; ++p) {
        const auto f = static_cast<uint32_t>((255 * (p - start)) / span) & 0xFF;
        const auto at = static_cast<int32_t>(p);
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
        const auto mid = static_cast<int32_t>((int64_t{rect.top} + rect.bottom) / 2);
        a.bottom = mid;
        b.top = Held(int64_t{mid} + 1);
    } else {
        const auto mid = static_cast<int32_t>((int64_t{rect.left} + rect.right) / 2);
        a.right = mid;
        b.left = Held(int64_t{mid} + 1);
    }
    drawer.FillRectangleGradient(a, first, second, direction, mode);
    drawer.FillRectangleGradient(b, second, first, direction, mode);
}

}  // namespace

void YDrawer::FillGradientByType(const YPixelRect& rect, uint32_t from, uint32_t to, GradientType type,
                                 BlendMode mode) {
    YPixelRect whole = rect;
    switch (type) {
        case GradientType::Vertical: FillRectangleGradient(whole, from, to, 0, mode); return;
        case GradientType::VerticalInverted: FillRectangleGradient(whole, to, from, 0, mode); return;
        case GradientType::Horizontal: FillRectangleGradient(whole, from, to, 1, mode); return;
        case GradientType::HorizontalInverted: FillRectangleGradient(whole, to, from, 1, mode); return;
        case GradientType::VerticalDouble: SplitGradient(*this, rect, from, to, true, 0, mode); return;
        case GradientType::VerticalDoubleInverted: SplitGradient(*this, rect, to, from, true, 0, mode); return;
        case GradientType::HorizontalDouble: SplitGradient(*this, rect, from, to, false, 1, mode); return;
        case GradientType::HorizontalDoubleInverted: SplitGradient(*this, rect, to, from, false, 1, mode); return;
    }
}

void YDrawer::FillGradientMirrored(const YPixelRect& rect, uint32_t from, uint32_t to, int32_t direction,
                                   BlendMode mode) {
    SplitGradient(*this, rect, from, to, direction == 2, direction, mode);
}

void YDrawer::AlignedTextOut(YFont& font, YPixelRect& rect, const YString& text, uint8_t flags, uint32_t colour,
                             BlendMode mode) {
    ExceptionGuard("YDrawer::AlignedTextOut", [&] {
        const uint32_t alpha = colour >> 24;
        if (alpha == 0 || !font.Face()) return;
        rect = RectOf(int64_t{rect.left} + origin_.x, int64_t{rect.top} + origin_.y, int64_t{rect.right} + origin_.x,
                      int64_t{rect.bottom} + origin_.y);
        const uint32_t shadow = (alpha + 1) * textShadowStrength_;
        if (font.Face()->LineHeight() >= 11 && (shadow >> 8) != 0) {
            const YPixelRect moved = RectOf(int64_t{rect.left} + 1, int64_t{rect.top} + 1, int64_t{rect.right} + 1,
                                            int64_t{rect.bottom} + 1);
            AlignedTextOut(font, moved, text, flags, (shadow >> 8) << 24 | (~colour & 0x00FFFFFFu), mode);
        }
        AlignedTextOut(font, std::as_const(rect), text, flags, colour, mode);
    });
}

// ---- The clip scope ----

DrawerClipScope::DrawerClipScope(YDrawer& drawer, const YPixelRect& rect, bool intersect)
    : drawer_(drawer), saved_(drawer.GetClipRect()) {
    Set(rect, intersect);
}

DrawerClipScope::~DrawerClipScope() { ClipRectGuard::Restore(*this); }

void DrawerClipScope::Set(const YPixelRect& rect, bool intersect) {
    YPixelRect clip = rect;
    if (intersect)
        clip = {std::max(rect.left, saved_.left), std::max(rect.top, saved_.top), std::min(rect.right, saved_.right),
                std::min(rect.bottom, saved_.bottom)};
    if (clip.IsEmpty()) {
        empty_ = true;
        return;
    }
    changed_ = true;
    empty_ = false;
    drawer_.SetClipRect(clip);
}

void ClipRectGuard::Restore(DrawerClipScope& scope) noexcept {
    if (!scope.changed_) return;
    scope.drawer_.SetClipRect(scope.saved_);
    scope.changed_ = false;
}
