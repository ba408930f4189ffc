/*
 * Changes the length or speed of audio in two ways. The high-quality path of ResampleToLength
 * weights 18 source frames on each side with a windowed sinc, read from a table of 128 steps per
 * frame that is built once on first use. The other path, RenderSample, interpolates cubically and
 * applies volume, envelope, pan and width while replacing or adding to the destination. It works
 * in pieces of up to 1024 frames and returns the source position it reached.
 */
#include "audio/dsp/resampler.h"

#include <cmath>
#include <mutex>

#include "audio/buffer/audio_sample.h"
#include "audio/envelope/envelope_curve.h"
#include "kernels/fft.h"
#include "kernels/kernels.h"
#include "kernels/vector_ops.h"

namespace veltrane::audio {
namespace {

// A Kaiser-windowed sinc. The cutoff, beta and window half-width are tuned so that the kernel
// matches the resampler's established response (its rows to within 5e-5) and its integer-offset
// sum is 1.0000126, which the table's scale sets.
constexpr double kCutoff = 0.8314304712336005;
constexpr double kBeta = 11.805072406271323;
constexpr double kHalfWidth = 20.845804698863073;
constexpr double kIntegerSum = 1.0000126;
constexpr double kSincPi = 3.14159265358979323846264338327950288;

// Sums the power series of the modified Bessel function I0, whose terms are the squares of (x/2)^k
// / k!. The 59 terms after the first are ample for arguments up to kBeta.
double FullBesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 60; ++k) {
        term *= x / 2 / k;
        sum += term * term;
    }
    return sum;
}

double WindowedSinc(double x) {
    const double a = kSincPi * kCutoff * x;
    const double sinc = x == 0 ? 1.0 : std::sin(a) / a;
    // Held at 0 beyond the half-width, where the root would not be real.
    const double r = 1 - (x / kHalfWidth) * (x / kHalfWidth);
    return kCutoff * sinc * FullBesselI0(kBeta * std::sqrt(r > 0 ? r : 0.0)) / FullBesselI0(kBeta);
}

struct KernelTable {
    double values[kResampleKernelLength];
    KernelTable() {
        for (int32_t n = 0; n < kResampleKernelLength; ++n) values[n] = WindowedSinc(n / 128.0);
        // The centre counts once and offsets 1 to 18 twice, for both sides. The scale then makes a
        // constant input, read at a whole position, come out multiplied by kIntegerSum.
        double sum = values[0];
        for (int32_t k = 1; k <= 18; ++k) sum += 2 * values[128 * k];
        const double scale = kIntegerSum / sum;
        for (double& v : values) v *= scale;
    }
};

const KernelTable& Table() {
    static const KernelTable table;
    return table;
}

constexpr int32_t kTaps = 18;     // on each side of the centre
constexpr int32_t kBlock = 1024;  // source frames per block
constexpr int32_t kBlockCopy = kBlock + 19;

// One channel of the high-quality pass; returns how many outputs were written.
int32_t SincChannel(const float* s, int32_t frames, float* out, int32_t count, double ratio) {
    const double* h = Table().values;
    // Zeroed so that taps before the sample's start read silence.
    float buffer[kTaps + kBlockCopy] = {};  // 18 samples of history, then the block
    float* block = buffer + kTaps;
    double p = 0.0;
    int32_t j = 0;
    for (int64_t i = 0; i < frames && j < count; i += kBlock) {
        const int64_t available = frames - i < kBlockCopy ? frames - i : kBlockCopy;
        kernels::CopyValues(block, s + i, static_cast<int32_t>(available));
        kernels::ZeroValues(block + available, static_cast<int32_t>(kBlockCopy - available));
        const double end = static_cast<double>(i + (frames - i < kBlock ? frames - i : kBlock));
        while (p < end && j < count) {
            const double base = std::floor(p);
            const float* centre = block + (static_cast<int64_t>(base) - i);
            // Every left tap lies frac + t away and every right tap t - frac, so the table's
            // interpolation weight is the same for each side.
            const double a = (p - base) * 128.0;
            const int32_t ia = static_cast<int32_t>(a);
            const double wa = a - ia;
            // At a fraction of 0.25 a is 32 and b is 96, so for t = 1 the left tap reads index 160
            // (distance 1.25) and the right tap 96 (distance 0.75). The highest index read is 128
            // * 18 + 127 + 1 = 2432, which kResampleKernelLength must exceed.
            const double b = 128.0 - a;
            const int32_t ib = static_cast<int32_t>(b);
            const double wb = b - ib;
            double sum = centre[0] * (h[ia] + wa * (h[ia + 1] - h[ia]));
            for (int32_t t = 1; t <= kTaps; ++t) {
                const int32_t l = 128 * t + ia;
                const int32_t r = 128 * (t - 1) + ib;
                sum += centre[-t] * (h[l] + wa * (h[l + 1] - h[l]));
                sum += centre[t] * (h[r] + wb * (h[r + 1] - h[r]));
            }
            out[j++] = static_cast<float>(sum);
            p += ratio;
        }
        // The block's last 18 frames become the left taps of the next block, even when a large
        // ratio stepped over this one.
        for (int32_t k = 0; k < kTaps; ++k) buffer[k] = block[kBlock - kTaps + k];
    }
    return j;
}

int32_t ReadableLimit(const AudioSample& src) { return src.Frames() - 2; }

}  // namespace

const double* ResampleKernel() { return Table().values; }

double ResampleKernelAt(double x) {
    const double* h = Table().values;
    const double a = std::fabs(x) * 128.0;
    // Returns 0 for a value that is not a number too, and keeps i + 1 inside the table.
    if (!(a < kResampleKernelLength - 1)) return 0.0;
    const int32_t i = static_cast<int32_t>(a);
    return h[i] + (a - i) * (h[i + 1] - h[i]);
}

void ScaleOrMix(float* dst, const float* src, int32_t count, float volume, bool add) {
    if (add) kernels::AddScaled(dst, src, count, volume);
    else kernels::ScaleThenOffset(dst, src, count, volume, 0.0f);
}

void MultiplyOrMix(float* dst, const float* src, const float* gains, int32_t count, bool add) {
    if (!add) {
        kernels::MultiplyValues(dst, src, gains, count);
        return;
    }
    for (int32_t i = 0; i < count; ++i) dst[i] += src[i] * gains[i];
}

double RenderSample(AudioSample& dst, int32_t start, int32_t count, const AudioSample& src, double position, double step,
                    float volume, float pan, float width, EnvelopeCurve* curve, bool add) {
    double p = position;
    // The stack buffers below hold 1024 frames, so longer requests run in pieces, each starting at
    // the position the previous one returned.
    while (count > kBlock) {
        p = RenderSample(dst, start, kBlock, src, p, step, volume, pan, width, curve, add);
        start += kBlock;
        count -= kBlock;
    }
    if (count <= 0) return p;
    const int32_t channels = dst.Channels();
    // Outputs before the source's start are silent, or left as they are when adding. From -2.5 at
    // step 1 there are 3 of them, and reading starts at 0.5.
    if (p < 0) {
        // In double, clamped before any conversion: a step of 0 or below, or NaN, never
        // reaches the integer.
        const double before = std::ceil(-p / step);
        const int32_t k = before >= 0 && before < count ? static_cast<int32_t>(before) : count;
        if (!add)
            for (int32_t c = 0; c < channels; ++c) kernels::ZeroValues(dst.Data(c) + start, k);
        p += k * step;
        if (k == count) return p;
        start += k;
        count -= k;
        // Rounding may leave p just under 0.
        if (p < 0) p = 0;
    }
    // Reading stops short of the last frame: 100 frames from position 0 at step 1 give 99 outputs,
    // and the tail is zeroed below unless adding.
    const double readable = (static_cast<double>(static_cast<float>(src.Frames())) - p - 1) / step;
    const double limited = std::trunc(readable);
    const int32_t n = limited >= 1 ? (limited < count ? static_cast<int32_t>(limited) : count) : 0;
    if (n > 0 && src.Channels() > 0) {
        float gains[kBlock];
        float first[kBlock];
        float second[kBlock];
        const float* gain = nullptr;
        if (curve) {
            curve->Render(gains, p, step, n);
            // The volume moves into the gains and becomes 1, since the pan law call below takes
            // both and would otherwise get it twice.
            kernels::ScaleThenOffset(gains, gains, n, volume, 0.0f);
            volume = 1.0f;
            gain = gains;
        }
        auto read = [&](float* out, int32_t channel) {
            kernels::ResampleCubic(out, n, src.Data(channel), ReadableLimit(src), p, step);
        };
        auto write = [&](float* out, const float* in) {
            if (gain) MultiplyOrMix(out, in, gain, n, add);
            else ScaleOrMix(out, in, n, volume, add);
        };
        if (channels == 2) {
            float* left = dst.Data(0) + start;
            float* right = dst.Data(1) + start;
            const bool stereoSource = src.Channels() >= 2;
            // Pan 0 and width 1 are neutral and skip the pan law. A mono source is passed as both
            // sides, with width 0.
            if (std::fabs(pan) >= 1e-10f || std::fabs(width - 1.0f) >= 1e-10f) {
                read(first, 0);
                if (stereoSource) read(second, 1);
                kernels::ApplyPanLaw(left, right, first, stereoSource ? second : first, n, volume, pan,
                                     stereoSource ? width : 0.0f, add ? 1 : 0, gain);
            } else if (!stereoSource) {
                // One read serves both sides.
                read(first, 0);
                if (gain) {
                    if (add) kernels::AddMultipliedToStereo(left, right, first, gain, n);
                    else kernels::MultiplyToStereo(left, right, first, gain, n);
                } else {
                    if (add) kernels::AddScaledToStereo(left, right, first, n, volume);
                    else kernels::ScaleToStereo(left, right, first, n, volume);
                }
            } else {
                read(first, 0);
                write(left, first);
                read(second, 1);
                write(right, second);
            }
        } else {
            for (int32_t c = 0; c < channels; ++c) {
                // Source channels repeat when the destination has more: 4 from 2 read 0, 1, 0, 1.
                // A mono destination takes only the first.
                read(first, c % src.Channels());
                write(dst.Data(c) + start, first);
            }
        }
    }
    if (!add)
        for (int32_t c = 0; c < channels; ++c) kernels::ZeroValues(dst.Data(c) + start + n, count - n);
    // Advances by the n frames rendered, not by count, so once the source runs out the later
    // pieces find nothing readable and add no sound.
    return p + n * step;
}

void AudioSample::ResampleToLength(int32_t frames, bool highQuality, bool keepLevel) {
    const int32_t old = Frames();
    if (frames == old) return;
    const double ratio = static_cast<double>(old) / frames;
    // Halving the length gives a ratio and level of 2, which keeps the sum of the samples roughly
    // the same.
    const float level = keepLevel ? static_cast<float>(ratio) : 1.0f;
    // Built apart because this object's own channels are the source until the end.
    AudioSample result;
    result.Create(Channels(), SampleRate(), frames, false);
    if (highQuality) {
        for (int32_t c = 0; c < Channels(); ++c) {
            float* out = result.Data(c);
            const int32_t written = old > 0 ? SincChannel(Data(c), old, out, frames, ratio) : 0;
            // Rounding in the position's sums may reach the end before every output is written.
            kernels::ZeroValues(out + written, frames - written);
            if (keepLevel && std::fabs(level - 1.0f) >= 1e-10f) kernels::ScaleInPlace(out, frames, level);
        }
    } else if (frames > 0) {
        RenderSample(result, 0, frames, *this, 0.0, ratio, level, 0.0f, 1.0f, nullptr, false);
    }
    TakeChannelsFrom(result);
}

}  // namespace veltrane::audio
