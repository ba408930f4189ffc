#pragma once
// Analysis windows for the spectral code: a cached coefficient array of one type and length.

#include <cstdint>

#include "core/base/inline_array.h"

namespace veltrane::audio {

enum class SignalWindowType : int32_t {
    Rectangular = 0,
    Hamming = 1,  // 0.53836 - 0.46164 cos(2 pi n / (L - 1))
    Hann = 2,
    Blackman = 3,  // the standard window, alpha -0.16
    Sine = 4,
    Sinc = 5,  // sin(x) / x over x = -1 .. 1 radians
    Bartlett = 6,
    Gaussian = 7,  // sigma 0.4 of the half length
    Kaiser = 8,    // centred on L / 2, scaled by L; beta from the attenuation
};

/// The modified Bessel function of the first kind, order 0 (at most 25 terms of its series).
double BesselI0(double x);
/// The Kaiser beta for an attenuation in dB: 0 below 20 dB, else 0.1102 (A - 8.7).
double KaiserBeta(double attenuation);

/// A plain record; one thread at a time.
struct SignalWindow {
    AlignedArray<float> coefficients;
    SignalWindowType type = SignalWindowType::Rectangular;
    int32_t length = 0;
    float sum = 0.0f;                // of the coefficients
    float energy = 0.0f;             // sum of the squared coefficients
    double kaiserAttenuation = 0.0;  // dB

    /// Computes the window. Complementary (for L other than 1) replaces the first half by one
    /// minus the second, so that a window overlapped by half with its successor sums to 1. A
    /// window of length 1 is 1 for every type. Throws YException ("Unknown signal window
    /// type.", code 0) for a type outside 0..8 before anything changes.
    void Generate(int32_t windowLength, SignalWindowType windowType, bool complementary);
    /// Generate only when the type or the length differs (the complementary flag is not compared).
    void Ensure(int32_t windowLength, SignalWindowType windowType, bool complementary);
};

}  // namespace veltrane::audio
