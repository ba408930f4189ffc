#pragma once
// The logarithmic frequency axis of the spectrogram: which FFT bin position each row shows, and
// the mapping of one spectrum onto the rows (interpolated where rows are narrower than a bin,
// averaged or maximised over the bins of a row where they are wider).

#include <cstdint>

#include "core/base/inline_array.h"

namespace veltrane::editors {

/// A plain record owned by one spectrogram task; one thread at a time.
struct FrequencyAxisMap {
    AlignedArray<float> rowFrequencies;  // Hz per row
    int32_t rows = 0;
    double lowest = 0.0;
    double highest = 0.0;
    double logLowest = 0.0;
    double logHighest = 0.0;
    double rowsPerDecade = 0.0;
    AlignedArray<float> magnitudes;    // N / 2: the spectrum of the current frame
    AlignedArray<float> rowPositions;  // fractional FFT bin per row
    int32_t firstWideRow = 0;          // the first row more than one bin above the row before it
    int32_t binsNeeded = 0;            // bins the rows read
    AlignedArray<float> work;          // binsNeeded
    int32_t fftSize = 0;
    double sampleRate = 0.0;

    /// Rows spaced evenly in log frequency from lowest (row 0) to highest (the last row); nothing
    /// when the three values are those stored (frequencies within 1e-10). True when it changed.
    bool SetLogAxis(int32_t rowCount, double lowestHz, double highestHz);
    /// The axis, then the bin positions for an FFT of n points at the rate, frequencies held one
    /// below the Nyquist frequency; positions are recomputed when the axis, n or the rate
    /// changed. Every position lies within 0 .. n/2 - 1, also for a rate of 2 or less.
    void Configure(int32_t n, int32_t rowCount, double rate, double lowestHz, double highestHz);
    /// The spectrum (fftSize / 2 magnitudes) onto rows values: narrow rows interpolate the bins
    /// (Catmull-Rom at a local peak; on natural logarithms unless linear), wide rows take the
    /// mean or, with useMaximum, the largest magnitude of their bins. Rows above the last
    /// non-empty range are 0.
    void MapSpectrum(const float* spectrum, float* out, bool useMaximum, bool linear);
    /// Releases the four arrays.
    void Free();
};

}  // namespace veltrane::editors
