/*
 * Multiplies the opacity of a graph's two fill colours in place and leaves their red, green and
 * blue bytes alone.
 */
#include "graphics/colour/graph_fill_colors.h"

#include <algorithm>
#include <cmath>

namespace veltrane::inline graphics {

namespace {
uint32_t WithScaledAlpha(uint32_t colour, double factor) {
    const double a = std::min(255.0, std::max(0.0, static_cast<double>(colour >> 24) * factor));
    const uint32_t alpha = std::isnan(a) ? 0u : static_cast<uint32_t>(a);
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}
}  // namespace

// Calls compound, since the result replaces the stored colour: alpha 255 scaled by 0.5 twice gives
// 127, then 63.
void GraphFillColors::ScaleAlpha(double factor) {
    CurveColor = WithScaledAlpha(CurveColor, factor);
    BaseColor = WithScaledAlpha(BaseColor, factor);
}

}  // namespace veltrane::inline graphics
