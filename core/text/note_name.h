#pragma once
// The musical name of a frequency, for reports and displays.

#include "core/base/ystring.h"

namespace veltrane::inline core {

/// "A4 (+0 cents)" for 440 Hz: the nearest equal-tempered note (440 Hz is A4, MIDI note 60 is
/// C4) and the signed distance to it in cents. Empty for frequencies below the lowest nameable
/// note (and for anything below 1 Hz or not finite).
YString FormatNoteName(double frequency);

}  // namespace veltrane::inline core
