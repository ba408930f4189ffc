/*
 * Supplies simple per-sample loops for gain, mixing, clamping, panning, cubic table reading,
 * resampling and pair normalising, gathered in one table of function pointers. A caller gets the
 * table from one of the two accessors and calls through it, so the same benchmark code can time
 * either compilation. The three cubic loops differ in how they keep their position (float cycles,
 * 32-bit phase, 32.32 fixed point) and share CatmullRom for the value. The loops keep no state
 * between calls.
 */
#pragma once
// The kernels' formulas as plain loops, the references of bench_kernels. Compiled twice: once as
// a scalar loop (-O2 -fno-tree-vectorize) and once for the compiler to vectorise (-O3 -mavx2
// -mfma); each source instantiates the templates with its own tag, so the two never merge.

#include <cstdint>

namespace veltrane::bench {

// kLoops fills this by position, so a new member needs its function at the same place there.
struct ReferenceLoops {
    void (*scaleThenOffset)(float* out, const float* in, int32_t n, float scale, float offset);
    void (*weightedSum)(float* out, const float* a, const float* b, int32_t n, float wa, float wb);
    void (*clamp)(float* out, const float* in, int32_t n, float lo, float hi);
    /// The pan law's per-sample step with its matrix (v, w, a, c) made beforehand.
    void (*panLaw)(float* outL, float* outR, const float* inL, const float* inR, int32_t n, const float* matrix);
    // phase is in cycles of an 8192-sample table; indices wrap.
    void (*readCubic)(const float* table, float* out, const float* phase, int32_t n);
    // start and step are fractions of a cycle scaled to 2^32.
    void (*oscillatorCubic)(const float* table, float* out, uint32_t start, uint32_t step, int32_t n);
    // start and step are 32.32 fixed point in source samples. Nothing wraps, so source needs one
    // sample before the first position and two after the last.
    void (*resampleCubic)(float* out, int32_t n, const float* source, int64_t start, int64_t step);
    // n counts pairs, so in and out hold 2n doubles.
    void (*normalize)(double* out, const double* in, int32_t n);
};

const ReferenceLoops& ScalarLoops();
// Runs AVX2 and FMA code; call it only where the processor has both.
const ReferenceLoops& AutoVectorisedLoops();

template <class Tag>
struct Loops {
    // Gives y0 at t = 0 and y1 at t = 1, with slope (y1 - ym1) / 2 at y0, so neighbouring pieces
    // join smoothly. The points 0, 1, 2, 3 at t = 0.5 cancel c3 and c2 and give 1.5.
    static float CatmullRom(float ym1, float y0, float y1, float y2, float t) {
        const float c3 = ((y0 - y1) * 3.0f - ym1 + y2) * 0.5f;
        const float c2 = (y1 + y1 + ym1) - (y0 * 5.0f + y2) * 0.5f;
        const float c1 = (y1 - ym1) * 0.5f;
        return ((t * t * c3) * t + c2 * (t * t)) + c1 * t + y0;
    }
    static void ScaleThenOffset(float* out, const float* in, int32_t n, float scale, float offset) {
        for (int32_t i = 0; i < n; ++i) out[i] = in[i] * scale + offset;
    }
    static void WeightedSum(float* out, const float* a, const float* b, int32_t n, float wa, float wb) {
        for (int32_t i = 0; i < n; ++i) out[i] = a[i] * wa + b[i] * wb;
    }
    // The lower bound is applied last, so it wins if lo is above hi.
    static void Clamp(float* out, const float* in, int32_t n, float lo, float hi) {
        for (int32_t i = 0; i < n; ++i) {
            const float upper = in[i] < hi ? in[i] : hi;
            out[i] = upper > lo ? upper : lo;
        }
    }
    static void PanLaw(float* outL, float* outR, const float* inL, const float* inR, int32_t n, const float* m) {
        // Copied out first, since a store to outL or outR might alias m and force a reload for
        // each sample.
        const float v = m[0], w = m[1], a = m[2], c = m[3];
        for (int32_t i = 0; i < n; ++i) {
            // outL[i] is stored before inL[i] is read for the right side, so outL must not be inL.
            outL[i] = inL[i] * v + w * inR[i];
            outR[i] = inL[i] * a + inR[i] * c;
        }
    }
    static void ReadCubic(const float* T, float* out, const float* phase, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const float x = phase[i] * 8192.0f;
            const int32_t k = static_cast<int32_t>(x);
            const float t = x - static_cast<float>(k);
            out[i] = CatmullRom(T[(k - 1) & 8191], T[k & 8191], T[(k + 1) & 8191], T[(k + 2) & 8191], t);
        }
    }
    static void OscillatorCubic(const float* T, float* out, uint32_t p, uint32_t step, int32_t n) {
        for (int32_t i = 0; i < n; ++i, p += step) {
            // The top 13 bits index the 8192 samples, so T[k] needs no mask, and the low 19 are
            // the fraction. p = 0x40000000 gives k = 2048, a quarter cycle. Overflow of p is the
            // wrap into the next cycle.
            const int32_t k = static_cast<int32_t>(p >> 19);
            const float t = static_cast<float>(p & 524287u) * 0x1p-19f;
            out[i] = CatmullRom(T[(k - 1) & 8191], T[k], T[(k + 1) & 8191], T[(k + 2) & 8191], t);
        }
    }
    static void ResampleCubic(float* out, int32_t n, const float* source, int64_t pos, int64_t step) {
        for (int32_t i = 0; i < n; ++i, pos += step) {
            const int32_t k = static_cast<int32_t>(pos >> 32);
            // The low 32 bits are the fraction: 0x180000000 is 1.5, so k = 1 and t = 0.5. Rounding
            // to float can make t exactly 1, which still yields the next sample.
            const float t = static_cast<float>(static_cast<uint32_t>(pos)) * 0x1p-32f;
            out[i] = CatmullRom(source[k - 1], source[k], source[k + 1], source[k + 2], t);
        }
    }
    static void Normalize(double* out, const double* in, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // Both parts are read before either is written, so out may be in.
            const double x = in[2 * i], y = in[2 * i + 1];
            const double squares = x * x + y * y;
            // The floor avoids dividing by zero: (3, 4) becomes (0.6, 0.8), (0, 0) stays zero, and
            // pairs shorter than 1e-5 come out shorter than 1.
            const double s = 1.0 / __builtin_sqrt(squares > 1e-10 ? squares : 1e-10);
            out[2 * i] = x * s;
            out[2 * i + 1] = y * s;
        }
    }
    static constexpr ReferenceLoops kLoops{&ScaleThenOffset, &WeightedSum,     &Clamp,         &PanLaw,
                                           &ReadCubic,       &OscillatorCubic, &ResampleCubic, &Normalize};
};

}  // namespace veltrane::bench
