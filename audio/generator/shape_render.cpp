// Shape mode: shapes, drawn envelope, steps and custom sample mixed, then the warps, the added
// harmonics, the transform, smoothing and the output stages.

#include <algorithm>
#include <climits>
#include <cmath>

#include "audio/dsp/fft_setup.h"
#include "audio/dsp/scratch_holder_pool.h"
#include "audio/envelope/envelope_curve.h"
#include "audio/generator/signal_generator.h"
#include "kernels/fft.h"
#include "kernels/kernels.h"
#include "kernels/vector_ops.h"

namespace veltrane::audio {
namespace {

constexpr int32_t kRenderCycle = kCycleLength;
// Mix depths below kOn count as off and from kFull as complete, so whole stages can be skipped.
// Warps and harmonic amounts smaller than kWarp are treated as zero.
constexpr double kOn = 1e-5, kFull = 0.99999, kWarp = 1e-10;

// The second addition and remainder bring negative indices into range, as % keeps the sign: -1
// becomes 8191.
int32_t Wrap(int64_t i) { return static_cast<int32_t>(((i % kRenderCycle) + kRenderCycle) % kRenderCycle); }

// b read at q with linear interpolation; every index wraps into the cycle, and a position that is
// not finite (or beyond any cycle) reads at 0.
float Lerp(const float* b, double q) {
    // The comparison is false for NaN as well, and the limit keeps the conversion to a 64-bit
    // integer defined.
    if (!(std::fabs(q) < 1e15)) q = 0;
    const double whole = std::trunc(q);
    const double g = q - whole;
    const int32_t t = Wrap(static_cast<int64_t>(whole));
    return static_cast<float>(b[t] + (b[(t + 1) % kRenderCycle] - b[t]) * g);
}

// The step stage into out; count is made safe here (1..32 steps, curves 0..36).
void RenderSteps(const ShapeModulators& m, const ShapeParameters& p, float* out, double depth) {
    const int32_t count = std::min(m.StepItemCount, 32);
    int32_t start = 0;
    for (int32_t j = 0; j < count; ++j) {
        // Computing each end from the full length leaves no gaps or rounding drift: three steps
        // end at 2730, 5461 and 8192.
        const int32_t end = static_cast<int32_t>(std::trunc(static_cast<double>(kRenderCycle) * (j + 1) / count));
        const int32_t n = end - start;
        const double level = p.StepValues[j] * depth;
        // An unknown curve type falls back to 0, the flat step, so CurveTable is not asked for a
        // shape outside its range.
        const int32_t c = m.StepTypes[j] >= 0 && m.StepTypes[j] < kCurveShapeCount ? m.StepTypes[j] : 0;
        if (c == 0) {
            kernels::SetValues(out + start, n, static_cast<float>(level));
        } else {
            const float* curve = CurveTable(c);
            for (int32_t r = 0; r < n; ++r) {
                // Spreads 1024 curve entries over the step: with n = 2730 the last sample, r =
                // 2729, reads entry 1023.
                const double v = curve[static_cast<uint32_t>(r) * 1024u / static_cast<uint32_t>(n)];
                // With StepBaseLowest the curve runs from -1 up to the level, otherwise from 0 to
                // the level. At level 0.5, a curve value of 0 gives -1 or 0, and a value of 1
                // gives 0.5 either way.
                out[start + r] = static_cast<float>(m.StepBaseLowest ? v * (level + 1) - 1 : v * level);
            }
        }
        start = end;
    }
}

// The step decides whether the end of the envelope is reached: 1/8192 stops one sample short, as
// suits a repeating cycle, while 1/8191 puts the last sample at 1.
void RenderEnvelope(YEnvelope& envelope, float* out, double step) {
    EnvelopeCurve curve;
    envelope.Evaluate(curve, false, true);
    curve.Render(out, 0.0, step, kRenderCycle);
}

// One half of the halving warp: 4096 source samples onto n + 1 targets.
void StretchHalf(const float* s, float* target, int32_t n) {
    target[0] = s[0];
    if (n <= 0) return;
    double pos = 0;
    const double step = 4095.0 / n;
    for (int32_t j = 1; j < n; ++j) {
        pos += step;
        // The position is a running sum and may round slightly high; the cap keeps t + 1 inside
        // the 4096 source samples.
        const int32_t t = std::min(static_cast<int32_t>(pos), 4094);
        target[j] = static_cast<float>(s[t] + (s[t + 1] - s[t]) * (pos - std::trunc(pos)));
    }
    target[n] = s[4095];
}

}  // namespace

// Without steps, out is left as it was.
void SignalGenerator::RenderStepSequence(const ShapeParameters& p, float* out, double depth) {
    if (Modulators.StepItemCount <= 0) return;
    RenderSteps(Modulators, p, out, depth);
}

// Builds the cycle in A, using B mainly as the unmodified copy each warp reads from and C for
// steps or the time map, then finishes in out. The order matters, since each stage works on the
// result of the one before. The call also writes to p: Shape is clamped, and CustomSampleDepth is
// zeroed when no custom sample is available.
void SignalGenerator::RenderShape(ShapeParameters& p, float* out, bool commit) {
    ScratchHolderScope scratch;
    float* A = scratch.Ensure(3 * kRenderCycle);
    float* B = A + kRenderCycle;
    float* C = B + kRenderCycle;
    ShapeModulators& m = Modulators;

    // 1. The two shapes.
    double s = std::isfinite(p.Shape) ? std::clamp(p.Shape, 0.0, 15.0) : 0.0;
    p.Shape = s;
    // These starting values serve Shape 15: table 14 at weight 0 and table 15 at weight 1, so
    // table 16 is not requested. Shape 2.3 blends tables 2 and 3 with a fraction of about 0.3.
    int32_t lower = 14;
    double f = 1.0;
    if (s < 15) {
        lower = static_cast<int32_t>(s);
        f = s - lower;
    }
    ShapeBlendFraction = f;
    auto table = [&](int32_t i) {
        return UnsmoothedRectangle && i == ShapeRectangle ? RawSquareTable() : OscillatorTable(i);
    };
    const float* T1 = table(lower);
    const float* T2 = table(lower + 1);

    // 2. The custom sample.
    bool custom = false;
    bool replaced = false;
    if (!m.CustomSampleAvailable) {
        p.CustomSampleDepth = 0;
    } else {
        custom = p.CustomSampleDepth >= kOn;
        // At full depth the custom sample covers the other sources, so the whole mix below is
        // skipped.
        if (p.CustomSampleDepth >= kFull) {
            kernels::CopyValues(A, m.CustomSample, kRenderCycle);
            replaced = true;
        }
    }
    if (!replaced) {
        const double ED = p.EnvelopeDepth, SD = p.StepDepth, CD = p.CustomSampleDepth;
        // Full steps without a custom sample hide the shapes and the envelope, so they are drawn
        // straight into A and need no mixing.
        const bool stepsInA = SD >= kFull && !custom;
        if (SD >= kOn && m.StepItemCount > 0) RenderSteps(m, p, stepsInA ? A : C, SD);
        if (!stepsInA) {
            const float fl = static_cast<float>(f);
            if (SD < kOn && ED >= kFull && !custom) {
                RenderEnvelope(m.Envelope, A, 1.0 / kRenderCycle);
            } else if (ED < kOn && SD < kOn && !custom) {
                kernels::WeightedSum(A, T1, T2, kRenderCycle, 1.0f - fl, fl);
            } else if (ED >= kFull && !custom) {
                RenderEnvelope(m.Envelope, B, 1.0 / kRenderCycle);
                kernels::ScaleThenOffset(A, C, kRenderCycle, static_cast<float>(SD), 0.0f);
                kernels::AddScaled(A, B, kRenderCycle, static_cast<float>(1 - SD));
            } else {
                // General case: each later source is faded over the mix so far. With envelope,
                // steps and custom sample all at 0.5, the shapes and the envelope end at 0.125
                // each, the steps at 0.25 and the custom sample at 0.5. When a full layer hides
                // the shapes, A is still zeroed, because the weighted sums below read it.
                if (ED < kFull && SD < kFull) kernels::WeightedSum(A, T1, T2, kRenderCycle, 1.0f - fl, fl);
                else kernels::ZeroValues(A, kRenderCycle);
                if (ED >= kOn && SD < kFull) {
                    RenderEnvelope(m.Envelope, B, 1.0 / kRenderCycle);
                    kernels::WeightedSum(A, A, B, kRenderCycle, static_cast<float>(1 - ED), static_cast<float>(ED));
                }
                if (SD >= kOn)
                    kernels::WeightedSum(A, A, C, kRenderCycle, static_cast<float>(1 - SD), static_cast<float>(SD));
                if (custom)
                    kernels::WeightedSum(A, A, m.CustomSample, kRenderCycle, static_cast<float>(1 - CD),
                                         static_cast<float>(CD));
            }
        }
    }

    // 6. Phase: a delay by whole samples; a cycle or more does nothing.
    if (std::fabs(p.Phase) >= kWarp) {
        double shift = std::round(p.Phase * kRenderCycle);
        // A negative phase becomes the equivalent delay: -0.25 gives -2048, then 6144. The
        // rotation reads from a copy because its ranges overlap.
        if (shift < 0) shift += kRenderCycle;
        if (shift >= 1 && shift <= kRenderCycle - 1) {
            const int32_t d = static_cast<int32_t>(shift);
            kernels::CopyValues(B, A, kRenderCycle);
            kernels::CopyValues(A + d, B, kRenderCycle - d);
            kernels::CopyValues(A, B + kRenderCycle - d, d);
        }
    }
    // 7. Skew: the Hermite curve with slope 3^Skew at both ends.
    if (std::fabs(p.Skew) >= kWarp) {
        kernels::CopyValues(B, A, kRenderCycle);
        const double k = std::pow(3.0, p.Skew);
        for (int32_t i = 0; i < kRenderCycle; ++i) {
            const double x = i / 8191.0;
            // The curve keeps 0, 0.5 and 1 in place and is the identity for k = 1. With Skew 1, k
            // is 3 and x = 0.25 reads the cycle at 0.4375.
            const double y = ((2 * k - 2) * x + (3 - 3 * k)) * x * x + k * x;
            A[i] = Lerp(B, static_cast<float>(y * 8191));
        }
    }
    // 8. FullSkew: a power curve from one end.
    if (std::fabs(p.FullSkew) >= kWarp) {
        kernels::CopyValues(B, A, kRenderCycle);
        const double e = std::pow(10.0, std::fabs(p.FullSkew));
        for (int32_t i = 0; i < kRenderCycle; ++i) {
            const double x = i / 8191.0;
            // The negative side mirrors the positive one, and both keep the ends fixed. With an
            // exponent of 2, x = 0.5 reads at 0.25 for a positive value and at 0.75 for a negative
            // one.
            const double q = p.FullSkew > 0 ? std::pow(x, e) : 1 - std::pow(1 - x, e);
            A[i] = Lerp(B, q * 8191);
        }
    }
    // 9. Halve: the half-cycle point moves by h samples (each half keeps at least one sample).
    if (std::fabs(p.Halve) >= kWarp) {
        const double hd = std::trunc(std::clamp(p.Halve, -1.0, 1.0) * 4094);
        const int32_t h = static_cast<int32_t>(hd);
        if (h != 0) {
            kernels::CopyValues(B, A, kRenderCycle);
            // The halves get 4096 + h and 4096 - h samples, so together they fill the cycle: Halve
            // 0.5 gives h = 2047 and lengths 6143 and 2049. Both read from B, since the first may
            // grow over the second.
            StretchHalf(B, A, 4095 + h);
            StretchHalf(B + 4096, A + 4096 + h, 4095 - h);
        }
    }
    // 10. Harmonics 2 to 8 of the cycle added.
    bool anyHarmonic = false;
    for (double a : p.Harmonic) anyHarmonic |= std::fabs(a) >= kWarp;
    if (anyHarmonic) {
        kernels::CopyValues(B, A, kRenderCycle);
        // Fundamental scales A alone, and only when some harmonic is active; the harmonics are
        // read from the unscaled copy in B.
        if (std::fabs(m.Fundamental - 1) >= kWarp)
            kernels::ScaleThenOffset(A, A, kRenderCycle, static_cast<float>(m.Fundamental), 0.0f);
        for (int32_t k = 0; k < 7; ++k) {
            const double a = p.Harmonic[k];
            if (!(std::fabs(a) >= kWarp)) continue;
            const int64_t r = k + 2;
            // Whole turns are dropped, so 1.25 acts as 0.25. The phase counts in cycles of the
            // harmonic itself: 0.25 starts reading B at 2048, whichever harmonic it is.
            const double ph = std::isfinite(p.HarmonicPhase[k]) ? std::fmod(p.HarmonicPhase[k], 1.0) : 0.0;
            if (std::fabs(ph) < kWarp) {
                for (int32_t i = 0; i < kRenderCycle; ++i) A[i] = static_cast<float>(A[i] + B[(i * r) % kRenderCycle] * a);
            } else {
                const double d = ph * kRenderCycle;
                const int64_t t0 = static_cast<int64_t>(std::trunc(d));
                const double g = d - std::trunc(d);
                for (int32_t i = 0; i < kRenderCycle; ++i) {
                    const int32_t t = Wrap(t0 + i * r);
                    A[i] = static_cast<float>(A[i] + (B[t] + (B[(t + 1) % kRenderCycle] - B[t]) * g) * a);
                }
            }
        }
    }
    // 11. Transform: the drawn time map.
    if (m.TransformEnable) {
        kernels::CopyValues(B, A, kRenderCycle);
        // The map is drawn with step 1/8191 so that its last sample reaches the end of the
        // envelope. A map value of 0.5 reads B at 4096, and 1 wraps round to B[0].
        RenderEnvelope(m.Transform, C, 1.0 / 8191);
        kernels::ClampArray(C, C, kRenderCycle, 0.0f, 1.0f);
        for (int32_t i = 0; i < kRenderCycle; ++i) A[i] = Lerp(B, static_cast<double>(C[i]) * kRenderCycle);
    }
    // 12. Smoothness.
    if (p.Smoothness - 1e-10 > 0) {
        // The smoother is a member configured anew for each render, so the lock must cover both
        // Configure and Apply.
        ScopedLock guard(smootherLock_);
        double w = std::min(p.Smoothness * 256, 256.0);
        // Widths below 1 become 0: Smoothness 0.002 gives 0.512 and so 0, while 0.5 gives 128.
        if (w < 1) w = 0;
        smoother_.Configure(w, 0);
        smoother_.Apply(A, A, kRenderCycle, true);
    }
    // 13. Output, normalised to a peak of 1 (raised at most ten times).
    if (Normalize) {
        // The floor of 0.1 limits the gain and prevents division by zero for a silent cycle: a
        // peak of 0.05 rises to 0.5, a peak of 2 is halved.
        const float d = std::max(kernels::MaxMagnitude(A, kRenderCycle), 0.1f);
        for (int32_t i = 0; i < kRenderCycle; ++i) out[i] = A[i] / d;
    } else {
        kernels::CopyValues(out, A, kRenderCycle);
    }
    // 14. The amplitude transfer curve.
    if (m.AmplitudeTransformEnable) {
        // This runs after the normalisation, which is not repeated, so the curve can change the
        // peak again.
        EnvelopeCurve curve;
        m.AmplitudeTransform.Evaluate(curve, false, true);
        curve.MapValues(out, out, kRenderCycle);
    }
    // 15. Post gain and offset, folded or clipped.
    if (p.PostEnable) {
        const float scale = static_cast<float>(p.PostScale);
        // The factor 1 + scale lets PostAdd 1 lift an input of -1 to exactly 1, whatever the
        // scale.
        const float offset = (1.0f + scale) * static_cast<float>(p.PostAdd);
        for (int32_t i = 0; i < kRenderCycle; ++i) out[i] = out[i] * scale + offset;
        if (p.PostWrap) {
            // Subtracting the nearest multiple of 2 brings values back into -1..1: 1.5 becomes
            // -0.5.
            for (int32_t i = 0; i < kRenderCycle; ++i) out[i] = out[i] - 2 * std::round(out[i] / 2);
        } else {
            kernels::ClampArray(out, out, kRenderCycle, -1.0f, 1.0f);
        }
    }
    // 16. The spectrum of a committed cycle.
    if (commit) {
        if (KeepSpectrum) {
            float* work = B;  // B and C: the 2N floats of work the transform needs
            // The transform runs on a copy in SpectrumTable, so out keeps the waveform. A is free
            // for the magnitudes by now, as its cycle has already gone to out.
            kernels::CopyValues(SpectrumTable, out, kRenderCycle);
            SharedCycleFft().Forward(SpectrumTable, work);
            kernels::ComplexMagnitude(A, SpectrumTable, kRenderCycle / 2);
            const float top = kernels::MaxValue(A, kRenderCycle / 2);
            int32_t highest = 0;
            // Searches downwards for the highest bin above a millionth of the strongest. If that
            // is bin 5, TopHarmonic is 6; a silent cycle matches none and gives 1.
            for (int32_t k = kRenderCycle / 2 - 1; k >= 0; --k)
                if (A[k] > 1e-6f * top) {
                    highest = k;
                    break;
                }
            TopHarmonic = 1 + highest;
        } else {
            // Without a spectrum the highest harmonic is unknown, so the largest integer stands
            // for no limit.
            TopHarmonic = INT32_MAX;
        }
    }
    // 17. Invert.
    if (Invert) kernels::NegateArray(out, kRenderCycle);
}

}  // namespace veltrane::audio
