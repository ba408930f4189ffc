/*
 * Smooths one period of samples with a normalised Gaussian kernel. Configure builds the taps,
 * PrepareConvolution sizes the work array and transforms the kernel if needed, and Apply pads the
 * input circularly and runs the direct or the FFT pass. The spectrum is cached by size, so a new
 * kernel has to invalidate it.
 */
#include "audio/dsp/smoother.h"

#include <cmath>

#include "kernels/kernels.h"
#include "kernels/vector_ops.h"

namespace veltrane::audio {

Smoother::Smoother(int32_t width) { Configure(width, 0.0); }

void Smoother::Configure(double width, double blend) {
    if (std::fabs(width - width_) < 1e-10 && std::fabs(blend - blend_) < 1e-10) return;
    width_ = width;
    blend_ = blend;
    radius_ = width > 0 && width <= 16777216.0 ? static_cast<int32_t>(std::ceil(width)) : 0;
    const int32_t R = radius_;
    if (R <= 0) return;
    // The array grows but doesn't shrink, so the valid taps are given by the radius and not by its
    // Count.
    if (kernel_.Count() < 2 * R + 1) kernel_.Resize(2 * R + 1);
    // Both sizes are cleared because a new kernel may need the same FFT length as the old one, and
    // a comparison of lengths alone would then keep the old spectrum.
    preparedFftSize_ = 0;
    passes_.fft.length = 0;
    float* k = kernel_.Items();
    k[R] = 1.0f;
    for (int32_t j = 1; j <= R; ++j) {
        // With width 4, offset 1 gives exp(-0.25) = 0.779 and offset 4 gives exp(-4) = 0.018.
        const double x = j * 2 / width;
        k[R - j] = static_cast<float>(-(x * x));
    }
    kernels::ExpValues(k, k, R);
    if (std::fabs(blend) >= 1e-10)
        kernels::ScaleThenOffset(k, k, R, static_cast<float>(1 - blend), static_cast<float>(blend));
    const double s = kernels::SumAccurate(k, R);
    kernels::FlipValues(k + R + 1, k, R);
    // The left half counts twice because it is mirrored to the right, and the centre tap adds 1.
    // Blending leaves out the centre, since 1 blended towards 1 stays 1.
    kernelTotal_ = 2 * s + 1;
    kernels::ScaleInPlace(k, 2 * R + 1, static_cast<float>(1 / kernelTotal_));
    passes_.radius = R;
    passes_.taps.assign(k, k + 2 * R + 1);
}

int32_t Smoother::PrepareConvolution(int32_t blockLength, bool useFft) {
    const int32_t R = radius_;
    int32_t n = blockLength + 2 * R;
    if (useFft && n >= 3 && n <= (1 << 30)) n = detail::CeilPowerOfTwo(n);
    if (work_.Count() < n) work_.Resize(n);
    if (!useFft) return n;
    if (n == preparedFftSize_) return n;
    spectrum_.Resize(n);
    preparedFftSize_ = n;
    float* spectrum = spectrum_.Items();
    const int32_t taps = 2 * R + 1 < n ? 2 * R + 1 : n;
    kernels::CopyValues(spectrum, kernel_.Items(), R > 0 ? taps : 0);
    kernels::ZeroValues(spectrum + (R > 0 ? taps : 0), n - (R > 0 ? taps : 0));
    fft_.Prepare(n);
    fft_.Forward(spectrum);
    return n;
}

void Smoother::Apply(const float* src, float* dst, int32_t n, bool allowFft) {
    const int32_t R = radius_;
    if (R <= 1 || n <= 0) {
        kernels::CopyValues(dst, src, n);
        return;
    }
    const bool fft = allowFft && R >= 31;
    const int32_t total = PrepareConvolution(n, fft);
    float* work = work_.Items();
    passes_.PadCircular(src, work, n, total);
    if (!fft) {
        passes_.FilterDirect(dst, work, n);
        return;
    }
    // Copies the spectrum and builds a new plan on the first FFT pass after Configure or when the
    // padded length changes; otherwise both are reused.
    if (passes_.fft.length != total) {
        // The passes transform with the plan undivided; the gain carries the division.
        passes_.kernelSpectrum.assign(spectrum_.Items(), spectrum_.Items() + total);
        passes_.fft.length = total;
        passes_.fft.gain = fft_.DividesInverse() ? 1.0f / static_cast<float>(total) : 1.0f;
        if (std::fabs(fft_.outputScale - 1.0f) >= 1e-10f) passes_.fft.gain *= fft_.outputScale;
        passes_.fft.setup = std::make_unique<kernels::RealFft>(fft_.Order());
        passes_.fft.workArea.reset();
        passes_.fft.workBytes = 0;
    }
    passes_.FilterFft(dst, work, n, total);
}

}  // namespace veltrane::audio
