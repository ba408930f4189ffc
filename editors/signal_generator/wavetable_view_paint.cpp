// The wavetable view's painting: centre line, the cycle filled to the centre line and outlined,
// the playing position, and the custom-sample depth read-out.

#include <algorithm>
#include <cmath>

#include "audio/generator/signal_generator.h"
#include "core/time/date_time.h"
#include "editors/signal_generator/wavetable_view.h"
#include "graphics/colour/graph_fill_colors.h"
#include "graphics/drawer/drawer.h"
#include "kernels/kernels.h"

namespace veltrane::editors {
namespace {

// Replaces the alpha byte and keeps the other 24 bits of the colour.
uint32_t WavetableColourWithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
}

// Samples per kernel call: the samples of one paint live on the stack in pieces of this size.
constexpr int32_t kSampleChunk = 1024;

}  // namespace

double SampleWavetable(const float* const* table, float* out, double startPhase, double phaseStep, int32_t count,
                       bool cubic) {
    return cubic ? kernels::RunWavetableOscillatorCubic(table, out, startPhase, phaseStep, count)
                 : kernels::RunWavetableOscillator(table, out, startPhase, phaseStep, count);
}

void WavetableView::Paint(YDrawer& drawer) {
    const YPixelRect own = OwnRect();
    const int32_t left = own.left, top = own.top, right = own.right, bottom = own.bottom;
    // The bounds are inclusive, so a one-pixel control still paints and only an empty one is
    // skipped.
    if (right < left || bottom < top) return;

    const uint32_t shape = drawer.GetStdColor(1);
    const uint32_t a = shape >> 24;
    // Scaling by a + 1 lets a shift replace a division. For an opaque colour (a = 255) this gives
    // 200, and the alphas below become 80 for the centre line, 100 for the fill and 78 for the
    // marker.
    const uint32_t a2 = ((a + 1) * 200) >> 8;
    const uint32_t centreColour = WavetableColourWithAlpha(shape, ((a + 1) * 5) >> 4);
    const uint32_t fillColour = WavetableColourWithAlpha(shape, ((a + 1) * 100) >> 8);
    const uint32_t curveColour = WavetableColourWithAlpha(shape, a2);
    const uint32_t markerColour = WavetableColourWithAlpha(shape, ((a2 + 1) * 100) >> 8);

    const int32_t mid = (top + bottom) / 2;
    drawer.Line({left + 5, mid}, {right - 5, mid}, LinePaint{centreColour, 1, BlendMode::AlphaBlend});

    float* samples = table_ + 1;
    if (generator_ != nullptr) generator_->RenderPreview(samples);
    // The guards repeat the cycle's other end, so interpolation next to either edge reads the
    // wrapped neighbour. They must be refreshed after each render. Without a generator the table
    // stays all zero and the curve is flat.
    table_[0] = samples[audio::kCycleLength - 1];
    samples[audio::kCycleLength] = samples[0];
    samples[audio::kCycleLength + 1] = samples[1];

    // These limits guarantee n >= 1 and h >= 1 below, so the division by n is defined.
    if ((right - 1) - (left + 1) >= 8 && (bottom - 1) - (top + 1) >= 9) {
        const int32_t n = right - left - 9;
        // The list keeps its storage between paints; it changes only when the width does.
        if (points_.Count() > n) points_.Truncate(n);
        points_.Grow(n);
        while (points_.Count() < n) points_.Append(YPointF{});
        // With top 0 and bottom 91, h is 41 and c is 45, so a sample of 1 lands at y = 4 and a
        // sample of -1 at y = 86.
        const int32_t h = ((bottom - 1) - (top + 1) - 7) / 2;
        const double c = bottom - h - 5;
        const double step = 1.0 / n;
        float chunk[kSampleChunk];
        for (int32_t first = 0; first < n; first += kSampleChunk) {
            const int32_t count = std::min(kSampleChunk, n - first);
            // Each piece computes its start phase from its first column, so the returned phase is
            // not needed. The last piece may be shorter: 2500 columns take 1024, 1024 and 452.
            SampleWavetable(&tableContext_, chunk, first * step, step, count, false);
            for (int32_t k = 0; k < count; ++k) {
                const int32_t i = first + k;
                // The columns run from left + 5 to right - 5, the same span as the centre line.
                // Subtracting puts positive samples higher up.
                points_[i] = YPointF{static_cast<double>(left + 5 + i), c - chunk[k] * static_cast<double>(h)};
            }
        }
        drawer.PaintHorizontalGraph(points_, mid, GraphFillColors(fillColour, fillColour), BlendMode::AlphaBlend, {0, 0});
        // Drawn after the fill so that the outline lies on top of it.
        drawer.PaintHorizontalPolyLine(points_, LinePaint{curveColour, drawer.ScaleX(3), BlendMode::AlphaBlend}, {0, 0});
    }

    if (generator_ == nullptr) return;
    double p = generator_->HighlightPosition;
    // A negative position shows no marker. Above 1 only the fraction counts, so 2.25 becomes 0.25,
    // while exactly 1 stays at the right end.
    if (audio::g_showHighlightPosition && p >= 0) {
        if (p > 1) p -= std::floor(p);
        const int32_t x = left + 5 + static_cast<int32_t>(std::lround((right - left - 9) * p));
        // The min and max keep the rectangle's top above its bottom when the control is under
        // three pixels high.
        YPixelRect column{x, std::min(top + 1, bottom - 1), x, std::max(top + 1, bottom - 1)};
        drawer.FillRectangle(column, markerColour, BlendMode::AlphaBlend);
    }

    const double depth = generator_->PendingShape.CustomSampleDepth;
    // The threshold treats a tiny rounding remainder as no depth and leaves the text out.
    if (depth > 1e-8) {
        YString text("Custom sample depth: ");
        text.Append(FormatPercent(depth));
        YPixelRect box{left + 1, top + 1, right - 1, bottom - 1};
        drawer.AlignedTextOut(drawer.GetStdFont(0), box, text, 4, drawer.GetStdColor(2), BlendMode::AlphaBlend);
    }
}

}  // namespace veltrane::editors
