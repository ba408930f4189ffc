// YBitmap::DrawAntialiasedLine: the waveform painter's line, a Bresenham walk that splits each
// step's coverage between the pixel on the walk and its neighbour on the side of the ideal line.
#include <cstdlib>

#include "graphics/bitmap/average_blend.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/kernels/shape_kernels.h"

namespace veltrane::inline graphics {

void YBitmap::DrawAntialiasedLine(YPixelPoint from, YPixelPoint to, const AntialiasedLineColour& colour) {
    if (!pixels_ || paletteForm_) return;
    if (!ClipLineToRect(clip_, from, to)) return;
    const uint32_t alpha = colour.colour >> 24, strength = colour.strength;
    const auto plot = [&](int32_t x, int32_t y, uint32_t weight, uint32_t raise) {
        if (x < clip_.left || x > clip_.right || y < clip_.top || y > clip_.bottom) return;
        uint32_t& pixel = Row(y)[x];
        BlendAveraged(pixel, colour.colour, weight);
        RaiseAlpha(pixel, raise);
    };

    const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
    const bool alongX = std::llabs(dx) > std::llabs(dy);
    const int64_t majorDelta = alongX ? dx : dy, minorDelta = alongX ? dy : dx;
    const int64_t major = std::llabs(majorDelta), minor = std::llabs(minorDelta);
    const int32_t majorStep = majorDelta < 0 ? -1 : 1, minorStep = minorDelta < 0 ? -1 : 1;
    int32_t along = alongX ? from.x : from.y, across = alongX ? from.y : from.x;
    int64_t error = -major;
    for (int64_t step = 0; step < major; ++step) {
        // The ideal line's distance from this pixel in 1/256 pixel, positive ahead in minorStep.
        const int64_t quotient = (error + major) * 256 / (2 * major);
        const uint32_t c = static_cast<uint32_t>(std::llabs(quotient));
        const int32_t x = alongX ? along : across, y = alongX ? across : along;
        if (c <= 254) plot(x, y, ((alpha + 1) * (255 - c)) >> 8, ((strength + 1) * (255 - c)) >> 8);
        if (c != 0) {
            const int32_t side = quotient > 0 ? minorStep : -minorStep;
            plot(alongX ? x : x + side, alongX ? y + side : y, ((alpha + 1) * c) >> 8, ((strength + 1) * c) >> 8);
        }
        error += 2 * minor;
        if (error >= 0) {
            error -= 2 * major;
            across += minorStep;
        }
        along += majorStep;
    }
    plot(to.x, to.y, (alpha * 255 + 255) >> 8, (strength * 255 + 255) >> 8);
}

}  // namespace veltrane::inline graphics
