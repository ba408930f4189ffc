/*
 * Supplies the inputs, the tolerances and the scalar model against which the kernel tests judge
 * each build. The builds and the counts are made on first use and then shared by reference for the
 * rest of the process. Comparisons go through two templates, one on raw bits and one on distance
 * in ulps, behind float and double overloads. ReadReference models the table reader: it splits the
 * elements into a part done in fours and a remainder, and evaluates cubic reads through
 * CatmullRom, where the rounding of each step is fixed.
 */
#include "tests/kernels/kernel_test_support.h"

#include <emmintrin.h>

#include <iostream>
#include <random>

#include "core/instruction_set.h"

using namespace veltrane;

namespace veltrane::kernels::test {

const std::vector<TestBuild>& RunnableBuilds() {
    static const std::vector<TestBuild> builds = [] {
        const int level = GetInstructionSetLevel();
        std::vector<TestBuild> runnable{{0, "generic", &GenericKernels(), false}};
        // Levels are cumulative: level 9 adds both AVX builds, level 8 only AVX2, and anything
        // lower leaves the generic build alone, so the list is never empty.
        if (level >= 8) runnable.push_back({1, "AVX2", &Avx2Kernels(), true});
        else std::cout << "[ SKIPPED  ] AVX2 build: this processor is at level " << level << "\n";
        if (level >= 9) runnable.push_back({2, "AVX-512", &Avx512Kernels(), true});
        else std::cout << "[ SKIPPED  ] AVX-512 build: this processor is at level " << level << "\n";
        return runnable;
    }();
    return builds;
}

const std::vector<int32_t>& TestCounts() {
    static const std::vector<int32_t> counts = [] {
        std::vector<int32_t> c;
        // 0 tries the empty call, and the run up to 39 gives every remainder for steps of 4, 8, 16
        // and 32 elements, both with and without a full step before it.
        for (int32_t n = 0; n < 40; ++n) c.push_back(n);
        c.push_back(1000);
        c.push_back(3000);
        return c;
    }();
    return counts;
}

namespace {

template <class T, class Engine>
std::vector<T> Random(size_t n, T lo, T hi, uint32_t seed) {
    // The engine is local, so equal arguments give equal values whatever order the tests run in.
    Engine engine(seed);
    std::uniform_real_distribution<T> d(lo, hi);
    std::vector<T> v(n);
    for (T& x : v) x = d(engine);
    return v;
}

}  // namespace

std::vector<float> RandomFloats(size_t n, float lo, float hi, uint32_t seed) {
    return Random<float, std::mt19937>(n, lo, hi, seed);
}

std::vector<double> RandomDoubles(size_t n, double lo, double hi, uint32_t seed) {
    return Random<double, std::mt19937_64>(n, lo, hi, seed);
}

namespace {

template <class T>
::testing::AssertionResult CompareBits(const std::vector<T>& expected, const std::vector<T>& actual) {
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
    // Bytes are compared because == would reject a NaN that matches and accept -0 for +0.
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::memcmp(&expected[i], &actual[i], sizeof(T)) != 0)
            return ::testing::AssertionFailure()
                   << "element " << i << ": expected " << expected[i] << ", got " << actual[i];
    return ::testing::AssertionSuccess();
}

template <class T>
::testing::AssertionResult CompareUlps(const std::vector<T>& expected, const std::vector<T>& actual,
                                       const std::vector<T>* magnitude, int ulps) {
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
    for (size_t i = 0; i < expected.size(); ++i) {
        const T scale = std::fabs(magnitude ? (*magnitude)[i] : expected[i]);
        // The gap to the next larger value: for a scale of 1.0f it is 2^-23, so 2 ulps allow about
        // 2.4e-7. A scale of 0 leaves only the smallest denormal as the unit.
        const T ulp = std::nextafter(scale, std::numeric_limits<T>::infinity()) - scale;
        const T difference = std::fabs(expected[i] - actual[i]);
        // Written as a negated <= so that a NaN difference counts as a failure. The equality test
        // then lets matching infinities pass, since their difference is NaN.
        if (!(difference <= ulps * ulp) && !(expected[i] == actual[i]))
            return ::testing::AssertionFailure() << "element " << i << ": expected " << expected[i] << ", got "
                                                 << actual[i] << " (more than " << ulps << " ulp)";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult SameBits(const std::vector<float>& e, const std::vector<float>& a) { return CompareBits(e, a); }
::testing::AssertionResult SameBits(const std::vector<double>& e, const std::vector<double>& a) {
    return CompareBits(e, a);
}
::testing::AssertionResult WithinUlps(const std::vector<float>& e, const std::vector<float>& a, int ulps) {
    return CompareUlps<float>(e, a, nullptr, ulps);
}
::testing::AssertionResult WithinUlps(const std::vector<double>& e, const std::vector<double>& a, int ulps) {
    return CompareUlps<double>(e, a, nullptr, ulps);
}
::testing::AssertionResult WithinUlpsOf(const std::vector<float>& e, const std::vector<float>& a,
                                        const std::vector<float>& magnitude, int ulps) {
    return CompareUlps<float>(e, a, &magnitude, ulps);
}
::testing::AssertionResult WithinUlpsOf(const std::vector<double>& e, const std::vector<double>& a,
                                        const std::vector<double>& magnitude, int ulps) {
    return CompareUlps<double>(e, a, &magnitude, ulps);
}

// With samples 0, 0, 1, 0 and t = 0.5 the coefficients are c3 = -1.5, c2 = 2 and c1 = 0.5, giving
// -0.1875 + 0.5 + 0.25 + 0 = 0.5625 and a magnitude of 0.9375. At t = 1 the same sum is 1, which
// is y1.
float CatmullRom(bool fused, float ym1, float y0, float y1, float y2, float t, float* magnitude) {
    volatile float c3 = ((y0 - y1) * 3.0f - ym1 + y2) * 0.5f;
    volatile float c2 = (y1 + y1 + ym1) - (y0 * 5.0f + y2) * 0.5f;
    volatile float c1 = (y1 - ym1) * 0.5f;
    const volatile float tt = t * t;
    if (magnitude) *magnitude = std::fabs(tt * c3 * t) + std::fabs(c2 * tt) + std::fabs(c1 * t) + std::fabs(y0);
    if (fused) {
        // Both products are rounded before the two fused steps, and y0 is added last with a
        // rounding of its own. Regrouping the terms would change the low bits.
        const volatile float c3tt = tt * c3, c2tt = c2 * tt;
        return std::fma(c1, t, std::fma(c3tt, t, c2tt)) + y0;
    }
    // Each volatile store rounds to float and keeps the compiler from contracting a product with
    // the following addition.
    const volatile float a = tt * c3;
    const volatile float b = a * t;
    const volatile float c = c2 * tt;
    const volatile float d = b + c;
    const volatile float e = c1 * t;
    const volatile float f = d + e;
    return f + y0;
}

std::vector<float> RandomTableSamples(uint32_t seed) { return RandomFloats(8192, -1.0f, 1.0f, seed); }

std::vector<float> ReadReference(const Wavetable& T, const std::vector<float>& phase, bool cubic, bool fused) {
    // Clearing the low two bits rounds down to a multiple of 4: of 7 elements, 4 take the first
    // branch and 3 the second.
    const int32_t count = static_cast<int32_t>(phase.size()), vectorCount = count & ~3;
    std::vector<float> out(phase.size());
    for (int32_t i = 0; i < count; ++i) {
        float t;
        int32_t k, km1, k1, k2;
        if (i < vectorCount) {
            const volatile float x = phase[i] * 8192.0f;
            // Truncation goes toward zero, so x = -1.25 gives whole = -1 and t = -0.25, with k
            // wrapping to 8191.
            const int32_t whole = _mm_cvtt_ss2si(_mm_set_ss(x));
            t = x - static_cast<float>(whole);
            const uint32_t u = static_cast<uint32_t>(whole);  // wraps like the vector lanes
            k = static_cast<int32_t>(u & 8191), km1 = static_cast<int32_t>((u - 1) & 8191);
            k1 = static_cast<int32_t>((u + 1) & 8191), k2 = static_cast<int32_t>((u + 2) & 8191);
        } else {
            const double x = static_cast<double>(phase[i]) * 8192.0;
            // The 64-bit conversion reaches further than the 32-bit one above. Phase 262144 gives
            // x = 2^31, which is exact here with t = 0, whereas the 32-bit form returns -2^31 and
            // leaves t = 2^32.
            const int64_t whole = _mm_cvttsd_si64(_mm_set_sd(x));
            t = static_cast<float>(x - static_cast<double>(whole));
            // Only k wraps; its neighbours may be -1, 8192 or 8193, which are the guard samples.
            // The first branch wraps the neighbours too, so the two agree at the table's ends only
            // while the guards are periodic.
            k = static_cast<int32_t>(whole & 8191), km1 = k - 1, k1 = k + 1, k2 = k + 2;
        }
        const bool f = fused && i >= vectorCount;
        out[i] = cubic ? CatmullRom(f, T[km1], T[k], T[k1], T[k2], t) : MulAdd(f, T[k1] - T[k], t, T[k]);
    }
    return out;
}

}  // namespace veltrane::kernels::test
