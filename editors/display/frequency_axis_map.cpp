/*
 * Spreads rows evenly over log frequency, converts them to fractional FFT bin positions and
 * resamples magnitude spectra onto them. Configure has to run before MapSpectrum, because it sets
 * the positions, the row where interpolation gives way to whole ranges of bins, and the number of
 * bins to prepare. MapSpectrum then handles the rows in two runs split at that row, using work as
 * a buffer.
 */
#include "editors/display/frequency_axis_map.h"

#include <cmath>

#include "editors/display/approx_math.h"
#include "kernels/vector_ops.h"

namespace veltrane::editors {

bool FrequencyAxisMap::SetLogAxis(int32_t rowCount, double lowestHz, double highestHz) {
    if (std::fabs(lowestHz - lowest) < 1e-10 && std::fabs(highestHz - highest) < 1e-10 && rowCount == rows) return false;
    rows = rowCount < 0 ? 0 : rowCount;
    lowest = lowestHz;
    highest = highestHz;
    logLowest = std::log10(lowestHz);
    logHighest = std::log10(highestHz);
    rowsPerDecade = rows / (logHighest - logLowest);
    rowFrequencies.Resize(rows);
    // Dividing by rows - 1 puts the last row on the highest frequency: 1,024 rows from 20 to
    // 20,000 Hz span 3 decades in steps of 3 / 1023.
    const double step = rows > 1 ? (logHighest - logLowest) / (rows - 1) : 0.0;
    double exponent = logLowest;
    for (int32_t i = 0; i < rows; ++i, exponent += step) rowFrequencies[i] = static_cast<float>(std::pow(10.0, exponent));
    return true;
}

void FrequencyAxisMap::Configure(int32_t n, int32_t rowCount, double rate, double lowestHz, double highestHz) {
    const bool axisChanged = SetLogAxis(rowCount, lowestHz, highestHz);
    if (!axisChanged && n == fftSize && std::fabs(rate - sampleRate) < 1e-10) return;
    fftSize = n;
    sampleRate = rate;
    const int32_t half = n / 2;
    const double nyquistLimit = (rate - 2.0) * 0.5;
    rowPositions.Resize(rows);
    for (int32_t i = 0; i < rows; ++i) {
        // With n = 4096 at 48,000 Hz a row at 1,000 Hz lands on 2048 * (2 / 48000) * 1000 = 85.33.
        double position = half * (2.0 / rate) * std::fmin(rowFrequencies[i], nyquistLimit);
        // Only a rate of 2 or less (or not a number) from a damaged file leaves [0, n/2).
        if (!(position >= 0.0)) position = 0.0;
        if (!(position < half)) position = half > 0 ? half - 1 : 0;
        rowPositions[i] = static_cast<float>(position);
    }
    magnitudes.Resize(half);
    firstWideRow = rows;
    for (int32_t i = 1; i < rows; ++i) {
        if (rowPositions[i] > rowPositions[i - 1] + 1.0f) {
            firstWideRow = i;
            break;
        }
    }
    // The 2 added covers the truncated position and its upper neighbour: position 85.33 needs bins
    // 0..86, which is 87.
    if (rows == 0) binsNeeded = 0;
    else binsNeeded = static_cast<int32_t>(rowPositions[firstWideRow < rows ? firstWideRow : rows - 1]) + 2;
}

void FrequencyAxisMap::MapSpectrum(const float* spectrum, float* out, bool useMaximum, bool linear) {
    const int32_t bins = binsNeeded;
    work.Resize(bins);
    float* w = work.Items();
    // The last row below the Nyquist frequency may reach one bin past the spectrum at low rates:
    // that bin reads as silence.
    const int32_t present = bins < fftSize / 2 ? bins : fftSize / 2;
    kernels::CopyValues(w, spectrum, present);
    kernels::ZeroValues(w + present, bins - present);
    if (!linear) {
        // The small addend keeps the logarithm finite for a silent bin.
        for (int32_t i = 0; i < bins; ++i) w[i] = approx::Ln(w[i] + 1e-15f);
    }
    const float* positions = rowPositions.Items();
    kernels::InterpolateBins(out, w, positions, firstWideRow, bins);
    if (!linear) {
        for (int32_t i = 0; i < firstWideRow; ++i) out[i] = approx::Exp(out[i]);
    }
    for (int32_t i = firstWideRow; i < rows; ++i) {
        // The range starts at the bin of the row before and excludes its own end, so neighbouring
        // rows share no bin: positions 200.7 and 202.1 give bins 200 and 201. These rows read the
        // spectrum itself, not the logarithms in work.
        const int32_t begin = static_cast<int32_t>(positions[i - 1]), end = static_cast<int32_t>(positions[i]);
        // Rows held at the frequency limit share one position and so have an empty range. All rows
        // from here on are cleared at once, which also keeps the mean from dividing by zero.
        if (end <= begin) {
            kernels::ZeroValues(out + i, rows - i);
            break;
        }
        if (useMaximum) {
            out[i] = kernels::MaxValue(spectrum + begin, end - begin);
        } else {
            double sum = 0.0;  // accumulated in double, as the accurate sum does
            for (int32_t b = begin; b < end; ++b) sum += spectrum[b];
            out[i] = static_cast<float>(sum / (end - begin));
        }
    }
}

void FrequencyAxisMap::Free() {
    rowFrequencies.Free();
    magnitudes.Free();
    rowPositions.Free();
    work.Free();
    // Clearing the stored axis and size makes the next Configure with a real axis miss its early
    // return and fill the arrays again.
    rows = fftSize = firstWideRow = binsNeeded = 0;
    lowest = highest = sampleRate = 0.0;
}

}  // namespace veltrane::editors
