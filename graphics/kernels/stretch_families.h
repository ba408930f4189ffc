#pragma once
// The per-mode loops behind graphics/kernels/stretch_kernels.h, one template per family, each
// combining through BlendRule<M>. Their instantiations are spread over four sources
// (stretch_kernels_low/high.cpp for the stretches, rotate_kernels_low/high.cpp for the turned and
// arc blits, modes 1 to 13 and 14 to 26), so that no source holds more than 39 loops.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "graphics/bitmap/bitmap.h"
#include "graphics/bitmap/stretch_mapping.h"
#include "graphics/kernels/blend_rules.h"
#include "graphics/kernels/stretch_kernels.h"

namespace veltrane::inline graphics {

namespace stretch_blit_detail {

inline bool Finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

/// The nearest index of a position, halves to even, held inside [0, size - 1].
inline int32_t NearestIndex(float v, int32_t size) { return std::clamp(stretch_detail::RoundEven(v), 0, size - 1); }

/// The truncated index of a position, held inside [0, size - 1].
inline int32_t TruncIndex(float v, int32_t size) { return std::clamp(stretch_detail::TruncClamped(v), 0, size - 1); }

/// Position of the i-th pixel of a run: one multiply, then one add, in floats.
inline float At(int64_t offset, float step, float start) { return static_cast<float>(offset) * step + start; }

template <BlendMode M>
inline void Combine(YBitmap& target, int32_t x, int32_t y, uint32_t sample, uint32_t modulatingAlpha) {
    BlendSource<M>(reinterpret_cast<uint8_t*>(target.Row(y) + x), reinterpret_cast<const uint8_t*>(&sample),
                   modulatingAlpha);
}

/// Per byte (a x first + b x second) >> 8: with the weights of stretch_detail::BilinearWeights
/// this is exactly the sampler's mix, without a branch. No 16-bit lane overflows.
inline uint32_t MixWeighted(uint32_t a, uint32_t b, uint32_t first, uint32_t second) {
    const uint32_t low = (((a & 0x00FF00FFu) * first + (b & 0x00FF00FFu) * second) >> 8) & 0x00FF00FFu;
    const uint32_t high = (((a >> 8) & 0x00FF00FFu) * first + ((b >> 8) & 0x00FF00FFu) * second) & 0xFF00FF00u;
    return low | high;
}

/// The bilinear stretch of a source of at least 2 x 2 pixels, bit for bit what sampling each
/// pixel with YBitmap::SampleBilinear gives. Works in strips of up to 2048 columns (about 50 KB of
/// stack): each strip's column corners and weights are computed once, each source row is mixed
/// across once for all the destination rows that use it, and the samples of a row are blended as
/// one row. Wide strips keep the destination walked row after row, as the prefetcher likes.
template <BlendMode M>
void BilinearStretch(YBitmap& target, const stretch_detail::StretchMapping& m, const YBitmap& source, uint32_t am) {
    constexpr int32_t kStrip = 2048;
    const int32_t w = source.Width(), h = source.Height();
    for (int64_t strip = m.rect.left; strip <= m.rect.right; strip += kStrip) {
        const auto left = static_cast<int32_t>(strip);
        const auto n = static_cast<int32_t>(std::min<int64_t>(kStrip, int64_t{m.rect.right} - left + 1));
        int32_t corner[kStrip];
        uint32_t first[kStrip], second[kStrip];
        for (int32_t i = 0; i < n; ++i) {
            const stretch_detail::BilinearColumn c = stretch_detail::ColumnAt(w, At(int64_t{left} + i - m.rect.left,
                                                                                    m.stepX, m.sourceLeft));
            corner[i] = c.x0;
            stretch_detail::BilinearWeights(c.weight, first[i], second[i]);
        }
        uint32_t mixed[2][kStrip];
        int32_t mixedRow[2] = {-1, -1};
        // Source row y mixed across, into the slot that does not hold `keep`.
        auto across = [&](int32_t y, int32_t keep) -> const uint32_t* {
            for (int b = 0; b < 2; ++b)
                if (mixedRow[b] == y) return mixed[b];
            const int b = mixedRow[0] == keep ? 1 : 0;
            const uint32_t* row = source.Row(y);
            for (int32_t i = 0; i < n; ++i)
                mixed[b][i] = MixWeighted(row[corner[i]], row[corner[i] + 1], first[i], second[i]);
            mixedRow[b] = y;
            return mixed[b];
        };
        uint32_t samples[kStrip];
        for (int32_t y = m.rect.top; y <= m.rect.bottom; ++y) {
            const float sy = stretch_detail::ClampCoordinate(At(int64_t{y} - m.rect.top, m.stepY, m.sourceTop),
                                                             static_cast<float>(h - 1));
            const int32_t y0 = stretch_detail::LowerCorner(static_cast<int32_t>(sy), h);
            const uint32_t t = static_cast<uint32_t>(stretch_detail::RoundEven((sy - static_cast<float>(y0)) * 255.0f)) &
                               0xFF;
            const uint32_t* upper = across(y0, -1);
            const uint32_t* row = upper;
            if (t != 0) {
                const uint32_t* lower = across(y0 + 1, y0);
                uint32_t a, b;
                stretch_detail::BilinearWeights(t, a, b);
                for (int32_t i = 0; i < n; ++i) samples[i] = MixWeighted(upper[i], lower[i], a, b);
                row = samples;
            }
            BlendSourceRow<M>(target.Row(y) + left, row, n, am);
        }
    }
}

template <BlendMode M>
struct StretchBlit {
    static void Run(YBitmap& target, YPixelRect& rect, const YBitmap& source, float x0, float y0, float x1, float y1,
                    const uint32_t* modulating, int32_t filter) {
        if (!Finite(x0, y0, x1, y1)) return;
        stretch_detail::StretchMapping m;
        if (!stretch_detail::MapStretch(rect, target.ClipRect(), source.Width(), source.Height(), x0, y0, x1, y1, m))
            return;
        const int32_t w = source.Width(), h = source.Height();
        const bool nearest = w < 2 || h < 2 || filter == YBitmap::kNearest;
        if (!nearest && filter != YBitmap::kBilinear && filter != YBitmap::kBicubic) return;
        const uint32_t am = *modulating >> 24;
        if (!nearest && filter == YBitmap::kBilinear) {
            BilinearStretch<M>(target, m, source, am);
            return;
        }
        for (int32_t y = m.rect.top; y <= m.rect.bottom; ++y) {
            const float sy = At(int64_t{y} - m.rect.top, m.stepY, m.sourceTop);
            if (nearest) {
                // The index is held inside the source: a source rectangle reaching past its edge
                // can leave the last positions rounding to column W or row H.
                const uint32_t* row = source.Row(NearestIndex(sy, h));
                for (int32_t x = m.rect.left; x <= m.rect.right; ++x)
                    Combine<M>(target, x, y, row[NearestIndex(At(int64_t{x} - m.rect.left, m.stepX, m.sourceLeft), w)],
                               am);
            } else {
                for (int32_t x = m.rect.left; x <= m.rect.right; ++x)
                    Combine<M>(target, x, y, source.SampleBicubic(At(int64_t{x} - m.rect.left, m.stepX, m.sourceLeft), sy),
                               am);
            }
        }
    }
};

template <BlendMode M>
struct StretchBlitH {
    static void Run(YBitmap& target, YPixelRect rect, const YBitmap& source, float x0, int32_t topRow, float x1,
                    int32_t bottomRow, const uint32_t* modulating) {
        if (rect.IsEmpty() || x0 > x1 || topRow > bottomRow || !std::isfinite(x0) || !std::isfinite(x1)) return;
        const YPixelRect clip = target.ClipRect();
        const int32_t w = source.Width(), h = source.Height();
        const int32_t top0 = rect.top;
        float step;
        stretch_detail::MapStretchAxis(rect.left, rect.right, clip.left, clip.right, w, x0, x1, step);
        rect.top = std::max(rect.top, clip.top);
        rect.bottom = std::min(rect.bottom, clip.bottom);
        if (rect.IsEmpty()) return;
        // Rows repeat from the unclipped top; a row range that misses the source draws nothing.
        const int32_t rowBase = std::max(topRow, 0);
        const int64_t rowCount = int64_t{std::min(bottomRow, h - 1)} - rowBase + 1;
        if (rowCount <= 0) return;
        const bool nearest = w < 2 || h < 2;
        const uint32_t am = *modulating >> 24;
        for (int32_t y = rect.top; y <= rect.bottom; ++y) {
            const auto sourceRow = static_cast<int32_t>(rowBase + (int64_t{y} - top0) % rowCount);
            const uint32_t* row = source.Row(sourceRow);
            for (int32_t x = rect.left; x <= rect.right; ++x) {
                // Columns that still reach past the last source column sample it.
                const float sx = At(int64_t{x} - rect.left, step, x0);
                const uint32_t sample = nearest ? row[NearestIndex(sx, w)]
                                                : source.SampleBilinear(std::min(sx, static_cast<float>(w - 1)),
                                                                        static_cast<float>(sourceRow));
                Combine<M>(target, x, y, sample, am);
            }
        }
    }
};

template <BlendMode M>
struct StretchBlitV {
    static void Run(YBitmap& target, YPixelRect& rect, const YBitmap& source, int32_t x0, float y0, int32_t x1, float y1,
                    const uint32_t* modulating) {
        if (rect.IsEmpty() || x0 > x1 || y0 > y1 || !std::isfinite(y0) || !std::isfinite(y1)) return;
        const YPixelRect clip = target.ClipRect();
        const int32_t w = source.Width(), h = source.Height();
        const int32_t left0 = rect.left;
        float step;
        rect.left = std::max(rect.left, clip.left);
        stretch_detail::MapStretchAxis(rect.top, rect.bottom, clip.top, clip.bottom, h, y0, y1, step);
        rect.right = std::min(rect.right, clip.right);
        if (rect.IsEmpty()) return;
        // Columns repeat from the unclipped left; a pattern that misses the source draws nothing.
        const int32_t first = std::max(x0, 0);
        const int64_t width = int64_t{std::min(x1, w - 1)} - first + 1;
        if (width <= 0) return;
        const bool nearest = w < 2 || h < 2;
        const uint32_t am = *modulating >> 24;
        for (int32_t y = rect.top; y <= rect.bottom; ++y) {
            const float sy = At(int64_t{y} - rect.top, step, y0);
            const uint32_t* row = source.Row(NearestIndex(sy, h));
            for (int32_t x = rect.left; x <= rect.right; ++x) {
                const auto sx = static_cast<int32_t>(first + (int64_t{x} - left0) % width);
                const uint32_t sample = nearest ? row[sx] : source.SampleBilinear(static_cast<float>(sx), sy);
                Combine<M>(target, x, y, sample, am);
            }
        }
    }
};

/// YBitmap::SampleBilinear written out for a source of at least 2 x 2 pixels, bit for bit.
inline uint32_t SampleBilinear2x2(const YBitmap& source, float x, float y) {
    const int32_t h = source.Height();
    const stretch_detail::BilinearColumn column = stretch_detail::ColumnAt(source.Width(), x);
    y = stretch_detail::ClampCoordinate(y, static_cast<float>(h - 1));
    const int32_t y0 = stretch_detail::LowerCorner(static_cast<int32_t>(y), h);
    const auto t = static_cast<uint32_t>(stretch_detail::RoundEven((y - static_cast<float>(y0)) * 255.0f)) & 0xFF;
    const uint32_t* upper = source.Row(y0) + column.x0;
    const uint32_t* lower = source.Row(y0 + 1) + column.x0;
    uint32_t a, b;
    stretch_detail::BilinearWeights(column.weight, a, b);
    const uint32_t top = MixWeighted(upper[0], upper[1], a, b), bottom = MixWeighted(lower[0], lower[1], a, b);
    stretch_detail::BilinearWeights(t, a, b);
    return MixWeighted(top, bottom, a, b);
}

template <BlendMode M>
struct RotateBlit {
    static void Run(YBitmap& target, YPixelRect& rect, const YBitmap& source, float x0, float y0, float x1, float y1,
                    float angle, const uint32_t* modulating) {
        const int64_t spanX = int64_t{rect.right} - rect.left, spanY = int64_t{rect.bottom} - rect.top;
        if (spanX == 0 || spanY == 0 || !Finite(x0, y0, x1, y1) || !std::isfinite(angle)) return;
        const float s = std::sin(angle), c = std::cos(angle);
        const int32_t left0 = rect.left, top0 = rect.top;
        if (target.IntersectClip(rect)) return;
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        const float stepX = (x1 - x0) / static_cast<float>(spanX), stepY = (y1 - y0) / static_cast<float>(spanY);
        const float offX = x0 - cx, offY = y0 - cy;
        const uint32_t am = *modulating >> 24;
        const bool wide = source.Width() >= 2 && source.Height() >= 2;
        // Covered pixels are gathered in runs and blended a run at a time.
        constexpr int32_t kRun = 256;
        uint32_t samples[kRun];
        for (int32_t y = rect.top; y <= rect.bottom; ++y) {
            const float dy = At(int64_t{y} - top0, stepY, offY);
            uint32_t* row = target.Row(y);
            int32_t runStart = 0, count = 0;
            for (int32_t x = rect.left; x <= rect.right; ++x) {
                const float dx = At(int64_t{x} - left0, stepX, offX);
                const float sx = (-s * dy) + ((c * dx) + cx);
                const float sy = (c * dy) + ((s * dx) + cy);
                if (!(sx >= x0 && sx <= x1 && sy >= y0 && sy <= y1)) {
                    if (count) BlendSourceRow<M>(row + runStart, samples, count, am);
                    count = 0;
                    continue;
                }
                if (count == kRun) {
                    BlendSourceRow<M>(row + runStart, samples, count, am);
                    count = 0;
                }
                if (count == 0) runStart = x;
                // The sampler holds its cell inside the source, whatever the source rectangle.
                samples[count++] = wide ? SampleBilinear2x2(source, sx, sy) : source.SampleBilinear(sx, sy);
            }
            if (count) BlendSourceRow<M>(row + runStart, samples, count, am);
        }
    }
};

template <BlendMode M>
struct ArcBlit {
    static void Run(YBitmap& target, YPixelRect& rect, const YBitmap& source, float x0, float y0, float x1, float y1,
                    double angle1, double angle2, const uint32_t* modulating) {
        if (!Finite(x0, y0, x1, y1) || !std::isfinite(angle1) || !std::isfinite(angle2)) return;
        const double cx = static_cast<double>(int64_t{rect.left} + rect.right) * 0.5;
        const double cy = static_cast<double>(int64_t{rect.top} + rect.bottom) * 0.5;
        stretch_detail::StretchMapping m;
        if (!stretch_detail::MapStretch(rect, target.ClipRect(), source.Width(), source.Height(), x0, y0, x1, y1, m))
            return;
        const double lo = std::min(angle1, angle2), hi = std::max(angle1, angle2);
        const int32_t w = source.Width(), h = source.Height();
        const uint32_t am = *modulating >> 24;
        for (int32_t y = m.rect.top; y <= m.rect.bottom; ++y) {
            const double dy = y - cy;
            // Truncated indices are held inside the source: after a negative start the dropped
            // fraction of a step can carry the last ones to column W or row H.
            const uint32_t* row = source.Row(TruncIndex(At(int64_t{y} - m.rect.top, m.stepY, m.sourceTop), h));
            for (int32_t x = m.rect.left; x <= m.rect.right; ++x) {
                const double dx = x - cx;
                double theta = std::fabs(dx) < 1e-10 && std::fabs(dy) < 1e-10 ? 0.0 : std::atan2(dy, dx);
                theta += 4.71238898038469;
                if (theta > 6.283185307179586) theta -= 6.283185307179586;
                if (theta < lo || theta > hi) continue;
                Combine<M>(target, x, y, row[TruncIndex(At(int64_t{x} - m.rect.left, m.stepX, m.sourceLeft), w)], am);
            }
        }
    }
};

/// The stretch loops of one mode.
struct StretchModeKernels {
    StretchBlitKernel stretch;
    StretchBlitHKernel horizontal;
    StretchBlitVKernel vertical;
};

/// The turned and arc loops of one mode.
struct RotateModeKernels {
    RotateBlitKernel rotate;
    ArcBlitKernel arc;
};

template <int32_t First, std::size_t... I>
constexpr std::array<StretchModeKernels, sizeof...(I)> StretchKernelsFrom(std::index_sequence<I...>) {
    return {StretchModeKernels{&StretchBlit<static_cast<BlendMode>(First + I)>::Run,
                               &StretchBlitH<static_cast<BlendMode>(First + I)>::Run,
                               &StretchBlitV<static_cast<BlendMode>(First + I)>::Run}...};
}

template <int32_t First, std::size_t... I>
constexpr std::array<RotateModeKernels, sizeof...(I)> RotateKernelsFrom(std::index_sequence<I...>) {
    return {RotateModeKernels{&RotateBlit<static_cast<BlendMode>(First + I)>::Run,
                              &ArcBlit<static_cast<BlendMode>(First + I)>::Run}...};
}

constexpr int32_t kFirstHighMode = 14;
/// Modes 1 to 13 and 14 to 26, each from its own source.
extern const std::array<StretchModeKernels, kFirstHighMode - 1> kLowStretchKernels;
extern const std::array<StretchModeKernels, kBlendModeCount - kFirstHighMode> kHighStretchKernels;
extern const std::array<RotateModeKernels, kFirstHighMode - 1> kLowRotateKernels;
extern const std::array<RotateModeKernels, kBlendModeCount - kFirstHighMode> kHighRotateKernels;

}  // namespace stretch_blit_detail

}  // namespace veltrane::inline graphics
