#pragma once
// Frequencies in hertz: shown and entered in Hz and kHz, set from a tapped period, stepped by
// the mouse wheel in normalised position, and edited beside the text entry with the note-to-
// frequency editor.

#include "gui/values/numeric_value.h"

namespace veltrane::inline gui {

/// The base of the two hertz values: a double whose mouse wheel moves the normalised position
/// (0.00025 per unit) instead of the number, with hertz texts, the period entry and the
/// frequency editor.
class YValueMappedDouble : public YValueNumber<double> {
public:
    using YValueNumber<double>::YValueNumber;
    bool StepWheel(int32_t n) override;
    void OpenEditor(YControl* parent) override;
    /// 1 / seconds; periods of 1e-10 s or less are refused.
    bool SetFromPeriod(double seconds) override;

protected:
    YString NumberToText(double number) const override;
    bool ReadEntry(const YString& text, double& number) const override;
};

/// Hertz on a logarithmic position (the geometric mean of the range at 0.5). A minimum of 0 or
/// less takes its logarithm at 0.001 Hz, so positions stay numbers.
class YValueFrequency : public YValueMappedDouble {
public:
    /// The range 20..20000 Hz with the number 0 kept in the value: clamped to 20, default 0.
    YValueFrequency() : YValueFrequency(ValueSource<double>{0, nullptr, true}, 20, 20000) {}
    YValueFrequency(const ValueSource<double>& source, double min, double max);

    /// Not limited above 1; a number below min or not a number counts as min.
    double ValueToNormalised(double v) const override;
    void RecomputeIncrements() override;
    double NormalisedToValue(double x) const override;
    void NormalisedToValues(double* positions, int32_t count) const override;
    void NormalisedToValues(float* positions, int32_t count) const override;

    double logMin = 0, logMax = 0;  // natural logarithms of min and max

private:
    void CacheLogarithms();
};

/// Hertz on a linear position; 20..20000, default 1000.
class YValueFrequencyLinear : public YValueMappedDouble {
public:
    YValueFrequencyLinear();
};

/// Stores the decimal logarithm of the frequency (settings and definitions carry logarithms);
/// log10 20 .. log10 20000, default log10 440. Entries of 0 Hz or less are refused.
class YValueFrequencyLog : public YValueDouble {
public:
    YValueFrequencyLog();
    void OpenEditor(YControl* parent) override;
    bool SetFromPeriod(double seconds) override;

protected:
    YString NumberToText(double number) const override;
    bool ReadEntry(const YString& text, double& number) const override;
};

}  // namespace veltrane::inline gui
