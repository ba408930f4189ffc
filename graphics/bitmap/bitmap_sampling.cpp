// The samplers of YBitmap and the copies that call them once per destination pixel.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/bitmap/bitmap.h"
#include "graphics/bitmap/bitmap_sampling_avx2.h"
#include "graphics/bitmap/stretch_mapping.h"

namespace veltrane::inline graphics {

using stretch_detail::BilinearColumn;
using stretch_detail::ClampCoordinate;
using stretch_detail::ColumnAt;
using stretch_detail::LowerCorner;
using stretch_detail::RoundEven;
using stretch_detail::TruncClamped;

namespace {

/// (a x first + b x second) >> 8 on each of the four bytes, with the weights of BilinearWeights
/// for t; t = 0 gives a, t = 255 gives b.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t t) {
    if (t == 0) return a;
    if (t == 255) return b;
    uint32_t u, v;
    stretch_detail::BilinearWeights(t, u, v);
    // Two bytes at a time: each sum stays below 2^16.
    const uint32_t low = (((b & 0x00FF00FFu) * v + (a & 0x00FF00FFu) * u) >> 8) & 0x00FF00FFu;
    const uint32_t high = (((b >> 8) & 0x00FF00FFu) * v + ((a >> 8) & 0x00FF00FFu) * u) & 0xFF00FF00u;
    return low | high;
}

/// The row part of a bilinear sample: the two rows and the vertical weight.
struct BilinearRows {
    const uint32_t* upper;
    const uint32_t* lower;  // null for a one-row bitmap
    uint32_t weight;
};


inline BilinearRows RowsAt(const YBitmap& bitmap, float y) {
    y = ClampCoordinate(y, static_cast<float>(bitmap.Height() - 1));
    const int32_t y0 = LowerCorner(static_cast<int32_t>(y), bitmap.Height());
    const bool twoRows = bitmap.Height() >= 2;
    return {bitmap.Row(y0), twoRows ? bitmap.Row(y0 + 1) : nullptr,
            static_cast<uint32_t>(RoundEven((y - static_cast<float>(y0)) * 255.0f)) & 0xFF};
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

/// One Catmull-Rom step in the order the drawing code has always evaluated it, held to 0..255.
inline int32_t CubicByte(float p0, float p1, float p2, float p3, float u) {
    const float u2 = u * u;
    const float value = ((p2 - p0) * 0.5f) * u +
                        ((((p1 - p2) * 3.0f - p0) + p3) * 0.5f * u2 * u +
                         ((p2 + p2 + p0) - (5.0f * p1 + p3) * 0.5f) * u2) +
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

/// (a x first + b x second) >> 8 on every byte. With the weights of WeightsOf this is exactly
/// Mix; no sum passes 16 bits, so the compiler may do it 8 or 16 bytes at a time.
void MixBytes(const uint8_t* __restrict a, const uint8_t* __restrict b, const uint16_t* __restrict first,
              const uint16_t* __restrict second, uint8_t* __restrict out, int64_t count) {
    for (int64_t j = 0; j < count; ++j)
        out[j] = static_cast<uint8_t>(
            static_cast<uint16_t>(static_cast<uint16_t>(a[j] * first[j]) + static_cast<uint16_t>(b[j] * second[j])) >> 8);
}

void MixBytes(const uint8_t* __restrict a, const uint8_t* __restrict b, uint16_t first, uint16_t second,
              uint8_t* __restrict out, int64_t count) {
    for (int64_t j = 0; j < count; ++j)
        out[j] = static_cast<uint8_t>(
            static_cast<uint16_t>(static_cast<uint16_t>(a[j] * first) + static_cast<uint16_t>(b[j] * second)) >> 8);
}

void WeightsOf(uint32_t t, uint16_t& first, uint16_t& second) {
    uint32_t u, v;
    stretch_detail::BilinearWeights(t, u, v);
    first = static_cast<uint16_t>(u);
    second = static_cast<uint16_t>(v);
}

/// The bilinear stretch of a source of at least 2 x 2 pixels, row by row: each source row is
/// mixed across once for all the destination rows that use it, then the two mixed rows are
/// mixed down. The same arithmetic as SampleBilinear, bit for bit; rows of eight pixels or more
/// take the AVX2 steps (bitmap_sampling_avx2.h) where the processor has them.
class BilinearStretch {
public:
    BilinearStretch(const YBitmap& source, const stretch_detail::StretchMapping& m)
        : source_(source), count_(m.rect.right - m.rect.left + 1) {
        const size_t n = static_cast<size_t>(count_);
        corners_.resize(n);
        first_.resize(4 * n);
        second_.resize(4 * n);
        gatherLeft_.resize(n);
        gatherRight_.resize(n);
        for (int b = 0; b < 2; ++b) mixed_[b].resize(n);
        for (int32_t i = 0; i < count_; ++i) {
            const BilinearColumn c = ColumnAt(source.Width(), static_cast<float>(i) * m.stepX + m.sourceLeft);
            corners_[static_cast<size_t>(i)] = c.x0;
            uint16_t first, second;
            WeightsOf(c.weight, first, second);
            for (int k = 0; k < 4; ++k) {
                first_[4 * static_cast<size_t>(i) + static_cast<size_t>(k)] = first;
                second_[4 * static_cast<size_t>(i) + static_cast<size_t>(k)] = second;
            }
        }
    }

    void Row(float y, uint32_t* out, uint32_t factor) {
        const BilinearRows rows = RowsAt(source_, y);
        const int32_t y0 = static_cast<int32_t>((rows.upper - source_.Pixels()) / source_.Width());
        const uint32_t* upper = Mixed(y0);
        auto* bytes = reinterpret_cast<uint8_t*>(out);
        if (rows.weight == 0) {
            std::memcpy(bytes, upper, 4 * static_cast<size_t>(count_));
        } else {
            const uint32_t* lower = Mixed(y0 + 1);
            upper = Mixed(y0);  // still cached: two rows are kept
            uint16_t first, second;
            WeightsOf(rows.weight, first, second);
            if (count_ >= 8 && bitmap_sampling::SamplingUsesAvx2())
                bitmap_sampling::MixDownAvx2(upper, lower, first, second, out, count_);
            else
                MixBytes(reinterpret_cast<const uint8_t*>(upper), reinterpret_cast<const uint8_t*>(lower), first, second,
                         bytes, 4 * int64_t{count_});
        }
        // A factor of 255 leaves every alpha as it is: ((a + 1) x 255) >> 8 = a.
        if (factor != 255)
            for (int32_t i = 0; i < count_; ++i) out[i] = ScaleAlpha(out[i], factor);
    }

private:
    /// Source row `y` mixed across, from the two-row cache.
    const uint32_t* Mixed(int32_t y) {
        for (int b = 0; b < 2; ++b)
            if (mixedRow_[b] == y) return mixed_[b].data();
        const int b = next_;
        next_ ^= 1;
        const uint32_t* row = source_.Row(y);
        if (count_ >= 8 && bitmap_sampling::SamplingUsesAvx2()) {
            bitmap_sampling::MixAcrossAvx2(row, source_.Width(), corners_.data(), first_.data(), second_.data(),
                                           mixed_[b].data(), count_);
            mixedRow_[b] = y;
            return mixed_[b].data();
        }
        for (int32_t i = 0; i < count_; ++i) {
            gatherLeft_[static_cast<size_t>(i)] = row[corners_[static_cast<size_t>(i)]];
            gatherRight_[static_cast<size_t>(i)] = row[corners_[static_cast<size_t>(i)] + 1];
        }
        MixBytes(reinterpret_cast<const uint8_t*>(gatherLeft_.data()),
                 reinterpret_cast<const uint8_t*>(gatherRight_.data()), first_.data(), second_.data(),
                 reinterpret_cast<uint8_t*>(mixed_[b].data()), 4 * int64_t{count_});
        mixedRow_[b] = y;
        return mixed_[b].data();
    }

    const YBitmap& source_;
    int32_t count_;
    std::vector<int32_t> corners_;
    std::vector<uint16_t> first_, second_;  // per byte
    std::vector<uint32_t> gatherLeft_, gatherRight_;
    std::vector<uint32_t> mixed_[2];
    int32_t mixedRow_[2] = {-1, -1};
    int next_ = 0;
};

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
    // The 16 pixels are read once for the four channels.
    uint32_t taps[4][4];
    for (int k = 0; k < 4; ++k) {
        const uint32_t* row = Row(rows[k]);
        for (int j = 0; j < 4; ++j) taps[k][j] = row[columns[j]];
    }
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float rowValues[4];
        for (int k = 0; k < 4; ++k) {
            float p[4];
            for (int j = 0; j < 4; ++j) p[j] = static_cast<float>((taps[k][j] >> shift) & 0xFF);
            rowValues[k] = static_cast<float>(CubicByte(p[0], p[1], p[2], p[3], u));
        }
        result |= static_cast<uint32_t>(CubicByte(rowValues[0], rowValues[1], rowValues[2], rowValues[3], v)) << shift;
    }
    return result;
}

void YBitmap::StretchCopy(YBitmap& destination, YPixelRect& rect, const YBitmap& source, float sourceLeft, float sourceTop,
                          float sourceRight, float sourceBottom, uint32_t colour, int32_t filter) {
    stretch_detail::StretchMapping m;
    if (!stretch_detail::MapStretch(rect, destination.ClipRect(), source.Width(), source.Height(), sourceLeft, sourceTop,
                                    sourceRight, sourceBottom, m))
        return;
    // The source is read as 32-bit pixels; nothing to read, nothing written.
    if (!destination.pixels_ || !source.pixels_ || source.paletteForm_ || destination.paletteForm_) return;
    const bool nearest = filter == kNearest || source.Width() < 2 || source.Height() < 2;
    if (!nearest && filter != kBilinear && filter != kBicubic) return;
    const uint32_t factor = colour >> 24;
    if (!nearest && filter == kBilinear) {
        BilinearStretch stretch(source, m);
        for (int32_t y = m.rect.top; y <= m.rect.bottom; ++y)
            stretch.Row(static_cast<float>(y - m.rect.top) * m.stepY + m.sourceTop, destination.Row(y) + m.rect.left,
                        factor);
        destination.MarkChanged();
        return;
    }
    for (int32_t y = m.rect.top; y <= m.rect.bottom; ++y) {
        const float fy = static_cast<float>(y - m.rect.top) * m.stepY + m.sourceTop;
        uint32_t* out = destination.Row(y);
        if (nearest) {
            for (int32_t x = m.rect.left; x <= m.rect.right; ++x)
                out[x] = ScaleAlpha(NearestPixel(source, static_cast<float>(x - m.rect.left) * m.stepX + m.sourceLeft, fy),
                                    factor);
        } else {
            for (int32_t x = m.rect.left; x <= m.rect.right; ++x)
                out[x] = ScaleAlpha(source.SampleBicubic(static_cast<float>(x - m.rect.left) * m.stepX + m.sourceLeft, fy),
                                    factor);
        }
    }
    destination.MarkChanged();
}

void YBitmap::RotatedCopy(YPixelRect& rect, const YBitmap& source, float sourceLeft, float sourceTop, float sourceRight,
                          float sourceBottom, float angle, uint32_t colour) {
    const int32_t left0 = rect.left, top0 = rect.top;
    // Spans and offsets in 64 bits: the rectangle may reach anywhere in int32.
    const int64_t dw = int64_t{rect.right} - rect.left, dh = int64_t{rect.bottom} - rect.top;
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
        const float gy = static_cast<float>(int64_t{py} - top0) * stepY + oy;
        uint32_t* out = Row(py);
        for (int32_t px = rect.left; px <= rect.right; ++px) {
            const float gx = static_cast<float>(int64_t{px} - left0) * stepX + ox;
            const float sx = -s * gy + (c * gx + cx);
            if (!(sx >= sourceLeft && sx <= sourceRight)) continue;
            const float sy = c * gy + (s * gx + cy);
            if (!(sy >= sourceTop && sy <= sourceBottom)) continue;
            out[px] = ScaleAlpha(source.SampleBilinear(sx, sy), factor);
        }
    }
    MarkChanged();
}

}  // namespace veltrane::inline graphics
