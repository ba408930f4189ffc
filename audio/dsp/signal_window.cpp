/*
 * Fills a coefficient array with a window of the chosen type and derives its sum and energy.
 * Generate does the work, using Fill for the closed formulas and the vector kernels for the
 * others, and then applies the complementary step. Ensure calls it when the cached array doesn't
 * match the request. The Kaiser case goes from attenuation to beta to Bessel ratios.
 */
#include "audio/dsp/signal_window.h"

#include <cmath>

#include "core/base/exception.h"
#include "kernels/vector_ops.h"

namespace veltrane::audio {
namespace {

constexpr double kWindowPi = 3.14159265358979323846264338327950288;

template <class Formula>
void Fill(float* w, int32_t count, Formula formula) {
    for (int32_t n = 0; n < count; ++n) w[n] = static_cast<float>(formula(static_cast<double>(n)));
}

}  // namespace

// After step k, term is (x / 2)^k / k! and its square is the k-th term of the series. For x = 2
// the sum runs 1, 2, 2.25, 2.2778 and so on towards 2.2796. The loop ends once a term drops below
// 1e-8 of the sum.
double BesselI0(double x) {
    const double h = x / 2;
    double result = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 25; ++k) {
        term *= h / k;
        const double square = term * term;
        result += square;
        if (k < 25 && 1e-8 * result > square) break;
    }
    return result;
}

// At 60 dB this gives 0.1102 * 51.3 = 5.653.
double KaiserBeta(double attenuation) { return attenuation < 20.0 ? 0.0 : 0.1102 * (attenuation - 8.7); }

void SignalWindow::Generate(int32_t windowLength, SignalWindowType windowType, bool complementary) {
    const int32_t kind = static_cast<int32_t>(windowType);
    if (kind < 0 || kind > 8) throw YException("", "Unknown signal window type.", 0);
    sum = 0.0f;
    type = windowType;
    length = windowLength;
    coefficients.Resize(windowLength);
    if (windowLength < 1) return;
    float* w = coefficients.Items();
    const int32_t L = windowLength;
    const double last = static_cast<double>(L - 1);
    // A length of 1 makes last zero, and the formulas below divide by it.
    if (L == 1) {
        w[0] = 1.0f;
    } else {
        switch (windowType) {
            case SignalWindowType::Rectangular: kernels::SetValues(w, L, 1.0f); break;
            case SignalWindowType::Hamming:
                Fill(w, L, [&](double n) { return 0.53836 - 0.46164 * std::cos(2 * kWindowPi * n / last); });
                break;
            case SignalWindowType::Hann:
                kernels::SetValues(w, L, 1.0f);
                kernels::HannWindow(w, L);
                break;
            case SignalWindowType::Blackman:
                kernels::SetValues(w, L, 1.0f);
                kernels::BlackmanWindow(w, L, -0.16);
                break;
            case SignalWindowType::Sine: Fill(w, L, [&](double n) { return std::sin(kWindowPi * n / last); }); break;
            case SignalWindowType::Sinc:
                Fill(w, L, [&](double n) {
                    const double x = 2 * n / last - 1;
                    // An odd length puts a sample at x = 0, where sin(x) / x would be 0 / 0; its
                    // limit 1 is used instead.
                    return std::fabs(x) < 1e-10 ? 1.0 : std::sin(x) / x;
                });
                break;
            case SignalWindowType::Bartlett:
                kernels::SetValues(w, L, 1.0f);
                kernels::BartlettWindow(w, L);
                break;
            case SignalWindowType::Gaussian: {
                const double c = last / 2;
                Fill(w, L, [&](double n) {
                    // The end points lie at z = -2.5 and 2.5, so the window falls to exp(-3.125),
                    // about 0.044, there.
                    const double z = (n - c) / (0.4 * c);
                    return std::exp(-0.5 * z * z);
                });
                break;
            }
            case SignalWindowType::Kaiser: {
                const double beta = KaiserBeta(kaiserAttenuation);
                const double scale = 1.0 / BesselI0(beta);
                const double half = L / 2.0;
                const double l2 = static_cast<double>(L) * L;
                Fill(w, L, [&](double n) {
                    const double d = n - half;
                    // At n = 0, r is 0 and the coefficient is 1 / I0(beta); the peak of 1 lies at
                    // n = L / 2. The clamp below keeps rounding from passing a negative number to
                    // the square root.
                    const double r = 1 - 4 * d * d / l2;
                    return BesselI0(beta * std::sqrt(r > 0 ? r : 0.0)) * scale;
                });
                break;
            }
        }
    }
    if (complementary && L != 1) {
        const int32_t half = L / 2;
        // With L = 8, w[0] becomes 1 - w[4] and w[3] becomes 1 - w[7]. The reads stay in the upper
        // half, which this loop doesn't write.
        for (int32_t i = 0; i < half; ++i) w[i] = 1.0f - w[half + i];
    }
    sum = static_cast<float>(kernels::SumAccurate(w, L));
    energy = static_cast<float>(kernels::DotProduct(w, w, L));
}

void SignalWindow::Ensure(int32_t windowLength, SignalWindowType windowType, bool complementary) {
    if (windowType != type || windowLength != length || coefficients.Count() != windowLength)
        Generate(windowLength, windowType, complementary);
}

}  // namespace veltrane::audio
