// The samplers of YBitmap and the copies that call them once per destination pixel.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "graphics/bitmap/stretch_mapping.h"

using stretch_detail::ClampCoordinate;
using stretch_detail::RoundEven;
using stretch_detail::TruncClamped;

namespace {

/// (b x t + a x (255 - t)) >> 8 on each of the four bytes; t = 0 gives a, t = 255 gives b.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t t) {
    if (t == 0) return a;
    if (t == 255) return b;
    const uint32_t u = 255 - t;
    // Two bytes at a time: each product stays below 2^16.
    const uint32_t low = (((b & 0x00FF00FFu) * t + (a & 0x00FF00FFu) * u) >> 8) & 0x00FF00FFu;
    const uint32_t high = (((b >> 8) & 0x00FF00FFu) * t + ((a >> 8) & 0x00FF00FFu) * u) & 0xFF00FF00u;
    return low | high;
}

/// The row part of a bilinear sample: the two rows and the vertical weight.
struct BilinearRows {
    const uint32_t* upper;
    const uint32_t* lower;  // null for a one-row bitmap
    uint32_t weight;
};

inline int32_t LowerCorner(int32_t i, int32_t size) {
    if (i < 0) return 0;
    return size < 2 ? 0 : std::min(i, size - 2);
}

inline BilinearRows RowsAt(const YBitmap& bitmap, float y) {
    y = ClampCoordinate(y, static_cast<float>(bitmap.Height() - 1));
    const int32_t y0 = LowerCorner(static_cast<int32_t>(y), bitmap.Height());
    const bool twoRows = bitmap.Height() >= 2;
    return {bitmap.Row(y0), twoRows ? bitmap.Row(y0 + 1) : nullptr,
            static_cast<uint32_t>(RoundEven((y - static_cast<float>(y0)) * 255.0f)) & 0xFF};
}

/// The column part: the left corner and the horizontal weight.
struct BilinearColumn {
    int32_t x0;
    uint32_t weight;
};

inline BilinearColumn ColumnAt(int32_t width, float x) {
    x = ClampCoordinate(x, static_cast<float>(width - 1));
    const int32_t x0 = LowerCorner(static_cast<int32_t>(x), width);
    return {x0, width < 2 ? 0u : static_cast<uint32_t>(RoundEven((x - static_cast<float>(x0)) * 255.0f)) & 0xFF};
}

inline uint32_t SampleRows(const BilinearRows& rows, int32_t width, float x) {
    const BilinearColumn column = ColumnAt(width, x);
    const uint32_t p00 = rows.upper[column.x0];
    if (width < 2) return rows.lower ? Mix(p00, rows.lower[column.x0], rows.weight) : p00;
    const uint32_t upper = Mix(p00, rows.upper[column.x0 + 1], column.weight);
    if (!rows.lower) return upper;
    return Mix(upper, Mix(rows.lower[column.x0], rows.lower[column.x0 + 1], column.weight), rows.weight);
}

inline uint32_t ScaleAlpha(uint32_t pixel, uint32_t factor) {
    const uint32_t alpha = (((pixel >> 24) + 1) * factor) >> 8;
    return (pixel & 0x00FFFFFFu) | (alpha << 24);
}

/// One destination row of a bilinear stretch from a source of at least 2 x 2 pixels.
void BilinearRow(const BilinearRows& rows, const BilinearColumn* columns, uint32_t* out, int32_t count,
                 uint32_t factor) {
    if (rows.weight == 0) {
        for (int32_t i = 0; i < count; ++i) {
            const BilinearColumn c = columns[i];
            out[i] = ScaleAlpha(Mix(rows.upper[c.x0], rows.upper[c.x0 + 1], c.weight), factor);
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const BilinearColumn c = columns[i];
        const uint32_t upper = Mix(rows.upper[c.x0], rows.upper[c.x0 + 1], c.weight);
        const uint32_t lower = Mix(rows.lower[c.x0], rows.lower[c.x0 + 1], c.weight);
        out[i] = ScaleAlpha(Mix(upper, lower, rows.weight), factor);
    }
}

/// One Catmull-Rom step in the order the drawing code has always evaluated it, held to 0..255.
inline int32_t CubicByte(float p0, float p1, float p2, float p3, float u) {
    const float u2 = u * u;
    const float value = ((p2 - p0) * 0.5f) * u +
                        ((((p1 - p2) * 3.0f - p0) + p3) * 0.5f * u2 * u + ((p2 + p2 + p0) - (5.0f * p1 + p3) * 0.5f) * u2) +
                        p1;
    if (value <= 0.0f) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<int32_t>(value);
}

inline uint32_t NearestPixel(const YBitmap& source, float x, float y) {
    const int32_t sx = std::clamp(RoundEven(x), 0, source.Width() - 1);
    const int32_t sy = std::clamp(RoundEven(y), 0, source.Height() - 1);
    return source.Pixel(sx, sy);
}

}  // namespace

uint32_t YBitmap::SampleBilinear(float x, float y) const { return SampleRows(RowsAt(*this, y), width_, x); }

uint32_t YBitmap::SampleBicubic(float x, float y) const {
    // Far-away positions read the edge pixels either way; holding them near keeps the
    // conversions defined.
    x = std::isnan(x) ? 0.0f : std::clamp(x, -1.0f, static_cast<float>(width_));
    y = std::isnan(y) ? 0.0f : std::clamp(y, -1.0f, static_cast<float>(height_));
    const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    const float u = std::clamp(x - static_cast<float>(ix), 0.0f, 1.0f);
    const float v = std::clamp(y - static_cast<float>(iy), 0.0f, 1.0f);
    int32_t columns[4], rows[4];
    for (int k = 0; k < 4; ++k) {
        columns[k] = std::clamp(ix - 1 + k, 0, width_ - 1);
        rows[k] = std::clamp(iy - 1 + k, 0, height_ - 1);
    }
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float rowValues[4];
        for (int k = 0; k < 4; ++k) {
            const uint32_t* row = Row(rows[k]);
            float p[4];
            for (int j = 0; j < 4; ++j) p[j] = static_cast<float>((row[columns[j]] >> shift) & 0xFF);
            rowValues[k] = static_cast<float>(CubicByte(p[0], p[1], p[2], p[3], u));
        }
        result |= static_cast<uint32_t>(CubicByte(rowValues[0], rowValues[1], rowValues[2], rowValues[3], v)) << shift;
    }
    return result;
}

void YBitmap::StretchCopy(YBitmap& destination, YPixelRect& rect, const YBitmap& source, float sourceLeft,
                          float sourceTop, float sourceRight, float sourceBottom, uint32_t colour, int32_t filter) {
    stretch_detail::StretchMapping m;
    if (!stretch_detail::MapStretch(rect, destination.ClipRect(), source.Width(), source.Height(), sourceLeft,
                                    sourceTop, sourceRight, sourceBottom, m))
        return;
    // The source is read as 32-bit pixels; nothing to read, nothing written.
    if (!destination.pixels_ || !source.pixels_ || source.paletteForm_ || destination.paletteForm_) return;
    const bool nearest = filter == kNearest || source.Width() < 2 || source.Height() < 2;
    if (!nearest && filter != kBilinear && filter != kBicubic) return;
    const uint32_t factor = colour >> 24;
    // Every row samples the same columns: their corners and weights are worked out once, exactly
    // as SampleBilinear works them out for each pixel.
    std::vector<BilinearColumn> columns;
    if (!nearest && filter == kBilinear) {
        columns.resize(static_cast<size_t>(m.rect.right - m.rect.left + 1));
        for (int32_t x = m.rect.left; x <= m.rect.right; ++x)
            columns[static_cast<size_t>(x - m.rect.left)] =
                ColumnAt(source.width_, static_cast<float>(x - m.rect.left) * m.stepX + m.sourceLeft);
    }
    for (int32_t y = m.rect.top; y <= m.rect.bottom; ++y) {
        const float fy = static_cast<float>(y - m.rect.top) * m.stepY + m.sourceTop;
        uint32_t* out = destination.Row(y);
        if (nearest) {
            for (int32_t x = m.rect.left; x <= m.rect.right; ++x)
                out[x] = ScaleAlpha(NearestPixel(source, static_cast<float>(x - m.rect.left) * m.stepX + m.sourceLeft, fy),
                                    factor);
        } else if (filter == kBilinear) {
            BilinearRow(RowsAt(source, fy), columns.data(), out + m.rect.left, m.rect.right - m.rect.left + 1, factor);
        } else {
            for (int32_t x = m.rect.left; x <= m.rect.right; ++x)
                out[x] = ScaleAlpha(source.SampleBicubic(static_cast<float>(x - m.rect.left) * m.stepX + m.sourceLeft, fy),
                                    factor);
        }
    }
    destination.MarkChanged();
}

void YBitmap::RotatedCopy(YPixelRect& rect, const YBitmap& source, float sourceLeft, float sourceTop,
                          float sourceRight, float sourceBottom, float angle, uint32_t colour) {
    const int32_t left0 = rect.left, top0 = rect.top;
    const int32_t dw = rect.right - rect.left, dh = rect.bottom - rect.top;
    const float s = std::sin(angle), c = std::cos(angle);
    if (IntersectClip(rect) || !pixels_ || !source.pixels_ || source.paletteForm_) return;
    const float cx = (sourceLeft + sourceRight) * 0.5f, cy = (sourceTop + sourceBottom) * 0.5f;
    // A destination one pixel wide or high samples one source column or row (step 0), as the
    // stretched copy does; dividing by its zero extent would paint nothing.
    const float stepX = dw == 0 ? 0.0f : (sourceRight - sourceLeft) / static_cast<float>(dw);
    const float stepY = dh == 0 ? 0.0f : (sourceBottom - sourceTop) / static_cast<float>(dh);
    const float ox = sourceLeft - cx, oy = sourceTop - cy;
    const uint32_t factor = colour >> 24;
    for (int32_t py = rect.top; py <= rect.bottom; ++py) {
        const float gy = static_cast<float>(py - top0) * stepY + oy;
        uint32_t* out = Row(py);
        for (int32_t px = rect.left; px <= rect.right; ++px) {
            const float gx = static_cast<float>(px - left0) * stepX + ox;
            const float sx = -s * gy + (c * gx + cx);
            if (!(sx >= sourceLeft && sx <= sourceRight)) continue;
            const float sy = c * gy + (s * gx + cy);
            if (!(sy >= sourceTop && sy <= sourceBottom)) continue;
            out[px] = ScaleAlpha(source.SampleBilinear(sx, sy), factor);
        }
    }
    MarkChanged();
}
