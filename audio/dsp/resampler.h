#pragma once
// The sinc resampler's kernel and the sample player: RenderSample plays a source sample into a
// destination at any start and speed, with volume, pan, width and an optional gain curve.
// AudioSample::ResampleToLength (declared with the sample) is defined beside them.

#include <cstdint>

namespace veltrane::audio {

class AudioSample;

class EnvelopeCurve;

/// The resampler's low-pass kernel h(x) at x = n / 128 for n = 0 .. 2432 (x from 0 to 19): a
/// windowed sinc with its cutoff near 0.8315 of the Nyquist frequency, whose values over the
/// integer offsets -18 .. 18 sum to 1.0000126. Built once; any thread.
constexpr int32_t kResampleKernelLength = 2433;
const double* ResampleKernel();
/// h at |x| below 19, linearly interpolated between the table's entries.
double ResampleKernelAt(double x);

/// Writes count destination frames from start on, reading src from position (source frames)
/// with step source frames per destination frame; returns the position after the last written
/// frame. Frames before the source's start and past its end are 0 (replace) or unchanged (add).
/// With a curve, the gain of each frame is the curve at its source position times the volume.
/// Indices are the caller's to keep inside both samples.
double RenderSample(AudioSample& dst, int32_t start, int32_t count, const AudioSample& src, double position, double step,
                    float volume, float pan, float width, EnvelopeCurve* curve, bool add);

/// dst = src * volume (in place when both are the same), or with add dst += src * volume.
void ScaleOrMix(float* dst, const float* src, int32_t count, float volume, bool add);
/// dst = src * gains, or with add dst += src * gains.
void MultiplyOrMix(float* dst, const float* src, const float* gains, int32_t count, bool add);

}  // namespace veltrane::audio
