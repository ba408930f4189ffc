// Harmonics mode: the seeded harmonics generator, the inverse-FFT render, the analysis of a
// cycle into magnitudes and phases, and the randomizer of the generator's amounts.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "audio/dsp/fft_setup.h"
#include "audio/dsp/scratch_holder_pool.h"
#include "audio/generator/signal_generator.h"
#include "core/random.h"
#include "kernels/fft.h"
#include "kernels/kernels.h"
#include "kernels/vector_ops.h"

namespace veltrane::audio {
namespace {

constexpr int32_t N = kCycleLength;
constexpr double kHarmonicsPi = 3.14159265358979323846264338327950288;
// Indexed by semitones above the fundamental modulo 12: an octave (0) weighs 1.0, a fifth (7) 0.8,
// a semitone (1) 0.1.
constexpr double kPitchClassWeights[12] = {1.0, 0.1, 0.6, 0.3, 0.3, 0.5, 0.15, 0.8, 0.15, 0.4, 0.45, 0.2};

// The generator's own 64-bit sequence, seeded from Seed.
class HarmonicsRandom {
public:
    explicit HarmonicsRandom(int64_t seed) {
        const uint64_t s = static_cast<uint64_t>(seed);
        x_ = (s * 0xABCDEF12ull + 0xABCDEF12ull) * s;
    }
    uint64_t Next() {
        x_ = x_ * 214013ull + 2531011ull;
        return x_ == UINT64_MAX ? 0 : x_;
    }
    double Unit() { return static_cast<double>(Next()) / 18446744073709551616.0; }
    double Signed() { return static_cast<double>(Next()) / 9223372036854775808.0 - 1; }

private:
    uint64_t x_;
};

// The harmonic count made safe for the 256-entry arrays.
int32_t SafeCount(int32_t count) { return std::clamp(count, 0, 256); }

double Draw() { return NextRandom32() / 4294967296.0; }
double SignedDraw() { return NextRandom32() / 2147483648.0 - 1; }

}  // namespace

// Builds the magnitudes of b from the stored sample, a seeded random set or a mix of both, scales
// the largest to 1, then applies the post-process steps in a fixed order. The order of the random
// draws decides which sound a seed gives, so an added or moved draw changes the result of existing
// seeds.
void SignalGenerator::GenerateHarmonics(HarmonicsParameters& b) {
    ScopedLock guard(lock_, true, true);
    HarmonicsSource& src = Source;
    if (src.SampleAvailable) {
        std::memcpy(b.Magnitudes, src.SampleMagnitudes, sizeof b.Magnitudes);
        std::memcpy(b.Phases, src.SamplePhases, sizeof b.Phases);
    }
    // The share of fresh harmonics: 1 without a sample, and 0.25 with a sample and SampleRatio
    // 0.75. At a share near 0 nothing fresh is drawn, and Noise then starts at the head of the
    // sequence.
    const double w = src.SampleAvailable ? 1 - b.SampleRatio : 1.0;
    HarmonicsRandom random(src.Seed);
    if (!(std::fabs(w) < 1e-10)) {
        float fresh[256];
        const double F = std::pow(1 - b.Fullness, 10);
        const double expo = 10 * b.Slope * b.Slope;
        fresh[0] = static_cast<float>((1 - b.FundamentalMinimum) * random.Unit() + b.FundamentalMinimum);
        b.Phases[0] = static_cast<float>(b.Phases[0] * (1 - w));
        const double H = b.Harmonicity;
        for (int32_t h = 2; h <= 256; ++h) {
            const int32_t k = h - 1;
            b.Phases[k] = static_cast<float>(random.Unit() * w + b.Phases[k] * (1 - w));
            // L is the distance from the fundamental in semitones, d twice the offset from the
            // nearest whole one. For h 3, L is 19.02, n 19, the pitch class 7 and v about 0.8; for
            // h 7, L is 33.69, n 34, the class 10, and the offset cuts 0.45 to about 0.06.
            const double L = 12 * std::log2(static_cast<double>(h));
            const double n = std::round(L);
            const double d = 2 * (L - n);
            double v = std::max(0.0, kPitchClassWeights[static_cast<int32_t>(n) % 12] - d * d);
            // The four branches meet at their borders: H 0.5 gives v itself, 0 gives 1 for each
            // harmonic, -0.5 gives 1 - v. Beyond 0.5 either way the exponent rises, to 5 at H 1 or
            // -1.
            if (H >= 0.5) v = std::pow(v, 8 * (H - 0.5) + 1);
            else if (H >= 0) v = v * 2 * H + (1 - 2 * H);
            else if (H > -0.5) v = 1 + 2 * H * v;
            else v = std::pow(1 - v, 8 * (-0.5 - H) + 1);
            // Fullness sets how many harmonics survive. At 1, F is 0 and r is the plain draw; at
            // 0, F is 1 and r is 1201 times the draw minus 1000, clamped, so draws below about
            // 0.833 become 0.
            const double r = std::clamp(random.Unit() * (1 + 1200 * F) - 1000 * F, 0.0, 1.0);
            const double p = (h - 1) / 256.0;
            const double tilt = std::pow(b.Slope < 0 ? 1 - p : p, expo);
            fresh[k] = static_cast<float>(tilt * r * v);
        }
        if (std::fabs(w - 1) < 1e-10) {
            std::memcpy(b.Magnitudes, fresh, sizeof fresh);
        } else {
            kernels::WeightedSum(b.Magnitudes, b.Magnitudes, fresh, 256, static_cast<float>(1 - w), static_cast<float>(w));
        }
    }
    const float top = kernels::MaxValue(b.Magnitudes, 256);
    if (top > 1e-10f) kernels::ScaleInPlace(b.Magnitudes, 256, 1.0f / top);

    const HarmonicsPostProcess& post = b.PostProcess;
    float* m = b.Magnitudes;
    bool ran = false;
    if (std::fabs(post.Sharpen) >= 1e-10) {
        const double e = std::pow(2.0, 2 * post.Sharpen);
        for (int32_t k = 0; k < 256; ++k) m[k] = static_cast<float>(std::pow(static_cast<double>(m[k]), e));
        ran = true;
    }
    if (post.Noise > 1e-5) {
        for (int32_t k = 1; k < 256; ++k)
            m[k] = static_cast<float>(std::clamp(m[k] + random.Signed() * post.Noise, 0.0, 1.0));
        ran = true;
    }
    if (post.Clean > 1e-5) {
        const double c = post.Clean, low = 0.9 * c;
        for (int32_t k = 0; k < 256; ++k) {
            if (m[k] < low) m[k] = 0;
            else if (m[k] < c) m[k] = static_cast<float>((m[k] - low) * c / (c - low));
        }
        ran = true;
    }
    if (post.Compress > 1e-5) {
        // Two line segments that meet at t, where both give q, and end at 1. Compress 0.5 gives t
        // 0.2505 and q 0.7495, so levels below 0.2505 are spread over 0 to 0.7495.
        const double t = 0.5 - 0.499 * post.Compress, q = 1 - t;
        for (int32_t k = 0; k < 256; ++k) m[k] = static_cast<float>(m[k] < t ? m[k] * q / t : (m[k] - t) * t / q + q);
        ran = true;
    }
    if (post.Harmonize > 1e-5) {
        // Walks down so that a harmonic is read before lower ones add to it; upwards, the added
        // level would be spread again. From k 0 the additions land on harmonics 2, 4, 8 and so on
        // up to 256, and the break past 128 keeps j inside the array.
        for (int32_t k = 127; k >= 0; --k) {
            if (!(m[k] >= 1e-5f)) continue;
            double a = m[k];
            for (int32_t j = 2 * (k + 1);;) {
                a *= post.Harmonize;
                m[j - 1] = static_cast<float>(m[j - 1] + a);
                if (j > 128) break;
                j *= 2;
                if (!(a >= 1e-5)) break;
            }
        }
        ran = true;
    }
    if (ran) kernels::ClampArray(m, m, 256, 0.0f, 1.0f);
}

void SignalGenerator::RenderHarmonics(const HarmonicsParameters& b, float* out, bool commit) {
    kernels::ZeroValues(out, N);
    const int32_t n = SafeCount(Source.Count);
    for (int32_t k = 0; k < n && k < N / 2 - 1; ++k) {
        const float phi = static_cast<float>(b.Phases[k] * 2 * kHarmonicsPi);
        const float a = b.Magnitudes[k] * b.Magnitudes[k];
        // Harmonic k + 1 takes two floats, and the first pair stays zero, so the cycle gets no
        // constant offset. AnalyseToHarmonics undoes the squared magnitude with a square root and
        // the sine and minus cosine pair with a quarter turn.
        out[2 * k + 2] = std::sin(phi) * a;
        out[2 * k + 3] = -std::cos(phi) * a;
    }
    const bool keep = commit && KeepSpectrum;
    if (keep) {
        kernels::CopyValues(SpectrumTable, out, N);
        const float top = kernels::MaxValue(b.Magnitudes, n);
        int32_t found = std::min(n, 1);
        // Searches from the top for the last harmonic above a millionth of the largest; magnitudes
        // 1, 0.5, 0.2, 0 give 3. With none found the result stays 1, or 0 when the count is 0.
        for (int32_t t = n; t >= 2; --t)
            if (b.Magnitudes[t - 1] > 1e-6f * top) {
                found = t;
                break;
            }
        TopHarmonic = found;
    }
    {
        ScratchHolderScope scratch;
        const FftSetup& fft = SharedCycleFft();
        fft.Inverse(out, scratch.Ensure(fft.WorkLength()));
        if (std::fabs(fft.outputScale - 1.0f) >= 1e-10f) kernels::ScaleInPlace(out, N, fft.outputScale);
    }
    const float peak = kernels::MaxMagnitude(out, N);
    float g = 1.0f;
    if (!Normalize) g = peak * 4096 > 1 ? 1.0f / peak : 4096.0f;
    else if (peak > 1e-10f) g = 1.0f / peak;
    kernels::ScaleInPlace(out, N, g);
    if (keep && UnsmoothedRectangle) kernels::ScaleInPlace(SpectrumTable, N, g);
    if (Invert) {
        kernels::NegateArray(out, N);
        if (keep && UnsmoothedRectangle) kernels::NegateArray(SpectrumTable, N);
    }
}

void SignalGenerator::AnalyseToHarmonics(const float* cycle, float* magnitudes, float* phases) {
    ScratchHolderScope scratch;
    const FftSetup& fft = SharedCycleFft();
    float* spectrum = scratch.Ensure(N + fft.WorkLength());
    {
        ScopedLock guard(lock_, true, true);
        kernels::CopyValues(spectrum, cycle, N);
        fft.Forward(spectrum, spectrum + N);
    }
    float G[256], P[256];
    kernels::ComplexMagnitude(G, spectrum + 2, 256);
    kernels::ComplexPhase(P, spectrum + 2, 256);
    if (!Normalize) {
        for (float& g : G) g = std::clamp(g / 4096.0f, 0.0f, 1.0f);
    } else {
        const kernels::MinMaxResult r = kernels::MinMaxIndex(G, 256);
        if (r.max - r.min >= 1e-10f)
            for (float& g : G) g = (g - r.min) / (r.max - r.min);
    }
    for (int32_t k = 0; k < 256; ++k) {
        const float g = std::sqrt(G[k]);
        magnitudes[k] = g;
        float phase = 0.0f;
        if (g > 0.001f) {
            // Adding a full turn keeps the operand of fmod positive. A bin angle of minus a
            // quarter turn gives phase 0, and results from 0.99999 on wrap to 0 as well.
            phase = static_cast<float>(std::fmod(P[k] + kHarmonicsPi / 2 + 2 * kHarmonicsPi, 2 * kHarmonicsPi) /
                                       (2 * kHarmonicsPi));
            if (phase >= 0.99999f) phase = 0.0f;
        }
        phases[k] = phase;
    }
    Mode = 1;
    Source.Count = 256;
    ApplyPendingSettings();
    Recompute();
}

void SignalGenerator::ConvertToHarmonics() {
    if (Mode != 0) return;
    AnalyseToHarmonics(table_.Samples(), PendingHarmonics.Magnitudes, PendingHarmonics.Phases);
    ApplyPendingSettings();
    Mode = 1;
    ApplyPendingSettings();
    Recompute();
}

// Below 1, each amount moves by up to plus or minus the given step and is held in its range, with
// the seed kept; at 1 the amounts and the seed are drawn anew. Only PendingHarmonics and
// Source.Seed change; nothing is applied or rendered here.
void SignalGenerator::RandomizeStep(double amount) {
    HarmonicsParameters& b = PendingHarmonics;
    HarmonicsPostProcess& post = b.PostProcess;
    if (amount < 0.9999999999) {
        struct Field {
            double* value;
            double lo;
        };
        const Field fields[10] = {{&b.Harmonicity, -1}, {&b.Slope, -1},     {&b.Fullness, 0}, {&b.FundamentalMinimum, 0},
                                  {&post.Sharpen, -1},  {&post.Noise, 0},   {&post.Clean, 0}, {&post.Compress, 0},
                                  {&post.Harmonize, 0}, {&b.SampleRatio, 0}};
        for (const Field& f : fields) *f.value = std::clamp(*f.value + SignedDraw() * amount, f.lo, 1.0);
        return;
    }
    // The curves bias the draws: Harmonicity lands above 0 about three times in four, Slope below
    // 0 about seven times in ten.
    b.Harmonicity = 2 * std::sqrt(Draw()) - 1;
    const double u = Draw();
    b.Slope = 2 * u * u - 1;
    b.Fullness = Draw();
    b.FundamentalMinimum = std::sqrt(Draw());
    Source.Seed = NextRandom32();
    double* const coins[6] = {&post.Sharpen, &post.Noise, &post.Clean, &post.Compress, &post.Harmonize, &b.SampleRatio};
    for (double* field : coins) *field = Draw() > 0.5 ? 0.0 : Draw();
    post.Sharpen = 2 * post.Sharpen - 1;
}

}  // namespace veltrane::audio
