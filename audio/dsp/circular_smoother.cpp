#include "audio/dsp/circular_smoother.h"

#include <cmath>
#include <cstring>

#include "kernels/kernels.h"

namespace veltrane::audio {

void CircularSmoother::PadCircular(const float* period, float* out, int32_t n, int32_t total) const {
    // Block copies with the source wrapping at the period's end, so that a padding longer than
    // one repetition (a short period under a long kernel) never reads past the period.
    int32_t source = ((-radius) % n + n) % n;
    for (int32_t j = 0; j < total;) {
        const int32_t chunk = n - source < total - j ? n - source : total - j;
        std::memcpy(out + j, period + source, sizeof(float) * static_cast<size_t>(chunk));
        j += chunk;
        source = 0;
    }
}

void CircularSmoother::FilterDirect(float* out, const float* in, int32_t n) const {
    veltrane::kernels::ScaleThenOffset(out, in, n, taps[0], 0.0f);
    for (int32_t j = 1; j <= 2 * radius; ++j) veltrane::kernels::AddScaled(out, in + j, n, taps[j]);
}

void CircularSmoother::FilterFft(float* out, float* in, int32_t n, int32_t total) {
    if (!fft.workArea) {
        // Never smaller than the transform needs, whatever size the set-up recorded.
        const int32_t floats = fft.workBytes / static_cast<int32_t>(sizeof(float));
        const int32_t needed = fft.setup->WorkLength();
        fft.workArea = std::make_unique<float[]>(static_cast<size_t>(floats > needed ? floats : needed));
    }
    fft.setup->Forward(in, fft.workArea.get());
    veltrane::kernels::MultiplyPacked(in, kernelSpectrum.data(), total);
    fft.setup->Inverse(in, fft.workArea.get());
    if (std::fabs(fft.gain - 1.0f) >= 1e-10f) veltrane::kernels::ScaleInPlace(in, total, fft.gain);
    std::memcpy(out, in + 2 * radius, sizeof(float) * static_cast<size_t>(n));
}

}  // namespace veltrane::audio
