#pragma once
// The averaging blend of the waveform painter and the anti-aliased line: a colour at full weight
// meets the pixel half way, so overlapping traces show both colours.

#include <cstdint>

namespace veltrane::inline graphics {

/// Blends the colour's B, G, R at weight w (0..255) into the pixel: a transparent pixel becomes
/// (B, G, R, w); otherwise each colour byte d with colour byte s becomes (s + d) >> 1 at w = 255,
/// stays at w = 0, else (d (255 - w) + ((s + d) >> 1) w) >> 8. The pixel's alpha is kept.
inline void BlendAveraged(uint32_t& pixel, uint32_t colour, uint32_t w) {
    if ((pixel >> 24) == 0) {
        pixel = (colour & 0x00FFFFFFu) | w << 24;
        return;
    }
    if (w == 0) return;
    uint32_t result = pixel & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t d = (pixel >> shift) & 0xFF, s = (colour >> shift) & 0xFF;
        const uint32_t mean = (s + d) >> 1;
        result |= (w == 255 ? mean : (d * (255 - w) + mean * w) >> 8) << shift;
    }
    pixel = result;
}

/// The pixel's alpha becomes at least `alpha` (0..255).
inline void RaiseAlpha(uint32_t& pixel, uint32_t alpha) {
    if ((pixel >> 24) < alpha) pixel = (pixel & 0x00FFFFFFu) | alpha << 24;
}

}  // namespace veltrane::inline graphics
