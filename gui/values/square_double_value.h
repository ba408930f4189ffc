#pragma once
// YValueSquareDouble: a double whose control position p (0..1) stands for min + (max - min) p²,
// so the low end of a wide range gets most of the travel. Wheel and key steps move the position
// evenly (0.00025 of the travel per increment unit), not the value.

#include "gui/values/numeric_value.h"

namespace veltrane::inline gui {

class YValueSquareDouble : public YValueDouble {
public:
    static constexpr double kPositionStep = 0.00025;

    YValueSquareDouble() : YValueDouble(0, 1, 0) {}

    /// Fraction of the range to position: the square root of max(fraction, 0).
    double ApplyCurve(double fraction) const override;
    /// Position to fraction: the square.
    double RemoveCurve(double position) const override;
    /// Positions to fractions in place.
    void RemoveCurveArray(double* values, int32_t count) const override;
    void RemoveCurveArray(float* values, int32_t count) const override;
    /// n units of kPositionStep (times 2^shift, capped at ten units) along the travel.
    bool Step(int32_t n, int32_t shift) override;
    bool StepWheel(int32_t n) override;
};

}  // namespace veltrane::inline gui
