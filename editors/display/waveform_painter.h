#pragma once
// Painting a sample's channels into a bitmap as a waveform: an anti-aliased polyline per channel
// while the frames are fewer than the pixels along the length axis, else one bar per pixel from
// the smallest to the largest sample that falls into it.

#include <cstdint>

namespace veltrane::inline graphics {
class YBitmap;
}

namespace veltrane::audio {

class AudioSample;

}  // namespace veltrane::audio

namespace veltrane::editors {

/// The display scale applied to a sample value x. Every other value counts as linear.
enum class WaveformScale : int32_t {
    Linear = 0,
    Absolute = 1,     // |x|
    Square = 2,       // x * x
    Decibels80 = 3,   // 20 log10 |x| / 80 + 1, and 0 below 0.0001
    Decibels120 = 4,  // 20 log10 |x| / 120 + 1, and 0 below 0.000001
};

/// The scale's value of x (scale outside 1..4: x itself).
double ApplyWaveformScale(int32_t scale, float x);

/// Draws frames first..last of every channel (even channels in evenColour, odd ones in
/// oddColour, 0xAARRGGBB) against values minimum..maximum. Horizontal: frames run left to right,
/// the maximum at the top; vertical: frames run bottom to top, the maximum at the left. first and
/// last are held within the sample's frames. Lines use the bitmap's pen and strength 240; bars
/// blend with BlendAveraged and raise alpha to 240. Throws YException ("Bitmap is not
/// initialized.", code 0) for a bitmap without 32-bit pixels; nothing for a sample without
/// frames. The caller's thread; nobody else may paint the bitmap meanwhile.
void PaintWaveform(const audio::AudioSample& sample, YBitmap& bitmap, bool vertical, int32_t first, int32_t last,
                   double minimum, double maximum, uint32_t evenColour, uint32_t oddColour, int32_t scale);

}  // namespace veltrane::editors
