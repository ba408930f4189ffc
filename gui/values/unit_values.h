#pragma once
// Double values with a unit or a grid: step, signal-generator shape, percent, volume (linear
// gain shown in decibels), panorama, pitch (semitones) and time (seconds shown in ms). Settings
// keep the plain stored number; only display and entry texts carry the unit.

#include "gui/values/numeric_value.h"

namespace veltrane::inline gui {

/// A double that snaps to a grid of `step` in Clamp (halves round up). A step of 0 or less (or
/// not a number) leaves the number off the grid.
class YValueStepDouble : public YValueDouble {
public:
    YValueStepDouble() = default;
    YValueStepDouble(double min, double max, double defaultValue, double step);
    /// The double value's attributes, then "step"; a step of 0 or less, or not finite, is
    /// ignored (the step and its inverse stay).
    void ReadXml(YXmlNode& element) override;
    void Clamp() override;
    void SetStep(double newStep);

    double step = 0.01;
    double reciprocal = 100;
};

/// Position 0..15 among the sixteen oscillator shapes, on a grid of 0.01.
class YValueSignalGeneratorShape : public YValueStepDouble {
public:
    YValueSignalGeneratorShape();
    YString NormalisedToText(double x) const override;

protected:
    YString NumberToText(double number) const override;
};

class YValuePercents : public YValueDouble {
public:
    YValuePercents() = default;

protected:
    YString NumberToText(double number) const override;
    bool ReadEntry(const YString& text, double& number) const override;  // the number × 0.01
};

/// Linear gain 0..1, default 1; shown and entered in decibels.
class YValueVolume : public YValueDouble {
public:
    YValueVolume() : YValueDouble(0, 1, 1) {}

protected:
    YString NumberToText(double number) const override;
    bool ReadEntry(const YString& text, double& number) const override;
};

/// -1 (left) .. 1 (right), bar from the middle. Entry reads percents; "left" makes them
/// negative and "right" positive, so that "50% left" reads back as -0.5, and "center" is 0.
class YValuePanorama : public YValueDouble {
public:
    YValuePanorama();

protected:
    YString NumberToText(double number) const override;
    bool ReadEntry(const YString& text, double& number) const override;
};

/// Semitones -12..12 by default, shown with a sign and two decimals ("0" at zero).
class YValuePitch : public YValueDouble {
public:
    explicit YValuePitch(const ValueSource<double>& source = {0, nullptr, true}, double min = -12, double max = 12);

protected:
    YString NumberToText(double number) const override;
};

/// Seconds 0..1, default 1; shown and entered in milliseconds; takes a tapped period.
class YValueTimeMs : public YValueDouble {
public:
    YValueTimeMs() : YValueDouble(0, 1, 1) {}
    void OpenEditor(YControl* parent) override;
    bool SetFromPeriod(double seconds) override;

protected:
    YString NumberToText(double number) const override;
    bool ReadEntry(const YString& text, double& number) const override;
};

}  // namespace veltrane::inline gui
