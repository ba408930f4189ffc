// Recorded audio into the generator: a whole sample squeezed into the custom cycle, or a pitch
// analysis that averages single periods into one cycle and analyses its harmonics.

#include <algorithm>
#include <cmath>

#include "audio/analysis/pitch_tracker.h"
#include "audio/dsp/scratch_holder_pool.h"
#include "audio/generator/sample_analysis.h"
#include "audio/generator/signal_generator.h"
#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/text/note_name.h"
#include "core/time/date_time.h"
#include "kernels/kernels.h"
#include "kernels/vector_ops.h"

namespace veltrane::audio {
namespace {

constexpr int32_t kAnalysisCycle = kCycleLength;

// The FFT size for a rate: the power of two nearest lround(4096 rate / 48000) (ties to the
// smaller), kept within 2^5..2^16 whatever rate a file states.
int32_t BlockSizeForRate(double rate) {
    const double n0 = std::round(4096 * rate / 48000);
    int32_t p = 32;
    while (p < n0 && p < 65536) p *= 2;
    if (p > 32 && std::fabs(p - n0) >= std::fabs(p / 2 - n0)) p /= 2;
    return std::clamp(p, 32, 65536);
}

}  // namespace

void StretchCycleLinear(float* v, int32_t n) {
    if (n == kAnalysisCycle || n <= 0) return;
    // Maps target 0 to source 0 and target 8191 to source n - 1, so both end values are kept
    // exactly.
    const double a = (n - 1) / 8191.0;
    auto at = [&](int32_t i) {
        const double c = i * a;
        const int32_t t = static_cast<int32_t>(c);
        return static_cast<float>(v[t] + (v[t + 1] - v[t]) * (c - t));
    };
    // When shrinking, the read position is at or ahead of the index being written, so the loop
    // must run upwards to avoid reading values it has already replaced.
    if (n > kAnalysisCycle) {
        for (int32_t i = 1; i <= 8190; ++i) v[i] = at(i);
        v[8191] = v[n - 1];
    } else if (n == 1) {
        kernels::SetValues(v, kAnalysisCycle, v[0]);
    } else {
        // When growing, reads stay at or below the index being written, so the end is placed first
        // and the loop runs down. With n = 4096, target 8190 reads sources 4094 and 4095.
        v[8191] = v[n - 1];
        for (int32_t i = 8190; i >= 1; --i) v[i] = at(i);
    }
}

// Interpolates between s[c] and s[c + 1], with the two outer neighbours shaping the slopes; a
// whole position returns the sample itself. Neighbours wrap modulo n, which keeps even a
// one-sample source in range. The source is read throughout, so d must not overlap s. An n of 0 or
// less leaves d untouched.
void ResampleCycleCubic(const float* s, int32_t n, float* d, double step) {
    if (n <= 0) return;
    for (int32_t i = 0; i < kAnalysisCycle; ++i) {
        // The source is periodic: the position is taken modulo its length first, so any step
        // (also a negative, huge or NaN one from odd audio) reads inside it.
        double x = std::fmod(i * step, static_cast<double>(n));
        if (!(x >= 0)) x = std::isnan(x) ? 0 : x + n;
        // Adding n to a tiny negative remainder can round to n itself, hence the cap at n - 1.
        const int64_t c = std::min<int64_t>(static_cast<int64_t>(x), n - 1);
        const double f = x - c;
        const double y0 = s[c % n], y1 = s[(c + 1) % n], ym = s[(c + n - 1) % n], y2 = s[(c + 2) % n];
        d[i] = static_cast<float>(y0 + 0.5 * (y1 - ym) * f + (2 * y1 + ym - (5 * y0 + y2) / 2) * f * f +
                                  ((3 * (y0 - y1) - ym + y2) / 2) * f * f * f);
    }
}

// The caller's own sample is resampled to the cycle length, and its first channel is then copied.
// An empty sample throws before anything has changed.
void SignalGenerator::SetCustomSample(AudioSample& sample) {
    if (sample.Frames() <= 0 || sample.Channels() <= 0) throw YException("", "The specified sample is empty.", 0);
    sample.ResampleToLength(kAnalysisCycle, true, false);
    float* custom = Modulators.CustomSample;
    kernels::CopyValues(custom, sample.Data(0), kAnalysisCycle);
    const float peak = kernels::MaxMagnitude(custom, kAnalysisCycle);
    // Loud samples are brought down to a peak of 1, while quiet ones keep their level: a peak of 2
    // is halved, a peak of 0.5 stays.
    if (peak > 1.0f) kernels::ScaleInPlace(custom, kAnalysisCycle, 1.0f / peak);
    Modulators.CustomSampleAvailable = true;
    NeedsRegenerate = false;
    PostOnce(ReloadEvent);
}

// The stored values stay in place; with the flag off, RenderShape sets CustomSampleDepth to 0 and
// ignores them.
void SignalGenerator::ClearCustomSample() {
    Modulators.CustomSampleAvailable = false;
    NeedsRegenerate = false;
    PostOnce(ReloadEvent);
}

// Detects the pitch, cuts successive periods at matching rising points, brings them to the cycle
// length and sums them, then analyses the normalised sum. The lock is held throughout. A failure
// sets the report, clears SampleAvailable and returns before the stored cycle and harmonics are
// touched.
void SignalGenerator::AnalyseSample() {
    ScopedLock guard(lock_, true, true);
    HarmonicsSource& src = Source;
    AudioSample& sample = src.AnalysisSample;
    const int32_t frames = sample.Frames();
    if (frames < kAnalysisCycle || sample.Channels() <= 0) {
        src.AnalysisReport = YString("Sample was not loaded or is too short.");
        src.SampleAvailable = false;
        return;
    }
    const double position = std::isfinite(src.SamplePosition) ? std::clamp(src.SamplePosition, 0.0, 1.0) : 0.2;
    // Leaves at least 16384 samples after the start when the recording is that long: with 100000
    // frames, position 0.2 starts at 20000 and position 1 at 83616. Shorter recordings start at 0.
    const int32_t start = std::max(0, std::min(frames - 16384, static_cast<int32_t>(frames * position)));
    const float* x = sample.Data(0) + start;
    const int32_t remaining = frames - start;
    const double rate = sample.SampleRate();

    PitchTracker tracker;
    tracker.state.lowestFrequency = 20;
    if (rate >= 1) {
        const int32_t n = BlockSizeForRate(rate);
        tracker.SetBlockSize(n);
        tracker.state.Configure(0.5, rate, n);
        tracker.Reset();
        const double second = std::round(rate);
        // About one second is tracked, but at least 8192 samples where the rate is lower; the
        // frame check above guarantees that many remain.
        const int32_t count = std::max<int32_t>(kAnalysisCycle, static_cast<int32_t>(std::min<double>(second, remaining)));
        tracker.Process(x, std::min(count, remaining));
    }
    const double f = tracker.state.frequency;
    if (!(f > 10)) {
        src.AnalysisReport = YString("Unable to detect the sample pitch.");
        src.SampleAvailable = false;
        return;
    }
    const double period = rate / f;
    // The lower limit of 3 keeps p - 2 at 1 or more, so the search below moves forward and each
    // pass consumes samples.
    const int32_t p = std::clamp(static_cast<int32_t>(period), 3, kAnalysisCycle);
    // Finds the first rise through zero. Starting at 1 keeps x[t - 1] in range; without such a
    // rise the averaging is skipped and the analysis fails.
    int32_t t = 1;
    while (t < remaining && !(x[t - 1] < 0 && 0 <= x[t])) ++t;
    ScratchHolderScope scratch;
    float* accumulator = scratch.Ensure(2 * kAnalysisCycle);
    float* buffer = accumulator + kAnalysisCycle;
    kernels::ZeroValues(accumulator, kAnalysisCycle);
    // SampleAveraging is a count of periods with a fractional last weight: 2.5 adds three periods
    // weighted 1, 1 and 0.5. A remainder of 0.1 or less is dropped.
    double w = src.SampleAveraging;
    int32_t taken = 0;
    int32_t B = p - 2;
    if (t < remaining) {
        const float u = x[t];
        while (w > 0.1) {
            if (t + (p - 2) + 1 >= remaining) break;
            B = p - 2;
            int32_t E = t + B;
            bool found = true;
            // A period ends where the signal next rises through u, the level it began at. The
            // search begins two samples short of the detected length, so a slightly shorter period
            // is still found.
            while (!(x[E - 1] < u && u <= x[E])) {
                ++B;
                ++E;
                if (E >= remaining - 1) {
                    found = false;
                    break;
                }
            }
            if (!found) break;
            if (src.DetectionMode == 0 && B <= kAnalysisCycle) {
                kernels::CopyValues(buffer, x + t, B);
                StretchCycleLinear(buffer, B);
            } else if (src.DetectionMode == 0 || src.DetectionMode == 1) {
                // A period longer than the buffer is resampled, never copied past it.
                ResampleCycleCubic(x + t, B, buffer, (B + u - 1) / 8191.0);
            } else {
                // Other modes step by the detected period with its fraction, not by the whole
                // number of samples between the crossings; positions beyond B wrap.
                ResampleCycleCubic(x + t, B, buffer, period / 8191.0);
            }
            kernels::AddScaled(accumulator, buffer, kAnalysisCycle, w >= 1 ? 1.0f : static_cast<float>(w));
            ++taken;
            w -= 1;
            // The next period starts where this one ended, so the periods are contiguous.
            t = E;
        }
    }
    if (taken == 0) {
        // Nothing averaged (SampleAveraging of 0.1 or less, or no whole period): a silent cycle
        // is no analysis.
        src.AnalysisReport = YString("Unable to detect the sample pitch.");
        src.SampleAvailable = false;
        return;
    }
    const float peak = kernels::MaxMagnitude(accumulator, kAnalysisCycle);
    // The sum is not divided by its weights, because this scaling sets the level whatever their
    // total. A nearly silent sum is left alone rather than blown up or divided by zero.
    if (peak > 1e-4f) kernels::ScaleInPlace(accumulator, kAnalysisCycle, 1.0f / peak);
    src.AnalysedCycle.Create(1, rate, kAnalysisCycle, false);
    kernels::CopyValues(src.AnalysedCycle.Data(0), accumulator, kAnalysisCycle);
    AnalyseToHarmonics(accumulator, src.SampleMagnitudes, src.SamplePhases);
    YString report("Sample was analyzed successfully.");
    report.AppendChar(u'\n');
    // Placeholders go by argument index, so {4} is the note name, added last. With B = 441, three
    // periods and 44100 Hz, the period is 10 ms and the analysed length 30 ms.
    report.Append(YFormat("Detected pitch {0} Hz ({4}), length of a period {1} samples ({2}), analyzed {3}")
                      .AddDouble(f)
                      .AddInt(B)
                      .AddText(FormatMilliseconds(B / rate))
                      .AddText(FormatMilliseconds(static_cast<double>(B) * taken / rate))
                      .AddText(FormatNoteName(f))
                      .text);
    src.AnalysisReport = report;
    src.SampleAvailable = true;
}

}  // namespace veltrane::audio
