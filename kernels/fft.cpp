#include "kernels/fft.h"

#include <cmath>
#include <cstring>

#include "core/base/exception.h"
#include "core/base/format.h"

// The real transform of length N runs as a complex transform of N/2 points over the even
// samples as real and the odd samples as imaginary parts, then one split pass separates the two
// halves' spectra. The complex transform is a self-sorting (Stockham) radix-4 one on separate
// real and imaginary arrays, so that its inner loops run over contiguous data.

namespace veltrane::kernels {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Four floats processed together; the compilers turn these into SSE operations at any
// optimisation level.
typedef float V4 __attribute__((vector_size(16)));

V4 Load(const float* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void Store(float* p, V4 v) { std::memcpy(p, &v, sizeof v); }
V4 Splat(float x) { return V4{x, x, x, x}; }
V4 Reverse(V4 v) { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }

// Eight interleaved floats (re, im pairs) into four real and four imaginary parts, and back.
void Split(const float* pairs, V4& re, V4& im) {
    const V4 a = Load(pairs), b = Load(pairs + 4);
    re = __builtin_shufflevector(a, b, 0, 2, 4, 6);
    im = __builtin_shufflevector(a, b, 1, 3, 5, 7);
}
void Join(float* pairs, V4 re, V4 im) {
    Store(pairs, __builtin_shufflevector(re, im, 0, 4, 1, 5));
    Store(pairs + 4, __builtin_shufflevector(re, im, 2, 6, 3, 7));
}

// Rows r[0..3] become columns: out[lane] = {r[0][lane], r[1][lane], r[2][lane], r[3][lane]}.
void Transpose(const V4 (&r)[4], V4 (&out)[4]) {
    const V4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
    const V4 t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    const V4 t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
    const V4 t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    out[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    out[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    out[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// The radix-4 butterfly on four lanes: inputs a..d, factors w1..w3, outputs y0..y3 (in place).
struct Quad {
    V4 r0, i0, r1, i1, r2, i2, r3, i3;
};
__attribute__((always_inline)) inline void Butterfly(Quad& q, V4 w1r, V4 w1i, V4 w2r, V4 w2i, V4 w3r, V4 w3i) {
    const V4 apcR = q.r0 + q.r2, apcI = q.i0 + q.i2;
    const V4 amcR = q.r0 - q.r2, amcI = q.i0 - q.i2;
    const V4 bpdR = q.r1 + q.r3, bpdI = q.i1 + q.i3;
    const V4 jbmdR = q.i3 - q.i1, jbmdI = q.r1 - q.r3;  // j (b - d), j the imaginary unit
    q.r0 = apcR + bpdR;
    q.i0 = apcI + bpdI;
    const V4 t1R = amcR - jbmdR, t1I = amcI - jbmdI;
    q.r1 = t1R * w1r - t1I * w1i;
    q.i1 = t1R * w1i + t1I * w1r;
    const V4 t2R = apcR - bpdR, t2I = apcI - bpdI;
    q.r2 = t2R * w2r - t2I * w2i;
    q.i2 = t2R * w2i + t2I * w2r;
    const V4 t3R = amcR + jbmdR, t3I = amcI + jbmdI;
    q.r3 = t3R * w3r - t3I * w3i;
    q.i3 = t3R * w3i + t3I * w3r;
}

__attribute__((always_inline)) inline Quad LoadQuad(const float* xr, const float* xi, int32_t at, int32_t apart) {
    return {Load(xr + at),
            Load(xi + at),
            Load(xr + at + apart),
            Load(xi + at + apart),
            Load(xr + at + 2 * apart),
            Load(xi + at + 2 * apart),
            Load(xr + at + 3 * apart),
            Load(xi + at + 3 * apart)};
}

// One radix-4 pass: 4 × quarter points of `stride` interleaved sub-transforms from (xr, xi)
// into (yr, yi); the factors of position p are w[p], w[quarter + p] and w[2 quarter + p].
void Radix4(int32_t quarter, int32_t stride, const float* xr, const float* xi, float* yr, float* yi, const float* wr,
            const float* wi) {
    const int32_t s = stride;
    const int32_t m = quarter;
    if (s >= 4) {
        // Lanes run along the interleaved sub-transforms, which lie side by side.
        for (int32_t p = 0; p < m; ++p) {
            const V4 w1r = Splat(wr[p]), w1i = Splat(wi[p]);
            const V4 w2r = Splat(wr[m + p]), w2i = Splat(wi[m + p]);
            const V4 w3r = Splat(wr[2 * m + p]), w3i = Splat(wi[2 * m + p]);
            float* outR = yr + 4 * s * p;
            float* outI = yi + 4 * s * p;
            for (int32_t q = 0; q < s; q += 4) {
                Quad y = LoadQuad(xr, xi, q + s * p, s * m);
                Butterfly(y, w1r, w1i, w2r, w2i, w3r, w3i);
                Store(outR + q, y.r0);
                Store(outI + q, y.i0);
                Store(outR + q + s, y.r1);
                Store(outI + q + s, y.i1);
                Store(outR + q + 2 * s, y.r2);
                Store(outI + q + 2 * s, y.i2);
                Store(outR + q + 3 * s, y.r3);
                Store(outI + q + 3 * s, y.i3);
            }
        }
        return;
    }
    // The first pass (one sub-transform): lanes run along the positions p, and output k of
    // position p goes to 4p + k, a 4 × 4 transpose.
    int32_t p = 0;
    for (; p + 4 <= m; p += 4) {
        Quad y = LoadQuad(xr, xi, p, m);
        Butterfly(y, Load(wr + p), Load(wi + p), Load(wr + m + p), Load(wi + m + p), Load(wr + 2 * m + p),
                  Load(wi + 2 * m + p));
        V4 rows[4], columns[4];
        Transpose({y.r0, y.r1, y.r2, y.r3}, rows);
        Transpose({y.i0, y.i1, y.i2, y.i3}, columns);
        for (int lane = 0; lane < 4; ++lane) {
            Store(yr + 4 * (p + lane), rows[lane]);
            Store(yi + 4 * (p + lane), columns[lane]);
        }
    }
    for (; p < m; ++p) {
        Quad y = {Splat(xr[p]),         Splat(xi[p]),         Splat(xr[p + m]),     Splat(xi[p + m]),
                  Splat(xr[p + 2 * m]), Splat(xi[p + 2 * m]), Splat(xr[p + 3 * m]), Splat(xi[p + 3 * m])};
        Butterfly(y, Splat(wr[p]), Splat(wi[p]), Splat(wr[m + p]), Splat(wi[m + p]), Splat(wr[2 * m + p]),
                  Splat(wi[2 * m + p]));
        const V4 outR[4] = {y.r0, y.r1, y.r2, y.r3}, outI[4] = {y.i0, y.i1, y.i2, y.i3};
        for (int k = 0; k < 4; ++k) {
            yr[4 * p + k] = outR[k][0];
            yi[4 * p + k] = outI[k][0];
        }
    }
}

// The last pass when the length is not a power of four: pairs without factors.
void Radix2(int32_t stride, const float* xr, const float* xi, float* yr, float* yi) {
    int32_t q = 0;
    for (; q + 4 <= stride; q += 4) {
        const V4 ar = Load(xr + q), ai = Load(xi + q), br = Load(xr + q + stride), bi = Load(xi + q + stride);
        Store(yr + q, ar + br);
        Store(yi + q, ai + bi);
        Store(yr + q + stride, ar - br);
        Store(yi + q + stride, ai - bi);
    }
    for (; q < stride; ++q) {
        const float ar = xr[q], ai = xi[q], br = xr[q + stride], bi = xi[q + stride];
        yr[q] = ar + br;
        yi[q] = ai + bi;
        yr[q + stride] = ar - br;
        yi[q + stride] = ai - bi;
    }
}

}  // namespace

RealFft::RealFft(int32_t order) : order_(order) {
    if (order < 1 || order > kMaxOrder)
        throw YException(YFormat("FFT order {0} is not supported.").AddInt(order).text, YException::kInvalidArgument);
    length_ = 1 << order;
    half_ = length_ / 2;
    int32_t span = half_;
    int32_t stride = 1;
    while (span >= 4) {
        const int32_t quarter = span / 4;
        passes_.push_back({4, span, stride, static_cast<int32_t>(twiddleRe_.size())});
        for (int32_t k = 1; k <= 3; ++k) {
            for (int32_t p = 0; p < quarter; ++p) {
                const double angle = -kTwoPi * k * p / span;
                twiddleRe_.push_back(static_cast<float>(std::cos(angle)));
                twiddleIm_.push_back(static_cast<float>(std::sin(angle)));
            }
        }
        span /= 4;
        stride *= 4;
    }
    if (span == 2) passes_.push_back({2, 2, stride, 0});
    splitRe_.resize(static_cast<size_t>(half_));
    splitIm_.resize(static_cast<size_t>(half_));
    for (int32_t k = 0; k < half_; ++k) {
        const double angle = -kTwoPi * k / length_;
        splitRe_[k] = static_cast<float>(std::cos(angle));
        splitIm_[k] = static_cast<float>(std::sin(angle));
    }
}

void RealFft::Complex(float* re, float* im, float* workRe, float* workIm) const {
    float* xr = re;
    float* xi = im;
    float* yr = workRe;
    float* yi = workIm;
    for (const Pass& pass : passes_) {
        if (pass.radix == 4)
            Radix4(pass.span / 4, pass.stride, xr, xi, yr, yi, twiddleRe_.data() + pass.twiddle,
                   twiddleIm_.data() + pass.twiddle);
        else Radix2(pass.stride, xr, xi, yr, yi);
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    if (xr != re) {
        std::memcpy(re, xr, sizeof(float) * static_cast<size_t>(half_));
        std::memcpy(im, xi, sizeof(float) * static_cast<size_t>(half_));
    }
}

void RealFft::Forward(float* data, float* work) const {
    const int32_t m = half_;
    float* zr = work;
    float* zi = work + m;
    int32_t k = 0;
    for (; k + 4 <= m; k += 4) {
        V4 re, im;
        Split(data + 2 * k, re, im);
        Store(zr + k, re);
        Store(zi + k, im);
    }
    for (; k < m; ++k) {
        zr[k] = data[2 * k];
        zi[k] = data[2 * k + 1];
    }
    Complex(zr, zi, work + 2 * m, work + 3 * m);
    data[0] = zr[0] + zi[0];
    data[1] = zr[0] - zi[0];
    // Bin k from z[k] and the conjugate of z[m - k]: the even samples' spectrum e and the odd
    // samples' d, turned by w^k.
    const V4 half = Splat(0.5f);
    for (k = 1; k + 4 <= m - 3; k += 4) {
        const int32_t c = m - k - 3;
        const V4 kr = Load(zr + k), ki = Load(zi + k), cr = Reverse(Load(zr + c)), ci = Reverse(Load(zi + c));
        const V4 eR = half * (kr + cr), eI = half * (ki - ci);
        const V4 dR = half * (kr - cr), dI = half * (ki + ci);
        const V4 wr = Load(splitRe_.data() + k), wi = Load(splitIm_.data() + k);
        const V4 tR = wr * dR - wi * dI, tI = wr * dI + wi * dR;
        Join(data + 2 * k, eR + tI, eI - tR);
    }
    for (; k < m; ++k) {
        const int32_t c = m - k;
        const float eR = 0.5f * (zr[k] + zr[c]), eI = 0.5f * (zi[k] - zi[c]);
        const float dR = 0.5f * (zr[k] - zr[c]), dI = 0.5f * (zi[k] + zi[c]);
        const float tR = splitRe_[k] * dR - splitIm_[k] * dI;
        const float tI = splitRe_[k] * dI + splitIm_[k] * dR;
        data[2 * k] = eR + tI;
        data[2 * k + 1] = eI - tR;
    }
}

void RealFft::Inverse(float* data, float* work) const {
    const int32_t m = half_;
    float* zr = work;
    float* zi = work + m;
    zr[0] = data[0] + data[1];
    zi[0] = data[0] - data[1];
    int32_t k = 1;
    for (; k + 4 <= m - 3; k += 4) {
        const int32_t c = m - k - 3;
        V4 xR, xI, cR, cI;
        Split(data + 2 * k, xR, xI);
        Split(data + 2 * c, cR, cI);
        cR = Reverse(cR);
        cI = -Reverse(cI);  // conj(X[m - k])
        const V4 eR = xR + cR, eI = xI + cI;
        const V4 dR = xR - cR, dI = xI - cI;
        const V4 wr = Load(splitRe_.data() + k), wi = Load(splitIm_.data() + k);
        const V4 oR = dR * wr + dI * wi, oI = dI * wr - dR * wi;  // d × conj(w^k)
        Store(zr + k, eR - oI);
        Store(zi + k, eI + oR);
    }
    for (; k < m; ++k) {
        const int32_t c = m - k;
        const float xR = data[2 * k], xI = data[2 * k + 1];
        const float cR = data[2 * c], cI = -data[2 * c + 1];
        const float eR = xR + cR, eI = xI + cI;
        const float dR = xR - cR, dI = xI - cI;
        const float oR = dR * splitRe_[k] + dI * splitIm_[k];
        const float oI = dI * splitRe_[k] - dR * splitIm_[k];
        zr[k] = eR - oI;
        zi[k] = eI + oR;
    }
    // The inverse transform is the forward one with real and imaginary parts exchanged.
    Complex(zi, zr, work + 3 * m, work + 2 * m);
    for (k = 0; k + 4 <= m; k += 4) Join(data + 2 * k, Load(zr + k), Load(zi + k));
    for (; k < m; ++k) {
        data[2 * k] = zr[k];
        data[2 * k + 1] = zi[k];
    }
}

void RealFft::InverseDivided(float* data, float* work) const {
    Inverse(data, work);
    ScaleInPlace(data, length_, 1.0f / static_cast<float>(length_));
}

void MultiplyPacked(float* data, const float* spectrum, int32_t length) {
    if (length < 2) return;
    data[0] *= spectrum[0];
    data[1] *= spectrum[1];
    for (int32_t k = 2; k + 1 < length; k += 2) {
        const float aR = data[k], aI = data[k + 1];
        data[k] = aR * spectrum[k] - aI * spectrum[k + 1];
        data[k + 1] = aR * spectrum[k + 1] + aI * spectrum[k];
    }
}

void ScaleInPlace(float* data, int32_t count, float gain) {
    int32_t i = 0;
    for (const V4 g = Splat(gain); i + 4 <= count; i += 4) Store(data + i, Load(data + i) * g);
    for (; i < count; ++i) data[i] *= gain;
}

}  // namespace veltrane::kernels
