/*
 * Holds frequencies in two ways and converts them to text, editor limits and control positions.
 * The mapped values hold Hz, and YValueFrequency spreads positions evenly over the logarithm using
 * cached logs of its limits, which have to be refreshed whenever min or max changes.
 * YValueFrequencyLog holds log10 of the Hz, so it converts wherever text, a period or the editor
 * needs Hz.
 */
#include "gui/values/frequency_values.h"

#include <cmath>

#include "gui/values/value_editors.h"
#include "gui/values/value_text.h"

namespace veltrane::inline gui {

namespace {

// The note-to-frequency editor only when the range reaches into the audible 20..20000 Hz.
void OpenFrequencyEditor(YControl* parent, double min, double max) {
    ValueEditorOpener* opener = GetValueEditorOpener();
    if (opener && parent && max > 20 && min < 20000) opener->OpenFrequencyEditor(*parent, min, max);
}

constexpr double kLowestLogFrequency = 0.001;

// The floor keeps the logarithm finite for 0 and negative input; a NaN fails the comparison and
// also gets the floor.
double LogOfFrequency(double hz) { return std::log(hz > kLowestLogFrequency ? hz : kLowestLogFrequency); }

}  // namespace

// A step is 1/4000 of the position range, stopped at the ends: 0.9999 plus one step gives 1.
bool YValueMappedDouble::StepWheel(int32_t n) {
    double position = GetNormalised() + n * 0.00025;
    if (position > 1) position = 1;
    if (position < 0) position = 0;
    return SetNormalised(position);
}

void YValueMappedDouble::OpenEditor(YControl* parent) { OpenFrequencyEditor(parent, min, max); }

// The negated test also turns away NaN; 0.002 seconds stores 500.
bool YValueMappedDouble::SetFromPeriod(double seconds) {
    if (!(seconds > 1e-10)) return false;
    Store(1 / seconds);
    return true;
}

YString YValueMappedDouble::NumberToText(double number) const { return FormatFrequency(number); }

bool YValueMappedDouble::ReadEntry(const YString& text, double& number) const { return ReadFrequency(text, number); }

YValueFrequency::YValueFrequency(const ValueSource<double>& source, double min, double max)
    : YValueMappedDouble(source, min, max) {
    // Called directly because a virtual call from the base constructor cannot reach this class's
    // override.
    CacheLogarithms();
}

void YValueFrequency::CacheLogarithms() {
    logMin = LogOfFrequency(min);
    logMax = LogOfFrequency(max);
}

void YValueFrequency::RecomputeIncrements() {
    YValueMappedDouble::RecomputeIncrements();
    CacheLogarithms();
}

// For 20..20000, 200 gives 1/3; above max the result exceeds 1.
double YValueFrequency::ValueToNormalised(double v) const {
    const double span = logMax - logMin;
    if (span == 0) return 0;
    const double hz = std::isnan(v) || v < min ? min : v;
    return (LogOfFrequency(hz) - logMin) / span;
}

double YValueFrequency::NormalisedToValue(double x) const { return std::exp(logMin + x * (logMax - logMin)); }

void YValueFrequency::NormalisedToValues(double* positions, int32_t count) const {
    // The curve acts on positions, so it goes before they are overwritten with Hz.
    RemoveCurveArray(positions, count);
    for (int32_t i = 0; i < count; ++i) positions[i] = std::exp(logMin + positions[i] * (logMax - logMin));
}

void YValueFrequency::NormalisedToValues(float* positions, int32_t count) const {
    RemoveCurveArray(positions, count);
    for (int32_t i = 0; i < count; ++i)
        positions[i] = std::exp(static_cast<float>(logMin + static_cast<double>(positions[i]) * (logMax - logMin)));
}

YValueFrequencyLinear::YValueFrequencyLinear() : YValueMappedDouble(20, 20000, 1000) {
    inc = 1;
    maxinc = 100;
}

YValueFrequencyLog::YValueFrequencyLog() : YValueDouble(std::log10(20.0), std::log10(20000.0), std::log10(440.0)) {
    // Steps are in log10 units: adding 0.00075 multiplies the frequency by about 1.0017.
    inc = 0.00075;
    maxinc = 0.0075;
}

void YValueFrequencyLog::OpenEditor(YControl* parent) {
    OpenFrequencyEditor(parent, std::pow(10.0, min), std::pow(10.0, max));
}

bool YValueFrequencyLog::SetFromPeriod(double seconds) {
    if (!(seconds > 1e-10)) return false;
    Store(std::log10(1 / seconds));
    return true;
}

YString YValueFrequencyLog::NumberToText(double number) const { return FormatFrequency(std::pow(10.0, number)); }

bool YValueFrequencyLog::ReadEntry(const YString& text, double& number) const {
    double hz = 0;
    // Zero and negative Hz have no finite logarithm; number then stays untouched.
    if (!ReadFrequency(text, hz) || !(hz > 0)) return false;
    number = std::log10(hz);
    return true;
}

}  // namespace veltrane::inline gui
