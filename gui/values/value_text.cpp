/*
 * Formats numbers with units and reads them back. ReadDecimalNumber is the gate for entry: the
 * frequency readers go through it, so text without a leading number is refused before conversion.
 */
#include "gui/values/value_text.h"

#include <cmath>

namespace veltrane::inline gui {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

YString WithUnit(YString number, const char* unit) {
    number.Append(YString(unit));
    return number;
}

}  // namespace

YString FormatDecibels(double ratio) {
    // The negated test also sends NaN and negative ratios to "silence", keeping them away from the
    // logarithm.
    if (!(ratio >= 1e-10)) return YString("silence");
    // The factor is 20 / ln(10), so a ratio of 0.1 gives -20 dB.
    const double db = std::log(ratio) * 8.685889638065037;
    return WithUnit(YString::FromDouble(db, std::fabs(db) < 10 ? 2 : 1), " dB");
}

YString FormatFrequency(double frequency) {
    const double magnitude = std::fabs(frequency);
    if (magnitude < 9.9999e-6) return YString("0 Hz");
    if (magnitude < 999.9999999999) {
        // The limits sit just under powers of ten, so 9.99999999995 already counts as 10 and shows
        // as "10.00 Hz".
        const uint8_t decimals = magnitude < 0.9999999999    ? 4
                                 : magnitude < 9.9999999999  ? 3
                                 : magnitude < 99.9999999999 ? 2
                                                             : 1;
        return WithUnit(YString::FromDouble(frequency, decimals), " Hz");
    }
    if (magnitude < 9999.9999999999) return WithUnit(YString::FromDouble(frequency, 0), " Hz");
    return WithUnit(YString::FromDouble(frequency * 0.001, 1), " kHz");
}

YString FormatPanorama(double position) {
    const double magnitude = std::fabs(position);
    if (magnitude < 1e-10) return YString("center");
    return WithUnit(YString::FromDouble(100 * magnitude, 0), position < 0 ? "% left" : "% right");
}

// Only the start is checked: blanks, one sign, one point or comma, then a digit. ",5" and "-.5"
// pass; "- 5" fails.
bool ReadDecimalNumber(const YString& text, double& out) {
    const int32_t length = text.Length();
    int32_t i = 0;
    while (i < length && IsBlank(text[i])) ++i;
    if (i < length && (text[i] == u'-' || text[i] == u'+')) ++i;
    if (i < length && (text[i] == u'.' || text[i] == u',')) ++i;
    if (i >= length || !IsDecimalDigit(text[i])) return false;
    out = text.ToDouble();
    return true;
}

bool ReadFrequency(const YString& text, double& out) {
    double number = 0;
    if (!ReadDecimalNumber(text, number)) return false;
    out = text.FindNoCase(YString("kHz"), 0) >= 0 ? number * 1000 : number;
    return true;
}

double ParseFrequency(const YString& text) {
    double frequency = 0;
    ReadFrequency(text, frequency);
    return frequency;
}

}  // namespace veltrane::inline gui
