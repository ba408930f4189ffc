#pragma once
// The real FFT of power-of-two lengths in the packed layout that the audio code works in:
// element 0 is bin 0, element 1 bin N/2 (both real), then the real and imaginary parts of bins
// 1 to N/2 - 1 in pairs. Together with the packed complex multiply and the scaling it serves
// every spectral pass of the framework (smoothing, spectra, convolution).

#include <cstdint>
#include <vector>

namespace veltrane::kernels {

/// The set-up for one length. Build it once per length; the transforms only read it, so
/// threads may share one set-up when each passes its own work area.
class RealFft {
public:
    static constexpr int32_t kMaxOrder = 26;

    /// Length 2^order; throws YException ("FFT order {0} is not supported.") outside 1..26.
    explicit RealFft(int32_t order);

    int32_t Order() const { return order_; }
    int32_t Length() const { return length_; }
    /// Floats of the work area each transform needs (2 × length).
    int32_t WorkLength() const { return 2 * length_; }
    /// The same before a set-up exists, for the order given (0 outside 1..kMaxOrder).
    static int32_t WorkLengthFor(int32_t order) { return order < 1 || order > kMaxOrder ? 0 : 2 << order; }

    /// length real samples → the packed spectrum, in place.
    void Forward(float* data, float* work) const;
    /// The packed spectrum → length × the signal, in place (no division by the length: the
    /// caller's gain takes 1 / length where it wants the signal itself).
    void Inverse(float* data, float* work) const;
    /// The inverse divided by the length: the packed spectrum back to the signal itself.
    void InverseDivided(float* data, float* work) const;

private:
    // One pass of the half-length complex transform: radix 4, or a last radix-2 pass.
    struct Pass {
        int32_t radix;
        int32_t span;     // length of the sub-transforms this pass splits
        int32_t stride;   // number of interleaved sub-transforms
        int32_t twiddle;  // offset of its factors in twiddleRe_/twiddleIm_ (3 per position)
    };
    void Complex(float* re, float* im, float* workRe, float* workIm) const;

    int32_t order_;
    int32_t length_;
    int32_t half_;
    std::vector<Pass> passes_;
    std::vector<float> twiddleRe_, twiddleIm_;  // per pass: w^p, w^2p, w^3p for each position p
    std::vector<float> splitRe_, splitIm_;      // e^(-2πik/length) for k < length / 2
};

/// data[k] ×= spectrum[k] over a packed block of even length: elements 0 and 1 as real
/// numbers, the pairs after them as complex numbers.
void MultiplyPacked(float* data, const float* spectrum, int32_t length);
/// data[i] ×= gain for i < count.
void ScaleInPlace(float* data, int32_t count, float gain);

}  // namespace veltrane::kernels
