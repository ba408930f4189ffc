#include "gui/values/square_double_value.h"

#include <algorithm>
#include <cmath>

#include "kernels/vector_ops.h"

namespace veltrane::inline gui {

double YValueSquareDouble::ApplyCurve(double fraction) const { return std::sqrt(std::max(fraction, 0.0)); }

double YValueSquareDouble::RemoveCurve(double position) const { return position * position; }

void YValueSquareDouble::RemoveCurveArray(double* values, int32_t count) const {
    veltrane::kernels::SquareValues(values, count);
}

void YValueSquareDouble::RemoveCurveArray(float* values, int32_t count) const {
    veltrane::kernels::SquareValues(values, count);
}

bool YValueSquareDouble::Step(int32_t n, int32_t shift) {
    const double step = std::min(std::ldexp(kPositionStep, std::clamp(shift, 0, 30)), 10 * kPositionStep);
    return SetNormalised(std::clamp(GetNormalised() + n * step, 0.0, 1.0));
}

bool YValueSquareDouble::StepWheel(int32_t n) {
    return SetNormalised(std::clamp(GetNormalised() + n * kPositionStep, 0.0, 1.0));
}

}  // namespace veltrane::inline gui
