#pragma once
// Single-precision natural logarithm and exponential for the spectrogram's per-column loops:
// the Cephes polynomials, branch-free so that the compiler vectorises the loops that call them
// (the C library's calls stop it). Within about 2 units in the last place of the C library.

#include <cstdint>
#include <cstring>

namespace veltrane::editors::approx {

/// ln x for finite x > 0 down to the smallest normal float; other inputs give some finite value.
inline float Ln(float x) {
    int32_t bits;
    std::memcpy(&bits, &x, 4);
    int32_t e = ((bits >> 23) & 0xFF) - 126;  // x = m 2^e, m in [0.5, 1)
    bits = (bits & 0x007FFFFF) | 0x3F000000;
    float m;
    std::memcpy(&m, &bits, 4);
    const bool low = m < 0.707106781186547524f;
    e -= low ? 1 : 0;
    m = low ? m + m - 1.0f : m - 1.0f;
    const float z = m * m;
    float y = 7.0376836292e-2f;
    y = y * m - 1.1514610310e-1f;
    y = y * m + 1.1676998740e-1f;
    y = y * m - 1.2420140846e-1f;
    y = y * m + 1.4249322787e-1f;
    y = y * m - 1.6668057665e-1f;
    y = y * m + 2.0000714765e-1f;
    y = y * m - 2.4999993993e-1f;
    y = y * m + 3.3333331174e-1f;
    y = y * m * z;
    const float fe = static_cast<float>(e);
    y += -2.12194440e-4f * fe;
    y += -0.5f * z;
    return m + y + 0.693359375f * fe;
}

/// e^x; x is held within -87.3 .. 88.7 first (not a number gives some finite value).
inline float Exp(float x) {
    x = x < -87.3f ? -87.3f : x;
    x = x > 88.7f ? 88.7f : x;
    const float scaled = x * 1.44269504088896341f;
    const int32_t n = static_cast<int32_t>(scaled + (scaled < 0.0f ? -0.5f : 0.5f));
    const float fn = static_cast<float>(n);
    float r = x - fn * 0.693359375f;
    r = r + fn * 2.12194440e-4f;
    float y = 1.9875691500e-4f;
    y = y * r + 1.3981999507e-3f;
    y = y * r + 8.3334519073e-3f;
    y = y * r + 4.1665795894e-2f;
    y = y * r + 1.6666665459e-1f;
    y = y * r + 5.0000001201e-1f;
    y = y * r * r + r + 1.0f;
    // 2^n in two halves, so that n = 128 (x near 88.7) does not overflow the exponent field.
    const int32_t half = n >> 1;
    int32_t a = (half + 127) << 23, b = (n - half + 127) << 23;
    float fa, fb;
    std::memcpy(&fa, &a, 4);
    std::memcpy(&fb, &b, 4);
    return y * fa * fb;
}

}  // namespace veltrane::editors::approx
