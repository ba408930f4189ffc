#include "audio/analysis/pitch_tracker.h"

#include <algorithm>
#include <cmath>

#include "audio/dsp/scratch_holder_pool.h"
#include "audio/envelope/small_arrays.h"
#include "kernels/kernels.h"
#include "kernels/vector_ops.h"

namespace veltrane::audio {
namespace {

constexpr double kPi = 3.14159265358979323846264338327950288;

template <class T>
void SizeZeroed(AlignedArray<T>& a, int32_t n) {
    a.Resize(n);
    for (int32_t i = 0; i < n; ++i) a[i] = T(0);
}

// Index of the largest value in [lo, hi), relative to lo; -1 for an empty range.
int32_t ArgMax(const float* v, int32_t lo, int32_t hi) {
    if (hi <= lo) return -1;
    return kernels::MinMaxIndex(v + lo, hi - lo).maxIndex;
}

}  // namespace

int32_t EstimatePeriodByAutocorrelation(int32_t n, const float* x, int32_t& outBin, FftSetup& plan) {
    int32_t z = 2;
    while (z < 2 * n) z *= 2;
    plan.Prepare(z);
    ScratchHolderScope scratch;
    float* r = scratch.Ensure(z + plan.WorkLength());
    kernels::CopyValues(r, x, n);
    kernels::ZeroValues(r + n, z - n);
    float* work = r + z;
    plan.Forward(r, work);
    r[0] *= r[0];
    r[1] *= r[1];
    kernels::MultiplyConjugate(r + 2, r + 2, r + 2, z / 2 - 1);
    plan.Inverse(r, work);
    if (std::fabs(plan.outputScale - 1.0f) >= 1e-10f) kernels::ScaleThenOffset(r, r, z, plan.outputScale, 0.0f);
    if (r[0] <= 1e-5f) {
        outBin = -1;
        return -1;
    }
    int32_t i = 1;
    while (i < n && !(r[i] < 0)) ++i;
    while (i < n && !(r[i] > 0)) ++i;
    const int32_t s = std::max(i, 3);
    int32_t lag;
    if (s < n) {
        const kernels::MinMaxResult m = kernels::MinMaxIndex(r + s, n - s);
        lag = s + (std::fabs(m.max) > std::fabs(m.min) ? m.maxIndex : m.minIndex);
    } else {
        lag = s - 1;
    }
    outBin = lag > 0 ? n / lag : -1;
    return lag;
}

void PitchTrackerState::Configure(double overlap, double rate, int32_t n) {
    blockSize = n;
    sampleRate = rate;
    overlapFraction = overlap;
    currentBin = -1;
    const double o = std::trunc(n * overlap);
    overlapSamples = o >= n - 1 ? n - 1 : o > 0 ? static_cast<int32_t>(o) : 0;
    if (overlapSamples < 0) overlapSamples = 0;
    effectiveOverlap = n > 0 ? static_cast<double>(overlapSamples) / n : 0;
    hopFraction = 1 - overlap;
    phaseAdvance = (1 - effectiveOverlap) * 2 * kPi;
    binWidth = n > 0 ? rate / n : 0;
    binsPerHz = rate > 0 ? n / rate : 0;
    const int32_t half = n / 2;
    SizeZeroed(magnitudes, half);
    SizeZeroed(phases, half);
    SizeZeroed(harmonicProduct, half);
    SizeZeroed(frequencies, half);
    SizeZeroed(previousPhases, half);
    refinedBin = -1;
    frequency = -1;
    previousCandidate = 0;
    holdCounter = 0;
    if (rate >= 1 && n != 0) holdFrames = static_cast<int32_t>(std::lround(rate / (n - overlapSamples) * holdTime));
    if (rate < 1) return;
    if (glideAmount + 1e-10 >= 1) {
        glideLimit = false;
    } else {
        glideStep = (n - overlapSamples) / rate * (20 * std::pow(glideAmount, 4) + 0.01);
        if (holdFrames > 0) glideStep *= holdFrames;
        glideLimit = true;
    }
    const int32_t top = std::max(half - 1, 0);
    lowestBin = std::clamp(static_cast<int32_t>(std::floor(lowestFrequency * n / rate)), 0, top);
    highestBin = std::max(std::clamp(static_cast<int32_t>(std::ceil(highestFrequency * n / rate)), 0, top), lowestBin);
}

void PitchTrackerState::AnalyseSpectrum(const float* spectrum, int32_t first, int32_t end) {
    const int32_t half = blockSize / 2;
    kernels::ComplexPhase(phases.Items(), spectrum, half);
    for (int32_t k = std::max(first, 0); k < std::min(end, half); ++k) {
        double d = phases[k] - previousPhases[k];
        previousPhases[k] = phases[k];
        d -= k * phaseAdvance;
        const int64_t w = static_cast<int64_t>(std::trunc(std::fabs(d) / kPi));
        const int64_t q = (w + 1) / 2;
        d -= (d > 0 ? 1 : d < 0 ? -1 : 0) * q * 2 * kPi;
        frequencies[k] = (k + d / phaseAdvance) * binWidth;
    }
    kernels::ComplexMagnitude(magnitudes.Items(), spectrum, half);
    maximumMagnitude = kernels::MaxValue(magnitudes.Items(), half);
    float* mag = magnitudes.Items();
    float* t = harmonicProduct.Items();
    for (int32_t pass = 1; pass <= harmonicProductPasses; ++pass) {
        const int32_t L = half >> pass;
        for (int32_t j = 0; j < L; ++j) t[j] = (mag[2 * j] + mag[2 * j + 1]) * mag[j];
        const float top = std::max(kernels::MaxValue(t, L), 1e-10f);
        for (int32_t j = 0; j < L; ++j) mag[j] = t[j] * maximumMagnitude / top;
    }
    if (harmonicProductPasses > 0) {
        const int32_t from = half >> std::min(harmonicProductPasses, 30);
        kernels::ZeroValues(mag + from, half - from);
    }
}

int32_t PitchTrackerState::Climb(int32_t i, int32_t lo, int32_t top) const {
    const float* mag = magnitudes.Items();
    while (lo < i && i < top) {
        if (mag[i + 1] > mag[i - 1]) {
            if (!(mag[i + 1] > mag[i])) break;
            ++i;
        } else {
            if (!(mag[i - 1] > mag[i])) break;
            --i;
        }
    }
    return i;
}

int32_t PitchTrackerState::TrackPeak(int32_t lo, int32_t hi) {
    const int32_t half = blockSize / 2;
    const int32_t top = std::min(half - 1, hi);
    int32_t d = std::clamp(Climb(currentBin, lo, top), lo, top);
    const float* mag = magnitudes.Items();
    if (d < half / 2 && d >= 0 && frequencies[d] >= 500 && 0.0316f * mag[2 * d] > mag[d])
        d = std::clamp(Climb(2 * d, lo, top), lo, top);
    currentBin = d;
    return d;
}

int32_t PitchTrackerState::FindHarmonicPeak() {
    const int32_t half = blockSize / 2;
    if (blockSize < 2) return -1;
    const float* mag = magnitudes.Items();
    float* h = harmonicProduct.Items();
    kernels::CopyValues(h, mag, half);
    if (kernels::MaxValue(h, half) < 1.0f) return -1;
    int32_t s = lowestBin;
    int32_t P = lowestBin + ArgMax(h, lowestBin, highestBin);
    if (P > lowestBin && P - 1 > lowestBin && h[lowestBin + ArgMax(h, lowestBin, P - 1)] >= 0.01f * h[P]) {
        const float threshold = 0.01f * h[P];
        kernels::CopyValues(h, mag, half);
        int32_t lowestReaching = P;
        for (int32_t j = P - 1; j >= lowestBin; --j) {
            if (h[j] < threshold) h[j] = 0;
            else lowestReaching = j;
        }
        P = lowestReaching;
        s = P;
        for (int32_t j = P; 2 * j < half - 2; ++j) h[j] *= mag[2 * j] + mag[2 * j + 1];
        if (3 * P < half - 3) {
            int32_t j = P;
            for (; 3 * j < half - 3; ++j) h[j] *= mag[3 * j] + mag[3 * j + 1] + mag[3 * j + 2];
            kernels::ZeroValues(h + j, half - j);
        } else {
            kernels::ZeroValues(h + P, half - P);
        }
    }
    const int32_t E = s + ArgMax(h, s, highestBin);
    if (E <= lowestBin) {
        currentBin = -1;
        return -1;
    }
    int32_t result = E;
    if (E >= 4) {
        const float thr = 0.1f * h[E];
        auto check = [&](int32_t c) {
            for (int32_t candidate : {c, c + 1, c - 1})
                if (candidate >= 0 && candidate < half && h[candidate] >= thr) {
                    result = candidate;
                    return;
                }
        };
        check(E / 2);
        if (E >= 6) check(E / 3);
        if (E >= 8) check(E / 4);
    }
    currentBin = result;
    return result;
}

void PitchTrackerState::RefineFrequency(int32_t bin) {
    double f0 = frequencies[bin];
    const int32_t half = blockSize / 2;
    if (f0 >= 1 && harmonics > 0) {
        AlignedSmallArray8 list;
        list.Append(f0);
        const float thr = 0.1f * magnitudes[bin];
        for (int32_t k = 2; k <= harmonics + 1 && static_cast<int64_t>(k) * bin < half - 4; ++k) {
            if (magnitudes[k * bin] >= thr) {
                const double e = frequencies[k * bin] / k;
                if (std::fabs(e / f0 - 1) < 0.1) list.Append(e);
            }
        }
        if (list.Count() >= 3) {
            SortDoubles(list);
            f0 = list[list.Count() / 2];
        }
    }
    refinedBin = bin;
    if (glideLimit && frequency >= 1) {
        if (f0 < 1) return;
        const double centre = std::log10(frequency);
        f0 = std::pow(10.0, std::clamp(std::log10(f0), centre - glideStep, centre + glideStep));
    }
    frequency = f0;
}

void PitchTrackerState::DecidePitch() {
    const int32_t half = blockSize / 2;
    if (minimumLevel > 1e-20 && minimumLevel * half > maximumMagnitude) return;
    int32_t bin;
    switch (method) {
        case 0: bin = usePeakTracking ? TrackPeak(lowestBin, highestBin) : FindHarmonicPeak(); break;
        case 1: bin = FindHarmonicPeak(); break;
        case 2: bin = lowestBin + ArgMax(magnitudes.Items(), lowestBin, highestBin); break;
        default: return;
    }
    if (bin < 1 || bin >= half) return;
    const double f = frequencies[bin];
    if (!(lowestFrequency <= f && f <= highestFrequency)) return;
    if (holdFrames <= 0) {
        RefineFrequency(bin);
        return;
    }
    if (f >= 0.8 * previousCandidate && f <= 1.25 * previousCandidate) {
        const int32_t before = holdCounter--;
        if (before <= 1) {
            RefineFrequency(bin);
            holdCounter = holdFrames;
        }
    } else {
        holdCounter = holdFrames;
    }
    previousCandidate = f;
}

PitchTracker::PitchTracker() { SetOverlap(0.5); }

void PitchTracker::Setup() {
    FftBlockProcessor::Setup();
    if (state.sampleRate >= 1) {
        state.Configure(state.overlapFraction, state.sampleRate, BlockSize());
        Reset();
    }
}

void PitchTracker::OnBlock(int32_t n, const float* samples) {
    state.usePeakTracking = state.highestFrequency < 5001;
    if (!state.usePeakTracking) return;
    const int32_t lag = EstimatePeriodByAutocorrelation(n, samples, state.currentBin, state.autocorrelation);
    if (state.currentBin > 0 && state.currentBin < n / 2 && state.frequencies[state.currentBin] >= 500) {
        state.usePeakTracking = false;
        state.currentBin = -1;
    } else {
        state.usePeakTracking = lag > 0;
    }
}

void PitchTracker::OnSpectrum(int32_t n, float* spectrum) {
    if (state.blockSize != n) return;  // not configured for this block size
    const int32_t end = state.harmonics >= 2 ? n / 2 : state.highestBin;
    state.AnalyseSpectrum(spectrum, state.lowestBin, end);
    state.DecidePitch();
}

}  // namespace veltrane::audio
