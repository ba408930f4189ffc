/*
 * Draws each channel of a sample either as joined lines or as one bar per pixel. PaintWaveform
 * checks the bitmap, limits the frame range and picks the method for the zoom. WaveformGeometry
 * hides the orientation from both painters by working with a length axis and a value axis, and it
 * applies the display scale. Channels are painted in order, so later ones lie over earlier ones.
 */
#include "editors/display/waveform_painter.h"

#include <algorithm>
#include <cmath>

#include "audio/buffer/audio_sample.h"
#include "core/base/exception.h"
#include "graphics/bitmap/average_blend.h"
#include "graphics/bitmap/bitmap.h"
#include "kernels/vector_ops.h"

namespace veltrane::editors {
namespace {

constexpr uint8_t kLineStrength = 240;
constexpr uint32_t kBarAlpha = 240;

/// trunc(v) held within int32 (not-a-number gives INT32_MIN, as the processor's conversion does);
/// the clip rectangle then decides what is drawn.
int32_t Truncated(double v) {
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

class WaveformGeometry {
public:
    // A height of 200 with values -1 to 1 gives 100 pixels per unit, so 0.5 lands on (1 - 0.5) *
    // 100 = 50. The minimum itself lands on 200, one past the last pixel.
    WaveformGeometry(const YBitmap& bitmap, bool vertical, double minimum, double maximum, int32_t scale)
        : vertical_(vertical),
          length_(vertical ? bitmap.Height() : bitmap.Width()),
          values_(vertical ? bitmap.Width() : bitmap.Height()),
          maximum_(maximum),
          valueScale_(values_ / (maximum - minimum)),
          scale_(scale) {}

    int32_t Length() const { return length_; }
    int32_t Values() const { return values_; }
    bool Vertical() const { return vertical_; }
    // These scales give x and -x the same value, so a range that crosses zero has its lowest point
    // inside it and not at an end.
    bool Rectified() const { return scale_ >= 1 && scale_ <= 4; }
    /// The value-axis coordinate of a sample value.
    int32_t Coordinate(float x) const { return Truncated((maximum_ - ApplyWaveformScale(scale_, x)) * valueScale_); }
    /// A bitmap point from a length-axis and a value-axis coordinate.
    YPixelPoint Point(int32_t along, int32_t value) const {
        return vertical_ ? YPixelPoint{value, along} : YPixelPoint{along, value};
    }

private:
    bool vertical_;
    int32_t length_;
    // Has to stay declared before valueScale_, which is computed from it during construction.
    int32_t values_;
    double maximum_;
    double valueScale_;
    int32_t scale_;
};

void PaintLines(YBitmap& bitmap, const WaveformGeometry& g, const float* data, int32_t n, uint32_t colour) {
    const AntialiasedLineColour line{colour, kLineStrength};
    const int32_t length = g.Length();
    // n counts the steps between frames, so 0 means a single frame, drawn as a level line over the
    // whole length.
    if (n == 0) {
        const int32_t v = g.Coordinate(data[0]);
        if (g.Vertical()) bitmap.DrawAntialiasedLine(g.Point(length, v), g.Point(0, v), line);
        else bitmap.DrawAntialiasedLine(g.Point(0, v), g.Point(length, v), line);
        return;
    }
    // A last frame before the first draws nothing.
    if (n < 0) return;
    // This is a reference to the bitmap's own position, so after the call the bitmap's pen stands
    // at the last point drawn.
    YPixelPoint& pen = bitmap.CurrentPosition();
    pen = g.Vertical() ? YPixelPoint{g.Values() / 2, length - 1} : YPixelPoint{0, length / 2};
    // Five frames over 800 pixels (n = 4) lie at 0, 200, 400, 600 and 800. The vertical case
    // counts down from n, which puts the first frame at the bottom.
    const double step = static_cast<double>(length) / n;
    for (int32_t k = 0; k <= n; ++k) {
        const int32_t along = Truncated((g.Vertical() ? n - k : k) * step);
        const YPixelPoint point = g.Point(along, g.Coordinate(data[k]));
        if (point == pen) continue;
        bitmap.DrawAntialiasedLine(pen, point, line);
        pen = point;
    }
}

void PaintBars(YBitmap& bitmap, const WaveformGeometry& g, const float* data, int32_t n, uint32_t colour) {
    // The result equals the alpha byte: 128 gives 32895 >> 8 = 128, and 255 gives 255.
    const uint32_t weight = ((colour >> 24) * 255 + 255) >> 8;
    const int64_t length = g.Length(), frames = int64_t{n} + 1;
    // Both edges of the rectangle are included. It is the sole limit on the value coordinates,
    // which may lie far outside the bitmap, so it has to stay within the bitmap.
    const YPixelRect& clip = bitmap.ClipRect();
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    uint32_t* pixels = bitmap.Pixels();
    // Starting from 0 makes the first bar reach the zero value.
    float previousMin = 0.0f, previousMax = 0.0f;
    for (int64_t p = 0; p < length; ++p) {
        // There are more frames than pixels here, so no range is empty: 1000 frames over 300
        // pixels give 0..3, 3..6 and 6..10, ends excluded.
        const int64_t begin = p * frames / length, end = (p + 1) * frames / length;
        const kernels::MinMaxResult range = kernels::MinMaxIndex(data + begin, static_cast<int32_t>(end - begin));
        float mn = range.min < -1.0f ? -1.0f : range.min;
        float mx = range.max > 1.0f ? 1.0f : range.max;
        // Each bar reaches back to the one before, so the trace stays joined.
        if (previousMax < mn) mn = previousMax;
        // After a bar from -0.1 to 0.2, one from 0.5 to 0.7 is drawn from 0.2. The widened range
        // is what the next bar joins to.
        if (previousMin > mx) mx = previousMin;
        previousMin = mn;
        previousMax = mx;
        int32_t from, to;
        // A range of -0.5 to 0.25 is drawn from the larger size, 0.5, down to the last pixel of
        // the value axis, since its two ends alone would miss the zero between them.
        if (g.Rectified() && mn < 0.0f && mx > 0.0f) {
            from = g.Coordinate(-mn > mx ? -mn : mx);
            to = g.Values() - 1;
        } else {
            from = g.Coordinate(mx);
            to = g.Coordinate(mn);
        }
        // With an even scale a negative range arrives reversed: for -0.8 to -0.2 as absolute
        // values, the smaller sample has the higher point.
        if (from > to) std::swap(from, to);
        if (g.Vertical()) {
            const int32_t y = height - 1 - static_cast<int32_t>(p);
            // Skipping comes after previousMin and previousMax are updated, so the first visible
            // bar still joins its hidden neighbour.
            if (y < clip.top || y > clip.bottom) continue;
            uint32_t* row = pixels + static_cast<int64_t>(y) * width;
            for (int32_t x = std::max(from, clip.left), last = std::min(to, clip.right); x <= last; ++x) {
                BlendAveraged(row[x], colour, weight);
                RaiseAlpha(row[x], kBarAlpha);
            }
        } else {
            const int32_t x = static_cast<int32_t>(p);
            if (x < clip.left || x > clip.right) continue;
            for (int32_t y = std::max(from, clip.top), last = std::min(to, clip.bottom); y <= last; ++y) {
                uint32_t& pixel = pixels[static_cast<int64_t>(y) * width + x];
                BlendAveraged(pixel, colour, weight);
                RaiseAlpha(pixel, kBarAlpha);
            }
        }
    }
}

}  // namespace

double ApplyWaveformScale(int32_t scale, float x) {
    constexpr double kDecibelsPerNeper = 8.685889638065037;  // 20 log10(x) = ln(x) * this
    switch (static_cast<WaveformScale>(scale)) {
        case WaveformScale::Absolute: return std::fabs(x);
        case WaveformScale::Square: return static_cast<double>(x) * x;
        // The formula reaches 0 at 0.0001, which is -80 dB, so the cut-off causes no jump and
        // keeps zero away from the logarithm. A value of 0.01 is -40 dB and gives 0.5 here, but
        // about 0.67 on the 120 dB scale.
        case WaveformScale::Decibels80:
            return std::fabs(x) < 0.0001f ? 0.0 : std::log(std::fabs(x)) * kDecibelsPerNeper / 80.0 + 1.0;
        case WaveformScale::Decibels120:
            return std::fabs(x) < 0.000001f ? 0.0 : std::log(std::fabs(x)) * kDecibelsPerNeper / 120.0 + 1.0;
        default: return x;
    }
}

void PaintWaveform(const audio::AudioSample& sample, YBitmap& bitmap, bool vertical, int32_t first, int32_t last,
                   double minimum, double maximum, uint32_t evenColour, uint32_t oddColour, int32_t scale) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || !bitmap.Pixels())
        throw YException("Bitmap is not initialized.", YException::kGeneral);
    const int32_t frames = sample.Frames();
    if (frames <= 0) return;
    // The return above guarantees at least one frame, which clamp needs for a valid range.
    first = std::clamp(first, 0, frames - 1);
    last = std::clamp(last, 0, frames - 1);
    const int32_t n = last - first;
    const WaveformGeometry geometry(bitmap, vertical, minimum, maximum, scale);
    for (int32_t channel = 0; channel < sample.Channels(); ++channel) {
        const float* data = sample.Data(channel) + first;
        const uint32_t colour = channel % 2 == 0 ? evenColour : oddColour;
        // n is one less than the number of frames, so sending n equal to the length to the bars
        // still gives each pixel a frame.
        if (n < geometry.Length()) PaintLines(bitmap, geometry, data, n, colour);
        else PaintBars(bitmap, geometry, data, n, colour);
    }
}

}  // namespace veltrane::editors
