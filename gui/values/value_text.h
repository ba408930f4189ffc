#pragma once
// The display and entry texts that several value types share: decibels, hertz, panorama, and
// the shape mix text of the signal generator (core/text/shape_mix_text.h), which that subsystem
// supplies.

#include "core/text/shape_mix_text.h"
#include "core/base/ystring.h"

namespace veltrane::inline gui {

/// "silence" below 1e-10; else 20 × log10(ratio) with 2 decimals when its magnitude is below
/// 10, else 1, and " dB": 0.5 → "-6.02 dB".
YString FormatDecibels(double ratio);
/// "0 Hz" near zero; below 1 kHz with 4, 3, 2 or 1 decimals by size ("440.0 Hz"); below 10 kHz
/// a whole number ("1000 Hz"); above that kilohertz with one decimal ("12.3 kHz").
YString FormatFrequency(double frequency);
/// "center" near zero, else the rounded percentage and "% left" (negative) or "% right".
YString FormatPanorama(double position);
/// The decimal number of the text (',' reads as the point; 0 when there is none), × 1000 when
/// the text contains "kHz" (ASCII case ignored): "1.5 kHz" → 1500.
double ParseFrequency(const YString& text);

/// The decimal number the text starts with (after blanks; ',' reads as the point). False, and
/// out unchanged, when the text does not start with one.
bool ReadDecimalNumber(const YString& text, double& out);
/// ParseFrequency, false when the text holds no number.
bool ReadFrequency(const YString& text, double& out);

}  // namespace veltrane::inline gui
