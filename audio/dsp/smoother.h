#pragma once
// The Gaussian smoothing kernel of the signal generator's wavetable and the preparation of its
// convolution (direct, or through the FFT for long kernels).

#include <cstdint>

#include "audio/dsp/circular_smoother.h"
#include "audio/dsp/fft_setup.h"
#include "core/base/inline_array.h"

namespace veltrane::audio {

/// One thread at a time (the signal generator serialises its renders).
class Smoother {
public:
    /// All fields zero, then Configure(width, 0).
    explicit Smoother(int32_t width = 0);

    /// Builds the kernel of radius R = ceil(width): exp(-(2j / width)^2) at offset j, the left
    /// half blended towards 1 by blend, normalised to sum 1. Nothing when both values are within
    /// 1e-10 of the stored ones. A width that is not a positive finite number up to 2^24 gives
    /// R = 0 (no smoothing).
    void Configure(double width, double blend);

    /// Makes the work array hold the block with R samples of wrap-around context on each side
    /// (n = blockLength + 2R, rounded up to a power of two with useFft) and returns n. With
    /// useFft the kernel's packed spectrum is rebuilt when n differs from the prepared size.
    int32_t PrepareConvolution(int32_t blockLength, bool useFft);

    /// Smooths n samples of one period read as circular (dst may be src): a copy for R <= 1,
    /// the direct pass for short kernels, the FFT pass (allowFft) from R = 31 on.
    void Apply(const float* src, float* dst, int32_t n, bool allowFft);

    int32_t Radius() const { return radius_; }
    double Width() const { return width_; }
    double Blend() const { return blend_; }
    double KernelTotal() const { return kernelTotal_; }
    /// 2R + 1 taps, the centre at index R.
    const float* Kernel() const { return kernel_.Items(); }
    int32_t PreparedFftSize() const { return preparedFftSize_; }
    float* Work() { return work_.Items(); }
    const float* KernelSpectrum() const { return spectrum_.Items(); }
    FftSetup& Fft() { return fft_; }

private:
    int32_t radius_ = 0;
    double width_ = 0.0;
    double blend_ = 0.0;
    AlignedArray<float> kernel_;
    AlignedArray<float> work_;
    int32_t preparedFftSize_ = 0;
    FftSetup fft_{true};
    AlignedArray<float> spectrum_;
    double kernelTotal_ = 0.0;
    CircularSmoother passes_;  // the padding and the two filter passes, fed from the fields above
};

}  // namespace veltrane::audio
