#include "kernels/fft.h"

#include <cmath>
#include <cstring>

#include "core/exception.h"
#include "core/text/format.h"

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
V4 Reverse(V4 v) { return V4{v[3], v[2], v[1], v[0]}; }

// Eight interleaved floats (re, im pairs) into four real and four imaginary parts, and back.
void Split(const float* pairs, V4& re, V4& im) {
    const V4 a = Load(pairs), b = Load(pairs + 4);
    re = V4{a[0], a[2], b[0], b[2]};
    im = V4{a[1], a[3], b[1], b[3]};
}
void Join(float* pairs, V4 re, V4 im) {
    Store(pairs, V4{re[0], im[0], re[1], im[1]});
    Store(pairs + 4, V4{re[2], im[2], re[3], im[3]});
}

// The radix-4 butterfly on four lanes: inputs a..d, factors w1..w3, outputs y0..y3.
struct Butterfly {
    V4 r[4], i[4];
};
inline Butterfly Radix4Butterfly(const V4 (&xr)[4], const V4 (&xi)[4], V4 w1r, V4 w1i, V4 w2r, V4 w2i, V4 w3r,
                                 V4 w3i) {
    const V4 apcR = xr[0] + xr[2], apcI = xi[0] + xi[2];
    const V4 amcR = xr[0] - xr[2], amcI = xi[0] - xi[2];
    const V4 bpdR = xr[1] + xr[3], bpdI = xi[1] + xi[3];
    const V4 jbmdR = xi[3] - xi[1], jbmdI = xr[1] - xr[3];  // j (b - d), j the imaginary unit
    Butterfly out;
    out.r[0] = apcR + bpdR;
    out.i[0] = apcI + bpdI;
    const V4 t1R = amcR - jbmdR, t1I = amcI - jbmdI;
    out.r[1] = t1R * w1r - t1I * w1i;
    out.i[1] = t1R * w1i + t1I * w1r;
    const V4 t2R = apcR - bpdR, t2I = apcI - bpdI;
    out.r[2] = t2R * w2r - t2I * w2i;
    out.i[2] = t2R * w2i + t2I * w2r;
    const V4 t3R = amcR + jbmdR, t3I = amcI + jbmdI;
    out.r[3] = t3R * w3r - t3I * w3i;
    out.i[3] = t3R * w3i + t3I * w3r;
    return out;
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
            for (int32_t q = 0; q < s; q += 4) {
                V4 ar[4], ai[4];
                for (int k = 0; k < 4; ++k) {
                    ar[k] = Load(xr + q + s * (p + k * m));
                    ai[k] = Load(xi + q + s * (p + k * m));
                }
                const Butterfly y = Radix4Butterfly(ar, ai, w1r, w1i, w2r, w2i, w3r, w3i);
                for (int k = 0; k < 4; ++k) {
                    Store(yr + q + s * (4 * p + k), y.r[k]);
                    Store(yi + q + s * (4 * p + k), y.i[k]);
                }
            }
        }
        return;
    }
    // The first pass (one sub-transform): lanes run along the positions p.
    int32_t p = 0;
    for (; p + 4 <= m; p += 4) {
        V4 ar[4], ai[4];
        for (int k = 0; k < 4; ++k) {
            ar[k] = Load(xr + p + k * m);
            ai[k] = Load(xi + p + k * m);
        }
        const Butterfly y = Radix4Butterfly(ar, ai, Load(wr + p), Load(wi + p), Load(wr + m + p), Load(wi + m + p),
                                            Load(wr + 2 * m + p), Load(wi + 2 * m + p));
        // Output k of position p goes to 4p + k: a 4 × 4 transpose.
        for (int lane = 0; lane < 4; ++lane) {
            Store(yr + 4 * (p + lane), V4{y.r[0][lane], y.r[1][lane], y.r[2][lane], y.r[3][lane]});
            Store(yi + 4 * (p + lane), V4{y.i[0][lane], y.i[1][lane], y.i[2][lane], y.i[3][lane]});
        }
    }
    for (; p < m; ++p) {
        V4 ar[4], ai[4];
        for (int k = 0; k < 4; ++k) {
            ar[k] = Splat(xr[p + k * m]);
            ai[k] = Splat(xi[p + k * m]);
        }
        const Butterfly y = Radix4Butterfly(ar, ai, Splat(wr[p]), Splat(wi[p]), Splat(wr[m + p]), Splat(wi[m + p]),
                                            Splat(wr[2 * m + p]), Splat(wi[2 * m + p]));
        for (int k = 0; k < 4; ++k) {
            yr[4 * p + k] = y.r[k][0];
            yi[4 * p + k] = y.i[k][0];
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
        else
            Radix2(pass.stride, xr, xi, yr, yi);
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
