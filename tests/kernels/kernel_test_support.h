#pragma once
// The harness the kernel tests share: every build this processor runs, the counts and offsets
// every kernel is tried with, guarded arrays and bit-level comparisons.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernels/kernels.h"

using namespace veltrane;

namespace veltrane::kernels::test {

struct TestBuild {
    int index;  // 0 generic, 1 AVX2, 2 AVX-512
    const char* name;
    const KernelBuild* table;
    bool fused;  // the build's fused steps use fused multiply-adds
};

/// The builds this processor can run; the others are named once on standard output as skipped.
const std::vector<TestBuild>& RunnableBuilds();

/// 0..39, 1000 and 3000 elements.
const std::vector<int32_t>& TestCounts();

/// f(build, count, offset) for every runnable build, count and start offset 0..3.
template <class F>
void ForEachCase(F&& f) {
    for (const TestBuild& build : RunnableBuilds())
        for (int32_t count : TestCounts())
            for (int offset = 0; offset < 4; ++offset) {
                SCOPED_TRACE(std::string(build.name) + " count " + std::to_string(count) + " offset " +
                             std::to_string(offset));
                f(build, count, offset);
            }
}

/// Deterministic values in [lo, hi).
std::vector<float> RandomFloats(size_t n, float lo, float hi, uint32_t seed);
std::vector<double> RandomDoubles(size_t n, double lo, double hi, uint32_t seed);

/// `count` elements at `offset` inside storage whose other elements hold a marker, so a kernel
/// that writes outside its array is seen.
template <class T>
class Guarded {
public:
    static constexpr int kGuard = 20;
    Guarded(int32_t count, int offset) : count_(count > 0 ? count : 0), offset_(offset) {
        storage_.resize(static_cast<size_t>(offset_ + count_ + kGuard));
        for (T& v : storage_) v = Marker();
    }
    Guarded(const std::vector<T>& values, int offset) : Guarded(static_cast<int32_t>(values.size()), offset) {
        std::copy(values.begin(), values.end(), storage_.begin() + offset_);
    }
    T* data() { return storage_.data() + offset_; }
    const T* data() const { return storage_.data() + offset_; }
    std::vector<T> Values() const { return {storage_.begin() + offset_, storage_.begin() + offset_ + count_}; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < storage_.size(); ++i) {
            const bool inside = i >= static_cast<size_t>(offset_) && i < static_cast<size_t>(offset_ + count_);
            if (!inside && std::memcmp(&storage_[i], &kMarker, sizeof(T)) != 0) return false;
        }
        return true;
    }

private:
    static inline const T kMarker = [] {
        T v;
        std::memset(&v, 0xA5, sizeof v);
        return v;
    }();
    static T Marker() { return kMarker; }
    int32_t count_;
    int offset_;
    std::vector<T> storage_;
};

/// Bit for bit (so -0, NaN payloads and infinities count).
::testing::AssertionResult SameBits(const std::vector<float>& expected, const std::vector<float>& actual);
::testing::AssertionResult SameBits(const std::vector<double>& expected, const std::vector<double>& actual);

/// Within `ulps` units in the last place of the expected value.
::testing::AssertionResult WithinUlps(const std::vector<float>& expected, const std::vector<float>& actual, int ulps);
::testing::AssertionResult WithinUlps(const std::vector<double>& expected, const std::vector<double>& actual, int ulps);

/// |expected - actual| within `ulps` units in the last place of magnitude[i] (the summed
/// magnitudes of the terms: where builds fuse differently, a product's rounding is what differs).
::testing::AssertionResult WithinUlpsOf(const std::vector<float>& expected, const std::vector<float>& actual,
                                        const std::vector<float>& magnitude, int ulps);
::testing::AssertionResult WithinUlpsOf(const std::vector<double>& expected, const std::vector<double>& actual,
                                        const std::vector<double>& magnitude, int ulps);

/// a * b + c with one rounding when fused, else two.
inline float MulAdd(bool fused, float a, float b, float c) {
    if (fused) return std::fma(a, b, c);
    const volatile float product = a * b;
    return product + c;
}
inline double MulAdd(bool fused, double a, double b, double c) {
    if (fused) return std::fma(a, b, c);
    const volatile double product = a * b;
    return product + c;
}

/// Catmull-Rom as the kernels evaluate it; `magnitude` (optional) gets the summed magnitudes of
/// its terms.
float CatmullRom(bool fused, float ym1, float y0, float y1, float y2, float t, float* magnitude = nullptr);

/// A wavetable of 8192 samples with its three guard samples, in storage of exactly that size
/// (so the sanitizer sees any read outside it). Periodic guards unless given.
class Wavetable {
public:
    explicit Wavetable(const std::vector<float>& samples) : storage_(8195) {
        std::copy(samples.begin(), samples.end(), storage_.begin() + 1);
        SetGuards(samples[8191], samples[0], samples[1]);
    }
    Wavetable(const Wavetable&) = delete;
    Wavetable& operator=(const Wavetable&) = delete;
    void SetGuards(float before, float after, float after2) {
        storage_[0] = before;
        storage_[8193] = after;
        storage_[8194] = after2;
    }
    float operator[](int32_t i) const { return storage_[static_cast<size_t>(i + 1)]; }
    const float* const* Holder() const { return &table_; }

private:
    std::vector<float> storage_;
    const float* table_ = storage_.data() + 1;
};

/// 8192 values in [-1, 1), periodic guards.
std::vector<float> RandomTableSamples(uint32_t seed);

/// The reader as each build splits it: vector steps over count rounded down to 4 (float, wrapped,
/// separate multiply and add), then one at a time in double with the guards (fused in AVX). The
/// index conversions truncate as the processor does (NaN and out-of-range give the lowest
/// integer), then wrap with AND 8191, so any position reads inside the table.
std::vector<float> ReadReference(const Wavetable& T, const std::vector<float>& phase, bool cubic, bool fused);

}  // namespace veltrane::kernels::test
