#pragma once
// The passes of the signal generator's smoothing of one waveform period with a symmetric kernel
// of 2R + 1 taps, the period read as circular: padding the period into a work buffer, the direct
// pass (short kernels) and the FFT pass (long kernels). The owner sets the fields up (taps,
// buffers, FFT length, gain and kernel spectrum) and picks the pass. One thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "kernels/fft.h"

namespace veltrane::audio {

class CircularSmoother {
public:
    struct FftRecord {
        int32_t length = 0;  // the FFT length; a power of two
        float gain = 1;      // applied after the inverse transform
        int32_t workBytes = 0;
        std::unique_ptr<float[]> workArea;  // allocated by the first FFT pass from workBytes
        std::unique_ptr<veltrane::kernels::RealFft> setup;
    };

    /// work[j] = period[(j - R) mod n] for j < total: the period's end, the period, then its
    /// start repeated as often as total asks. n must be at least 1.
    void PadCircular(const float* period, float* work, int32_t n, int32_t total) const;
    /// out[k] = Σ taps[j] × work[k + j] for k < n; work holds n + 2R samples, out is another
    /// array.
    void FilterDirect(float* out, const float* work, int32_t n) const;
    /// The same through the spectrum: the kernel's spectrum times the work buffer's (total,
    /// the FFT length, samples; overwritten), back, scaled by the gain, samples 2R .. 2R + n
    /// to out.
    void FilterFft(float* out, float* work, int32_t n, int32_t total);

    int32_t radius = 0;
    std::vector<float> taps;  // 2R + 1, for the offsets -R .. R
    std::vector<float> work;  // the padded period
    FftRecord fft;
    std::vector<float> kernelSpectrum;  // packed spectrum of the taps at the start of a zero block
};

}  // namespace veltrane::audio
