#pragma once
// A frame-by-frame fundamental-frequency tracker on the FFT block processor: each frame combines
// an autocorrelation estimate of the raw block, the magnitude spectrum, phase-vocoder
// instantaneous frequencies per bin and a harmonic peak search. The last accepted estimate is
// the result.

#include <cstdint>

#include "audio/dsp/fft_block_processor.h"
#include "core/base/inline_array.h"

namespace veltrane::audio {

class FftSetup;

/// The period of a block by autocorrelation, in samples, or -1 for silence; outBin = N / lag.
int32_t EstimatePeriodByAutocorrelation(int32_t n, const float* x, int32_t& outBin, FftSetup& plan);

struct PitchTrackerState {
    int32_t blockSize = 0;
    double overlapFraction = 0.875;
    double effectiveOverlap = 0;
    double hopFraction = 0;
    int32_t overlapSamples = 0;
    double sampleRate = 0;
    int32_t lowestBin = 0, highestBin = 0;
    double phaseAdvance = 0;
    double binWidth = 0;
    double binsPerHz = 0;
    int32_t currentBin = 0;
    FftSetup autocorrelation{true};
    bool usePeakTracking = false;
    AlignedArray<float> magnitudes, phases, harmonicProduct;
    AlignedArray<double> frequencies, previousPhases;
    float maximumMagnitude = 0;
    double previousCandidate = 0;
    double holdTime = 0;
    int32_t holdFrames = 0;
    int32_t holdCounter = 0;
    double glideAmount = 1.0;
    double glideStep = 0;
    bool glideLimit = false;
    int32_t method = 0;  // 0 automatic, 1 harmonic peak search, 2 strongest bin
    double minimumLevel = -1;
    double lowestFrequency = 20;
    double highestFrequency = 1000;
    int32_t refinedBin = -1;
    double frequency = -1;  // Hz; -1 while nothing was accepted
    int32_t harmonics = 0;
    int32_t harmonicProductPasses = 0;

    void Configure(double overlap, double rate, int32_t n);
    void AnalyseSpectrum(const float* spectrum, int32_t first, int32_t end);
    void DecidePitch();
    int32_t TrackPeak(int32_t lo, int32_t hi);
    int32_t FindHarmonicPeak();
    void RefineFrequency(int32_t bin);

private:
    int32_t Climb(int32_t i, int32_t lo, int32_t top) const;
};

/// One thread at a time.
class PitchTracker : public FftBlockProcessor {
public:
    PitchTracker();
    void Setup() override;
    PitchTrackerState state;

protected:
    void OnBlock(int32_t n, const float* samples) override;
    void OnSpectrum(int32_t n, float* spectrum) override;
};

}  // namespace veltrane::audio
