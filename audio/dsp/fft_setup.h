#pragma once
// The plan of one real FFT of 2^order points in the packed layout of kernels/fft.h (element 0
// bin 0, element 1 bin N/2, then real and imaginary pairs), with its own work buffer.

#include <cstdint>
#include <memory>

#include "core/base/inline_array.h"
#include "kernels/fft.h"

namespace veltrane::audio {

/// Prepare and the forms without a work argument belong to the owner's thread. Once prepared,
/// the forms with a caller's work buffer (WorkLength() floats) only read the plan, so any number
/// of threads may run them on one set-up at once.
class FftSetup {
public:
    /// divideInverse: the inverse transform divides by N (every user in the framework sets it).
    explicit FftSetup(bool divideInverse = true) : divideInverse_(divideInverse) {}

    /// Builds the plan for N points (the FFT uses 2^floor(log2 N)); nothing when N equals the
    /// stored size. Below 2 points no plan exists and the transforms leave the data alone.
    /// Throws std::bad_alloc when memory runs out.
    void Prepare(int32_t n);

    int32_t Size() const { return size_; }
    int32_t Order() const { return order_; }
    bool DividesInverse() const { return divideInverse_; }
    /// Floats of work buffer a transform needs; 0 without a plan.
    int32_t WorkLength() const { return plan_ ? plan_->WorkLength() : 0; }
    const kernels::RealFft* Plan() const { return plan_.get(); }

    /// Users multiply inverse results by it when it differs from 1 by 1e-10 or more.
    float outputScale = 1.0f;

    /// The own work buffer, allocated on first use with the size the plan asks for.
    float* WorkBuffer();

    /// Forward: 2^order real samples to the packed spectrum in place, no scaling.
    void Forward(float* data, float* work) const;
    void Forward(float* data) { Forward(data, WorkBuffer()); }
    /// Inverse: the packed spectrum back in place, divided by N when the plan says so.
    void Inverse(float* data, float* work) const;
    void Inverse(float* data) { Inverse(data, WorkBuffer()); }

private:
    bool divideInverse_;
    int32_t size_ = 0;
    int32_t order_ = 0;
    std::unique_ptr<kernels::RealFft> plan_;
    AlignedArray<float> work_;
};

}  // namespace veltrane::audio
