/*
 * Holds a fixed pair of fill colours whose getters ignore the position, and scales the alpha of
 * both in place.
 */
#include "graphics/drawer/graph_fill_colors.h"

#include <algorithm>

namespace {

uint32_t ScaledAlpha(uint32_t colour, float factor) {
    // Clamping comes before the cast, since converting a negative float to unsigned is undefined.
    // Alpha 101 at 0.5 gives 50; 200 at 1.5 gives 255.
    const float alpha = std::min(255.0f, std::max(0.0f, static_cast<float>(colour >> 24) * factor));
    return (colour & 0x00FFFFFFu) | static_cast<uint32_t>(alpha) << 24;
}

}  // namespace

bool GraphFillColors::IsUniform() const { return curveColour_ == baseColour_; }
uint32_t GraphFillColors::GetCurveColor(double) const { return curveColour_; }
uint32_t GraphFillColors::GetBaseColor(double) const { return baseColour_; }

void GraphFillColors::ScaleAlpha(float factor) {
    curveColour_ = ScaledAlpha(curveColour_, factor);
    baseColour_ = ScaledAlpha(baseColour_, factor);
}
