/*
 * Turns a phase and a parameter per sample into table reads shaped in one of 29 ways. Callers pick
 * a loop from kLoops by mode - 1, and Loop sends the mode down one of a few paths: warp the phase
 * with Shape and then read, read and then alter the sample with Value, blend two reads, or feed a
 * read sample back as the next position. Read is the shared table lookup. No state is kept between
 * calls; the caller's scratch holds the second read where a mode needs one.
 */
#pragma once
// The phase-shaping modes as plain loops over the generic build's formulas (linear reading, a
// parameter a sample), the references of bench_phase_shaping. Compiled twice: as scalar loops
// (-O2 -fno-tree-vectorize) and for the compiler to vectorise (-O3 -mavx2 -mfma); each source
// instantiates the template with its own tag, so the two never merge.

#include <cstdint>

namespace veltrane::bench {

/// Mode 1..29 over a table (its first sample, 8192 of one cycle); scratch holds n floats.
using PhaseShapeLoop = void (*)(const float* table, float* out, float* scratch, const float* phase, const float* param,
                                int32_t n);

/// The loops of modes 1..29 at [mode - 1].
const PhaseShapeLoop* ScalarPhaseShapeLoops();
// Built with AVX2 and FMA instructions, so check the processor's level before calling, as the
// benchmark does.
const PhaseShapeLoop* AutoVectorisedPhaseShapeLoops();

template <class Tag>
struct PhaseShapeLoops {
    // Linear interpolation at a position in cycles. The masks wrap the index, so positions past 1
    // go round again and the last sample blends into the first. Position 2048.5 / 8192 gives k =
    // 2048 and t = 0.5, the mean of T[2048] and T[2049]. Positions should not be negative, as the
    // cast truncates towards zero. pos may be out itself: each element is read before it is
    // written.
    static void Read(const float* T, float* out, const float* pos, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float x = pos[i] * 8192.0f;
            const int32_t k = static_cast<int32_t>(x);
            const float t = x - static_cast<float>(k), a = T[k & 8191], b = T[(k + 1) & 8191];
            out[i] = (b - a) * t + a;
        }
    }
    // Maps [0, d] onto [0, 0.5] and the rest onto [0.5, 1]. With d = 0.25, x = 0.125 gives 0.25
    // and x = 0.625 gives 0.75. d must lie strictly between 0 and 1 or a division by zero follows;
    // callers pass p * 0.98 + 0.01 for that reason.
    static float Split(float x, float d) { return x <= d ? (x * 0.5f) / d : ((x - d) * 0.5f) / (1.0f - d) + 0.5f; }
    // A power curve whose exponent is 1 at p = 0.5, leaving t as it is, and 8 at either end. For t
    // = 0.5, p = 1 gives 0.0039 and p = 0 gives the mirrored 0.9961.
    static float Bend(float t, float p, bool clamp) {
        if (p >= 0.5f) {
            const float y = __builtin_powf(t, __builtin_exp2f(((p + p) - 1.0f) * 3.0f));
            return clamp && y > 1.0f ? 1.0f : y;
        }
        const float y = 1.0f - __builtin_powf(1.0f - t, __builtin_exp2f((1.0f - (p + p)) * 3.0f));
        return y > 0.0f ? y : 0.0f;
    }
    // Returns the position to read, which may exceed 1 and then relies on the wrap in Read. Modes
    // without a case keep x.
    static float Shape(int mode, float x, float p) {
        switch (mode) {
            case 1: return Split(x, p * 0.98f + 0.01f);
            case 2: return Bend(x, p, false);
            // Squeezes the cycle into the first d and holds position 0 after it: with d = 0.5, x =
            // 0.25 reads at 0.5 and x = 0.75 at 0.
            case 3: {
                const float d = p * 0.99f + 0.01f;
                return x > d ? 0.0f : x / d;
            }
            // One to 16 cycles for p from 0 to 1. The three share the warp and differ only in the
            // window Loop applies afterwards; the same goes for 8 to 10.
            case 4:
            case 5:
            case 6: return (p * 15.0f + 1.0f) * x;
            case 8:
            case 9:
            case 10: return ((x * 15.0f) * p) * x + x;
            // The exponent runs from e^-4 to e^4 and is 1 at p = 0.5. The halves mirror each other
            // about (0.5, 0.5).
            case 11: {
                const float k = __builtin_expf(p * 8.0f - 4.0f);
                if (x <= 0.5f) return __builtin_powf(x + x, k) * 0.5f;
                const float y = 1.0f - __builtin_powf((1.0f - x) * 2.0f, k) * 0.5f;
                return y < 1.0f ? y : 1.0f;
            }
            case 12: return x + p;
            // Two full cycles, one on each side of d: with d = 0.25, both x = 0.125 and x = 0.625
            // read at 0.5.
            case 13: {
                const float d = p * 0.98f + 0.01f;
                return x < d ? x / d : 1.0f - (1.0f - x) / (1.0f - d);
            }
            case 14: return Split(__builtin_fabsf((x + x) - 1.0f), p * 0.98f + 0.01f);
            case 15: return Bend(__builtin_fabsf((x + x) - 1.0f), p, true);
            case 16: return x >= p ? (1.0f - x > 0.0f ? 1.0f - x : 0.0f) : x;
            // Holds the position in k steps per cycle, 2 at p = 0 and 102 at p = 1.
            case 23: {
                const float k = (p * p) * 100.0f + 2.0f;
                return __builtin_floorf(x * k) / k;
            }
        }
        return x;
    }
    // Works on w, the sample already read. Modes 19 and 20 use p as a threshold stretched to [-1,
    // 1].
    static float Value(int mode, float w, float x, float p) {
        switch (mode) {
            case 7: return w * __builtin_sinf(((p * 15.0f + 1.0f) * x) * 6.2831855f);
            case 18: return x > p ? -w : w;
            // Folds what reaches the threshold: at p = 0.5, w = 0.25 becomes 0.75, while w = -0.25
            // stays.
            case 19: return (p + p) - 1.0f <= w ? (1.0f - w) + ((p + p) - 1.0f) : w;
            case 20: return w > (p + p) - 1.0f ? w : (p + p) - 1.0f;
            case 21: return p > __builtin_fabsf(w) ? 0.0f : w;
            case 22: {
                // Exponent from 0.05 to 20. The sign is handled apart because powf of a negative
                // base with a fractional exponent is NaN.
                const float e = __builtin_powf(20.0f, (p + p) - 1.0f);
                return w >= 0.0f ? __builtin_powf(w, e) : -__builtin_powf(-w, e);
            }
        }
        return w;
    }
    static float Bound(float v, float low, float high) {
        v = high < v ? high : v;
        return v < low ? low : v;
    }

    // mode is a template argument, so the branches below are settled at compile time and no mode
    // test has to stay in the sample loops.
    template <int mode>
    static void Loop(const float* T, float* out, float* s, const float* phase, const float* param, int32_t n) {
        if constexpr (mode == 7 || (mode >= 18 && mode <= 22)) {
            Read(T, out, phase, n);
            for (int32_t i = 0; i < n; ++i) out[i] = Value(mode, out[i], phase[i], param[i]);
        } else if constexpr (mode == 17 || mode == 24 || mode == 25) {
            // The second position: the phase shifted by the parameter for mode 24, the phase run
            // backwards for 17 and 25.
            for (int32_t i = 0; i < n; ++i)
                s[i] = mode == 24 ? phase[i] + param[i] : (1.0f - phase[i] > 0.0f ? 1.0f - phase[i] : 0.0f);
            Read(T, out, phase, n);
            Read(T, s, s, n);
            for (int32_t i = 0; i < n; ++i) {
                const float a = out[i], b = s[i], p = param[i];
                out[i] = mode == 17 ? a + (b - a) * p : mode == 24 ? a * b : ((b * a) - a) * p + a;
            }
        } else if constexpr (mode == 26 || mode == 27) {
            Read(T, out, phase, n);
            // Turns a sample in [-1, 1] into a position in [0, 1]; the bound keeps an overshoot
            // from wrapping.
            for (int32_t i = 0; i < n; ++i) s[i] = Bound((out[i] + 1.0f) * 0.5f, 0.0f, 1.0f);
            Read(T, s, s, n);
            if constexpr (mode == 27) {
                for (int32_t i = 0; i < n; ++i) s[i] = Bound((s[i] + 1.0f) * 0.5f, 0.0f, 1.0f);
                Read(T, s, s, n);
            }
            for (int32_t i = 0; i < n; ++i) out[i] = out[i] + (s[i] - out[i]) * param[i];
        } else if constexpr (mode == 28 || mode == 29) {
            Read(T, out, phase, n);
            // One pass for mode 28, two for mode 29. The bounded sample plus 1 is at least 0, so
            // the position never goes negative; at p = 1 it reaches 2 * 8.5 = 17 cycles or 2 * 2.5
            // = 5.
            for (int pass = 0; pass < mode - 27; ++pass) {
                const float gain = mode == 28 ? 8.0f : 2.0f;
                for (int32_t i = 0; i < n; ++i)
                    out[i] = (Bound(out[i], -1.0f, 1.0f) + 1.0f) * ((param[i] * param[i]) * gain + 0.5f);
                Read(T, out, out, n);
            }
        } else {
            for (int32_t i = 0; i < n; ++i) out[i] = Shape(mode, phase[i], param[i]);
            Read(T, out, out, n);
            // Fades only the outer quarters: the factor is 0 at x = 0, 1 at 0.25 and 0.75, and 0
            // again at 1, so it meets the untouched middle without a jump.
            if constexpr (mode == 5 || mode == 9)
                for (int32_t i = 0; i < n; ++i) {
                    const float x = phase[i];
                    if (__builtin_fabsf(x - 0.5f) > 0.25f)
                        out[i] *= (1.0f - __builtin_cosf((x < 0.5f ? x : x - 0.5f) * 12.566371f)) * 0.5f;
                }
            // A window over the whole cycle, 0 at both ends and 1 at the middle, which hides the
            // jump where a fractional number of cycles is cut off.
            if constexpr (mode == 6 || mode == 10)
                for (int32_t i = 0; i < n; ++i) out[i] *= (1.0f - __builtin_cosf(phase[i] * 6.2831855f)) * 0.5f;
        }
    }

    // Callers index by mode - 1, so the order is part of the contract.
    static inline const PhaseShapeLoop kLoops[29] = {
        &Loop<1>,  &Loop<2>,  &Loop<3>,  &Loop<4>,  &Loop<5>,  &Loop<6>,  &Loop<7>,  &Loop<8>,  &Loop<9>,  &Loop<10>,
        &Loop<11>, &Loop<12>, &Loop<13>, &Loop<14>, &Loop<15>, &Loop<16>, &Loop<17>, &Loop<18>, &Loop<19>, &Loop<20>,
        &Loop<21>, &Loop<22>, &Loop<23>, &Loop<24>, &Loop<25>, &Loop<26>, &Loop<27>, &Loop<28>, &Loop<29>,
    };
};

}  // namespace veltrane::bench
