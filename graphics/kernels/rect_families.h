#pragma once
// The per-mode loops behind graphics/kernels/rect_kernels.h: one outline walk and one fill walk
// of the round rectangle, written once as visitors over clipped full-coverage runs and single
// anti-aliased pixels, and instantiated per mode with BlendRule<M> inlined (modes 1 to 13 in
// rect_kernels_low.cpp, 14 to 26 in rect_kernels_high.cpp). Positions are computed in 64 bits,
// so any int32 rectangle and radius is safe; a walk only takes the arc steps and rows that can
// reach the clip rectangle. Single-precision steps are statements of their own (see
// shape_families.h).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "graphics/bitmap/bitmap.h"
#include "graphics/kernels/blend_rules.h"
#include "graphics/kernels/rect_kernels.h"
#include "graphics/kernels/shape_families.h"

namespace veltrane::inline graphics {

namespace rect_detail {

using shape_detail::ColourRun;

/// The run [x0, x1] of row y cut to the clip; `span` gets what is left.
template <class Span>
inline void ClippedRow(const YPixelRect& clip, int64_t y, int64_t x0, int64_t x1, Span&& span) {
    if (y < clip.top || y > clip.bottom) return;
    x0 = std::max<int64_t>(x0, clip.left);
    x1 = std::min<int64_t>(x1, clip.right);
    if (x0 <= x1) span(static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1));
}

/// The run [y0, y1] of column x cut to the clip, a full-coverage pixel each.
template <class Pixel>
inline void ClippedColumn(const YPixelRect& clip, int64_t x, int64_t y0, int64_t y1, Pixel&& pixel) {
    if (x < clip.left || x > clip.right) return;
    y0 = std::max<int64_t>(y0, clip.top);
    y1 = std::min<int64_t>(y1, clip.bottom);
    for (int64_t y = y0; y <= y1; ++y) pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), 255u);
}

template <class Pixel>
inline void ClippedPixel(const YPixelRect& clip, int64_t x, int64_t y, uint32_t coverage, Pixel&& pixel) {
    if (shape_detail::InClip(clip, x, y)) pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), coverage);
}

/// The radius both walks use: min(radius, (right - left) / 2, (bottom - top) / 2), and 0 for a
/// negative radius.
inline int64_t WalkRadius(const YPixelRect& rect, int32_t radius) {
    const int64_t r = std::min<int64_t>(
        {radius, (int64_t{rect.right} - rect.left) / 2, (int64_t{rect.bottom} - rect.top) / 2});
    return std::max<int64_t>(r, 0);
}

/// The plain one-pixel outline: the top row, the bottom row when it is another row, then the
/// columns between them; each pixel once, also for rectangles one or two pixels wide or high.
template <class Span, class Pixel>
void PlainOutline(const YPixelRect& rect, const YPixelRect& clip, Span&& span, Pixel&& pixel) {
    ClippedRow(clip, rect.top, rect.left, rect.right, span);
    if (rect.bottom != rect.top) ClippedRow(clip, rect.bottom, rect.left, rect.right, span);
    ClippedColumn(clip, rect.left, int64_t{rect.top} + 1, int64_t{rect.bottom} - 1, pixel);
    if (rect.right != rect.left) ClippedColumn(clip, rect.right, int64_t{rect.top} + 1, int64_t{rect.bottom} - 1, pixel);
}

/// The round-rectangle outline: straight edges between the corner centres at full coverage,
/// then the corner arcs, which are a circle's octant steps split over the four corner centres.
/// Radius 0 is the plain outline.
template <class Span, class Pixel>
void RoundOutlineWalk(const YPixelRect& rect, int32_t radius, const YPixelRect& clip, Span&& span, Pixel&& pixel) {
    const int64_t r = WalkRadius(rect, radius);
    if (r == 0) {
        PlainOutline(rect, clip, span, pixel);
        return;
    }
    const int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    const int64_t xl = left + r, xr = right - r, yt = top + r, yb = bottom - r;
    ClippedRow(clip, top, xl, xr - 1, span);
    ClippedRow(clip, bottom, xl, xr - 1, span);
    ClippedColumn(clip, left, yt, yb - 1, pixel);
    ClippedColumn(clip, right, yt, yb - 1, pixel);
    ClippedPixel(clip, xr, bottom, 255, pixel);
    ClippedPixel(clip, xr, top, 255, pixel);
    ClippedPixel(clip, right, yb, 255, pixel);
    ClippedPixel(clip, left, yb, 255, pixel);
    // Every pixel of step i lies in column xr + i or xl - i, or in row yb + i or yt - i: only the
    // steps whose columns or rows meet the clip are taken.
    std::array<std::pair<int64_t, int64_t>, 4> steps = {{{int64_t{clip.left} - xr, int64_t{clip.right} - xr},
                                                         {xl - clip.right, xl - clip.left},
                                                         {int64_t{clip.top} - yb, int64_t{clip.bottom} - yb},
                                                         {yt - clip.bottom, yt - clip.top}}};
    std::sort(steps.begin(), steps.end());
    const int64_t final = shape_detail::FinalArcStep(r);
    const auto visit = [&](int64_t u, int64_t v, uint32_t coverage) {
        ClippedPixel(clip, u >= 0 ? xr + u : xl + u, v >= 0 ? yb + v : yt + v, coverage, pixel);
    };
    int64_t next = 1;  // the first step not taken yet
    for (const auto& [first, last] : steps) {
        const int64_t from = std::max(first, next);
        if (from > last) continue;
        shape_detail::ArcOctants(r, from, last, final, visit);
        next = last + 1;
    }
}

/// The coverage of a pixel at squared distance q from its corner centre: (r - sqrt(q)) + 1 held
/// to 0..1, times 255, rounded to nearest.
inline uint32_t FillCoverage(int64_t r, uint64_t q) {
    const float distance = std::sqrt(static_cast<float>(q));
    float c = static_cast<float>(r) - distance;
    c = c + 1.0f;
    c = std::min(c, 1.0f);
    c = std::max(c, 0.0f);
    c = c * 255.0f;
    return static_cast<uint32_t>(std::lrint(c));
}

/// The half width of the corner row at offset c from its centre's row, held to 1 .. r (single
/// precision would give r + 1 near the centre row of radii beyond 2^17).
inline int64_t CornerHalfWidth(int64_t r, int64_t c) {
    const auto r2 = static_cast<float>(r * r);
    float offset = static_cast<float>(c < 0 ? -c : c) - 0.5f;
    offset = offset * offset;
    float h = r2 - offset;
    h = std::sqrt(h);
    h = h + 0.99f;
    if (!(h >= 1.0f)) return 1;
    if (h >= static_cast<float>(r)) return r;
    return std::min(static_cast<int64_t>(h), r);
}

inline uint64_t SquaredDistance(int64_t u, int64_t v) {
    return static_cast<uint64_t>(u * u) + static_cast<uint64_t>(v * v);
}

/// The filled round rectangle: three bands at full coverage (top, bottom, middle), then the two
/// tangent rows and the corner rows, whose end pixels are anti-aliased and whose spans toward
/// the bands are full. Radius 0 is the plain rectangle. Each pixel once, none outside the
/// rectangle.
template <class Span, class Pixel>
void RoundFillWalk(const YPixelRect& rect, int32_t radius, const YPixelRect& clip, Span&& span, Pixel&& pixel) {
    const int64_t r = WalkRadius(rect, radius);
    const int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    const int64_t v = left + r, u = right - r, yt = top + r, yb = bottom - r;
    const int64_t firstRow = std::max<int64_t>(top, clip.top), lastRow = std::min<int64_t>(bottom, clip.bottom);
    for (int64_t y = firstRow; y <= std::min(top + r - 1, lastRow); ++y) ClippedRow(clip, y, v, u - 1, span);
    const int64_t bottomEnd = r == 0 ? right : u - 1;
    for (int64_t y = std::max(bottom - r, firstRow); y <= lastRow; ++y) ClippedRow(clip, y, v, bottomEnd, span);
    for (int64_t y = std::max(yt, firstRow); y <= std::min(yb - 1, lastRow); ++y) ClippedRow(clip, y, left, right, span);
    if (r <= 0) return;
    const int64_t n = CornerHalfWidth(r, r);
    const auto tangentRow = [&](int64_t y) {
        if (y < clip.top || y > clip.bottom) return;
        for (int64_t x = std::max<int64_t>(v - n, clip.left); x <= std::min<int64_t>(v - 1, clip.right); ++x)
            pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), FillCoverage(r, SquaredDistance(x - v, r)));
        for (int64_t x = std::max<int64_t>(u, clip.left); x <= std::min<int64_t>(u + n, clip.right); ++x)
            pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), FillCoverage(r, SquaredDistance(x - u, r)));
    };
    const auto cornerRow = [&](int64_t y, int64_t c) {
        const int64_t g = CornerHalfWidth(r, c);
        const uint32_t coverage = FillCoverage(r, SquaredDistance(g, c));
        ClippedPixel(clip, v - g, y, coverage, pixel);
        ClippedRow(clip, y, v - g + 1, v - 1, span);
        ClippedRow(clip, y, u, u + g - 1, span);
        ClippedPixel(clip, u + g, y, coverage, pixel);
    };
    tangentRow(top);
    for (int64_t y = std::max(top + 1, firstRow); y <= std::min(top + r - 1, lastRow); ++y) cornerRow(y, y - yt);
    for (int64_t y = std::max(yb, firstRow); y <= std::min(bottom - 1, lastRow); ++y) cornerRow(y, y - yb);
    tangentRow(bottom);
}

/// The rule of mode M on the target: full-coverage runs and single pixels at a coverage.
template <BlendMode M>
struct Painter {
    Painter(YBitmap& target, const uint32_t& colour)
        : target(target),
          colour(colour),
          bytes(reinterpret_cast<const uint8_t*>(&this->colour)),
          fullAlpha(blend::CoverageAlpha(colour >> 24, 255)) {}
    void Run(int32_t y, int32_t x0, int32_t x1) const {
        ColourRun<M>(target.Row(y) + x0, int64_t{x1} - x0 + 1, colour, fullAlpha);
    }
    void Pixel(int32_t x, int32_t y, uint32_t coverage) const {
        BlendColor<M>(reinterpret_cast<uint8_t*>(target.Row(y) + x), bytes, coverage);
    }
    YBitmap& target;
    const uint32_t colour;
    const uint8_t* bytes;
    const uint32_t fullAlpha;
};

template <BlendMode M, class Walk>
inline void Paint(YBitmap& target, const uint32_t& colour, Walk&& walk) {
    if (!target.Pixels()) return;
    const Painter<M> painter(target, colour);
    walk(
        target.ClipRect(), [&](int32_t y, int32_t x0, int32_t x1) { painter.Run(y, x0, x1); },
        [&](int32_t x, int32_t y, uint32_t coverage) { painter.Pixel(x, y, coverage); });
}

template <BlendMode M>
struct RectOutline {
    static void Run(YBitmap& target, const YPixelRect& rect, const uint32_t& colour) {
        Paint<M>(target, colour,
                 [&](const YPixelRect& clip, auto&& span, auto&& pixel) { PlainOutline(rect, clip, span, pixel); });
    }
};

template <BlendMode M>
struct RectFill {
    static void Run(YBitmap& target, const YPixelRect& rect, const uint32_t& colour) {
        Paint<M>(target, colour, [&](const YPixelRect& clip, auto&& span, auto&&) {
            for (int64_t y = std::max(rect.top, clip.top); y <= std::min(rect.bottom, clip.bottom); ++y)
                ClippedRow(clip, y, rect.left, rect.right, span);
        });
    }
};

template <BlendMode M>
struct RoundOutline {
    static void Run(YBitmap& target, const YPixelRect& rect, int32_t radius, const uint32_t& colour) {
        Paint<M>(target, colour, [&](const YPixelRect& clip, auto&& span, auto&& pixel) {
            RoundOutlineWalk(rect, radius, clip, span, pixel);
        });
    }
};

template <BlendMode M>
struct RoundFill {
    static void Run(YBitmap& target, const YPixelRect& rect, int32_t radius, const uint32_t& colour) {
        Paint<M>(target, colour, [&](const YPixelRect& clip, auto&& span, auto&& pixel) {
            RoundFillWalk(rect, radius, clip, span, pixel);
        });
    }
};

struct RectKernels {
    RectKernel outline;
    RectKernel fill;
    RoundRectKernel roundOutline;
    RoundRectKernel roundFill;
};

template <int32_t First, std::size_t... I>
constexpr std::array<RectKernels, sizeof...(I)> RectKernelsFrom(std::index_sequence<I...>) {
    return {RectKernels{&RectOutline<static_cast<BlendMode>(First + I)>::Run,
                        &RectFill<static_cast<BlendMode>(First + I)>::Run,
                        &RoundOutline<static_cast<BlendMode>(First + I)>::Run,
                        &RoundFill<static_cast<BlendMode>(First + I)>::Run}...};
}

extern const std::array<RectKernels, shape_detail::kFirstHighMode - 1> kLowRectKernels;
extern const std::array<RectKernels, kBlendModeCount - shape_detail::kFirstHighMode> kHighRectKernels;

}  // namespace rect_detail

}  // namespace veltrane::inline graphics
