/*
 * Computes, one element at a time, what a phase-shaping kernel should output for a mode, a build
 * and a call. PhaseShapeReference picks one of several routes: shape the phase and then read the
 * table, read and then shape the value, combine two reads, or feed samples back as positions. Each
 * element carries a Step saying whether it belongs to the part done in fours or to the remainder,
 * since the two differ in fusing, precision and maths functions. Table reads take whole arrays, so
 * ReadReference splits them at the same element.
 */
#include "tests/kernels/phase_shaping_reference.h"

#include <cmath>

using namespace veltrane;

namespace veltrane::kernels::test {
namespace {

using Floats = std::vector<float>;

/// How one element is computed: in a vector step or one at a time, and with which maths.
struct Step {
    bool vector;
    bool fused;                     // the build's MulAdd
    const VectorMathHooks* approx;  // the AVX vector steps' approximations, else null (C runtime)
    // True just for the remainder of a fused build; some modes fuse there and keep separate
    // roundings in the vector part.
    bool OneAtATimeFused() const { return fused && !vector; }
};

// Runs the build's own array function on a single value, so the reference carries the same
// approximation error as the function the hooks supply.
float OneElement(void (*f)(float*, const float*, int32_t, int32_t), float x) {
    float out;
    f(&out, &x, 1, 4);
    return out;
}
// Exp and StepPow use the hooks unconditionally, so call them only where s.approx is set. Cos and
// Sin fall back to the C runtime.
float Exp(const Step& s, float x) { return OneElement(s.approx->exp, x); }
float StepPow(const Step& s, float b, float y) {
    float out;
    s.approx->pow(&out, &b, &y, 1, 4);
    return out;
}
float Cos(const Step& s, float x) { return s.approx ? OneElement(s.approx->cos, x) : std::cos(x); }
float Sin(const Step& s, float x) { return s.approx ? OneElement(s.approx->sin, x) : std::sin(x); }

// The vector min and max: the second operand where either is NaN.
float Min(float a, float b) { return a < b ? a : b; }
float Max(float a, float b) { return a > b ? a : b; }

// Bends a straight ramp so that it passes 0.5 at x = d. With d = 0.25, x = 0.125 gives 0.25 and x
// = 0.625 gives 0.75. d must lie strictly between 0 and 1.
float Split(float x, float d) { return x <= d ? (x * 0.5f) / d : ((x - d) * 0.5f) / (1.0f - d) + 0.5f; }
// Maps p in 0..1 onto 0.01..0.99, which keeps both divisors of Split away from zero.
float SplitPoint(const Step& s, float p) { return MulAdd(s.fused, p, 0.98f, 0.01f); }
float Reflect(float x) { return Max(1.0f - x, 0.0f); }

// Raises t to a power between 1 and 8, or mirrors that curve for p below 0.5. p = 0.5 gives
// exponent 1 and changes nothing; p = 1 takes t = 0.5 to 0.5^8, about 0.0039, and p = 0 takes it
// to about 0.9961.
float PowerBend(const Step& s, float t, float p, bool clampUpper) {
    const bool upper = p >= 0.5f;
    float power;
    if (s.approx) {
        const float e = upper ? (p + p) - 1.0f : 1.0f - (p + p);
        // exp(e * 2.0794415) equals 2^(3e), the exponent of the other branch, but rounds
        // differently, so the two forms are not interchangeable.
        power = StepPow(s, upper ? t : 1.0f - t, Exp(s, e * 2.0794415f));
    } else {
        power = upper ? std::pow(t, std::exp2(((p + p) - 1.0f) * 3.0f))
                      : std::pow(1.0f - t, std::exp2((1.0f - (p + p)) * 3.0f));
    }
    if (upper) return clampUpper ? Min(power, 1.0f) : power;
    return Max(1.0f - power, 0.0f);
}

// Two power curves mirrored about 0.5, with exponent exp(8p - 4), which is 1 at p = 0.5. With an
// exponent of 2, x = 0.25 gives 0.125 and x = 0.75 gives 0.875.
float SCurve(const Step& s, float x, float p) {
    const bool lower = x <= 0.5f;
    if (s.approx) {
        const float power = StepPow(s, lower ? x + x : 2.0f - (x + x), Exp(s, p * 8.0f - 4.0f)) * 0.5f;
        return lower ? power : Min(1.0f - power, 1.0f);
    }
    const float k = std::exp(p * 8.0f - 4.0f);
    if (lower) return std::pow(x + x, k) * 0.5f;
    return Min(1.0f - std::pow((1.0f - x) * 2.0f, k) * 0.5f, 1.0f);
}

/// The shaped phase of the shape-then-read modes.
float ShapeOne(int mode, const Step& s, float x, float p) {
    switch (mode) {
        case 1: return Split(x, SplitPoint(s, p));
        case 2: return PowerBend(s, x, p, false);
        case 3: {
            // The cycle is squeezed into the first d of the phase and the rest holds 0: p = 0.5
            // gives d = 0.505, so x = 0.25 becomes about 0.495 and x = 0.6 becomes 0.
            const float d = MulAdd(s.fused, p, 0.99f, 0.01f);
            return x > d ? 0.0f : x / d;
        }
        case 4:
        case 5:
        // Runs through the table 1 to 16 times per cycle. Results above 1 are left alone because
        // the reader wraps them.
        case 6: return MulAdd(s.fused, p, 15.0f, 1.0f) * x;
        case 8:
        case 9:
        // Mathematically the same product as modes 4 to 6, but grouped differently, so its
        // rounding differs.
        case 10: return MulAdd(s.fused, (x * 15.0f) * p, x, x);
        case 11: return SCurve(s, x, p);
        case 12: return x + p;
        case 13: {
            const float d = SplitPoint(s, p);
            // Two full ramps, one on each side of d: with d = 0.25, both x = 0.125 and x = 0.625
            // give 0.5.
            return x < d ? x / d : 1.0f - (1.0f - x) / (1.0f - d);
        }
        case 14: return Split(std::fabs((x + x) - 1.0f), SplitPoint(s, p));
        case 15: return PowerBend(s, std::fabs((x + x) - 1.0f), p, true);
        case 16: return x >= p ? Reflect(x) : x;
        case 23: {
            // The number of steps grows from 2 at p = 0 to 102 at p = 1. With k = 2, x = 0.7 drops
            // to 0.5.
            const float k = s.OneAtATimeFused() ? std::fma(p * p, 100.0f, 2.0f) : (p * p) * 100.0f + 2.0f;
            return std::floor(x * k) / k;
        }
    }
    return 0.0f;
}

// A window that is 1 across the middle half and falls to 0 along a cosine at both ends: 0.125 and
// 0.875 both give 0.5. The remainder is worked in double and the vector part in float. NaN gives 1
// in both.
float Tukey(const Step& s, float x) {
    if (!s.vector) {
        double reduced;
        if (x < 0.25f) reduced = x;
        else if (x > 0.75f) reduced = static_cast<double>(x) - 0.5;
        else return 1.0f;
        return static_cast<float>((1.0 - std::cos(reduced * 12.566370614359172)) * 0.5);
    }
    if (!(std::fabs(x - 0.5f) > 0.25f)) return 1.0f;
    const float reduced = x < 0.5f ? x : x - 0.5f;
    return (1.0f - Cos(s, reduced * 12.566371f)) * 0.5f;
}

float Hann(const Step& s, float x) {
    if (!s.vector) return static_cast<float>((1.0 - std::cos(static_cast<double>(x) * 6.283185307179586)) * 0.5);
    return (1.0f - Cos(s, x * 6.2831855f)) * 0.5f;
}

/// The value step of the read-then-shape modes (7, 18 to 22).
float ShapeValue(int mode, const Step& s, float w, float x, float p) {
    switch (mode) {
        case 7: return w * Sin(s, (MulAdd(s.fused, p, 15.0f, 1.0f) * x) * 6.2831855f);
        case 18: return x > p ? -w : w;
        case 19: {
            // Moves the threshold p from 0..1 to the sample range -1..1. For p = 0.75, t is 0.5: a
            // sample of 0.6 folds to 0.9, while 0.4 passes unchanged.
            const float t = (p + p) - 1.0f;
            return t <= w ? (1.0f - w) + t : w;
        }
        case 20: {
            const float t = (p + p) - 1.0f;
            return w > t ? w : t;
        }
        case 21: return p > std::fabs(w) ? 0.0f : w;
        case 22: {
            if (s.approx) {
                // The exponent is 20^(2p - 1), from 1/20 to 20. The power is taken of the absolute
                // value and the sign put back, because a negative base with a fractional exponent
                // has no real result.
                const float power = StepPow(s, std::fabs(w), Exp(s, ((p + p) - 1.0f) * 2.9957323f));
                return w >= 0.0f ? power : -power;
            }
            const float e = std::pow(20.0f, (p + p) - 1.0f);
            return w >= 0.0f ? std::pow(w, e) : -std::pow(-w, e);
        }
    }
    return 0.0f;
}

// Both comparisons are false for NaN, so NaN passes through unchanged.
float Bound(float v, float low, float high) {
    v = high < v ? high : v;
    return v < low ? low : v;
}

}  // namespace

Floats PhaseShapeReference(int mode, const ShapeCall& call, const TestBuild& build) {
    const int32_t count = static_cast<int32_t>(call.phase.size()), vectorCount = count & ~3;
    const VectorMathHooks* hooks = VectorMathOfBuild(build.index);
    auto step = [&](int32_t i) { return Step{i < vectorCount, build.fused, i < vectorCount ? hooks : nullptr}; };
    // One parameter serves 2^shift consecutive elements: with shift 2, elements 0 to 3 use
    // param[0]. Shift 31 gives every element param[0].
    auto param = [&](int32_t i) { return call.param[static_cast<size_t>(i >> (call.shift & 31))]; };
    auto read = [&](const Floats& positions) { return ReadReference(*call.table, positions, call.cubic, build.fused); };
    const Floats& phase = call.phase;
    Floats out(phase.size()), second(phase.size());
    switch (mode) {
        case 7:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22: {
            const Floats w = read(phase);
            for (int32_t i = 0; i < count; ++i) out[i] = ShapeValue(mode, step(i), w[i], phase[i], param(i));
            return out;
        }
        case 17:
        case 24:
        case 25: {
            // Mode 24 reads a second position offset by the parameter; modes 17 and 25 read the
            // mirrored phase.
            for (int32_t i = 0; i < count; ++i) second[i] = mode == 24 ? phase[i] + param(i) : Reflect(phase[i]);
            const Floats a = read(phase), b = read(second);
            for (int32_t i = 0; i < count; ++i) {
                const bool fused = step(i).OneAtATimeFused();
                if (mode == 17) out[i] = MulAdd(fused, b[i] - a[i], param(i), a[i]);
                else if (mode == 24) out[i] = a[i] * b[i];
                else out[i] = MulAdd(fused, (b[i] * a[i]) - a[i], param(i), a[i]);
            }
            return out;
        }
        case 26:
        case 27: {
            const Floats w = read(phase);
            Floats s = w;
            // One round for mode 26, two for mode 27. Each turns samples in -1..1 into positions
            // in 0..1 and reads again.
            for (int r = 0; r < mode - 25; ++r) {
                for (int32_t i = 0; i < count; ++i) second[i] = Bound((s[i] + 1.0f) * 0.5f, 0.0f, 1.0f);
                s = read(second);
            }
            // Fused for every element of a fused build, unlike the blends of modes 17 and 25.
            for (int32_t i = 0; i < count; ++i) out[i] = MulAdd(build.fused, s[i] - w[i], param(i), w[i]);
            return out;
        }
        case 28:
        case 29: {
            out = read(phase);
            const float gain = mode == 28 ? 8.0f : 2.0f;
            for (int pass = 0; pass < mode - 27; ++pass) {
                for (int32_t i = 0; i < count; ++i) {
                    const float p = param(i);
                    // With p = 0.5 and gain 8 the factor is 2.5, so a sample of 0 reads at
                    // position 2.5 and a sample of -1 at 0.
                    out[i] = (Bound(out[i], -1.0f, 1.0f) + 1.0f) * MulAdd(build.fused, p * p, gain, 0.5f);
                }
                out = read(out);
            }
            return out;
        }
        default: {
            for (int32_t i = 0; i < count; ++i) second[i] = ShapeOne(mode, step(i), phase[i], param(i));
            out = read(second);
            for (int32_t i = 0; i < count; ++i) {
                // The windows follow the original phase, not the shaped one, so they span one
                // cycle however often the table repeats within it.
                if (mode == 5 || mode == 9) out[i] = out[i] * Tukey(step(i), phase[i]);
                if (mode == 6 || mode == 10) out[i] = Hann(step(i), phase[i]) * out[i];
            }
            return out;
        }
    }
}

}  // namespace veltrane::kernels::test
