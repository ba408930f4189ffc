#pragma once
// The signal generator's text for a shape position, as the value types show it. The generator
// lives above the value types, so it installs its formatter here at its start.

#include "core/base/ystring.h"

namespace veltrane::inline core {

/// The signal generator's text for a shape position 0..15 ("75% Saw, 25% Sines"). The
/// signal-generator code installs its formatter at start-up; until then the position is shown
/// as a number with two decimals.
using ShapeMixTextFormatter = YString (*)(double position);
void SetShapeMixTextFormatter(ShapeMixTextFormatter formatter);  // null restores the stand-in
YString FormatShapeMixText(double position);

}  // namespace veltrane::inline core
