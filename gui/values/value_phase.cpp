/*
 * Converts between stored cycles and degree text, with 360 degrees to the cycle.
 */
#include "gui/values/value_phase.h"

#include <cmath>

#include "core/time/date_time.h"
#include "gui/values/value_text.h"

namespace veltrane::inline gui {

YString YValuePhase::NumberToText(double number) const {
    // lround has no defined result for NaN or infinity, so these show as 0 degrees; 0.25 gives 90.
    YString text = YString::FromInt(std::isfinite(number) ? std::lround(number * 360) : 0);
    text.Append(YString::FromUtf16(u"\u00B0 ("));
    text.Append(FormatPercent(number));
    text.Append(YString(")"));
    return text;
}

bool YValuePhase::ReadEntry(const YString& text, double& number) const {
    YString digits = text;
    digits.ReplaceChar(u'\u00B0', u' ');
    double degrees = 0;
    if (!ReadDecimalNumber(digits, degrees)) return false;
    number = degrees / 360;
    return true;
}

}  // namespace veltrane::inline gui
