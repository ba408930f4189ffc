/*
 * Gives doubles a grid or a unit by overriding a few hooks of the double value. Storage stays in
 * the plain unit, such as gain, seconds or a fraction. NumberToText turns a stored number into
 * display text, and ReadEntry turns typed text back into a stored number or returns false. The
 * stepped type works in Clamp instead, where it snaps the number.
 */
#include "gui/values/unit_values.h"

#include <cmath>

#include "core/containers/hashed_name.h"
#include "core/time/date_time.h"
#include "gui/values/value_editors.h"
#include "gui/values/value_text.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

YValueStepDouble::YValueStepDouble(double min, double max, double defaultValue, double newStep)
    : YValueDouble(min, max, defaultValue) {
    SetStep(newStep);
}

// Clamp multiplies by reciprocal and then by step, so the two fields must change together; write
// through here rather than to step alone.
void YValueStepDouble::SetStep(double newStep) {
    step = newStep;
    reciprocal = 1 / newStep;
}

void YValueStepDouble::ReadXml(YXmlNode& element) {
    YValueDouble::ReadXml(element);
    if (!element.HasAttribute(YHashedName::FromLiteral("step"))) return;
    // A step of 0 or less, or not finite, would put no grid or NaN into Clamp: it is ignored.
    const double read = element.GetAttribute().ToDouble();
    if (read > 0 && std::isfinite(read)) SetStep(read);
}

// Rounds to the nearest multiple of step: with step 0.01, 0.237 becomes floor(23.7 + 0.5) = 24,
// then 0.24. The finite test also covers a positive step so small that its inverse overflows. The
// base Clamp runs last and so has the final word over the snapped number.
void YValueStepDouble::Clamp() {
    if (step > 0 && std::isfinite(reciprocal)) {
        const double snapped = std::floor(*storage_ * reciprocal + 0.5) * step;
        if (snapped != *storage_) {
            *storage_ = snapped;
            written_ = 1;
        }
    }
    YValueDouble::Clamp();
}

YValueSignalGeneratorShape::YValueSignalGeneratorShape() : YValueStepDouble(0, 15, 5, 0.01) {
    inc = 0.01;
    maxinc = 0.1;
}

YString YValueSignalGeneratorShape::NumberToText(double number) const { return FormatShapeMixText(number); }

// Position 0..1 maps linearly onto the shape range 0..15, so 1/3 shows the text of shape 5.
YString YValueSignalGeneratorShape::NormalisedToText(double x) const { return FormatShapeMixText(x * 15); }

YString YValuePercents::NumberToText(double number) const { return FormatPercent(number); }

bool YValuePercents::ReadEntry(const YString& text, double& number) const {
    if (!ReadDecimalNumber(text, number)) return false;
    number *= 0.01;
    return true;
}

YString YValueVolume::NumberToText(double number) const { return FormatDecibels(number); }

bool YValueVolume::ReadEntry(const YString& text, double& number) const {
    double db = 0;
    if (!ReadDecimalNumber(text, db)) return false;
    // The factor is ln(10) / 20, which undoes the decibel formula: -20 dB gives 0.1 and 0 dB gives
    // 1.
    number = std::exp(db * 0.11512925464970228);
    return true;
}

YValuePanorama::YValuePanorama() : YValueDouble(-1, 1, 0) { origin = 0.5; }

YString YValuePanorama::NumberToText(double number) const { return FormatPanorama(number); }

// A leading number wins; "center" counts only when there is none. A plain "-30" keeps its sign and
// gives -0.3, while "-30 right" gives 0.3.
bool YValuePanorama::ReadEntry(const YString& text, double& number) const {
    double percent = 0;
    if (!ReadDecimalNumber(text, percent)) {
        if (text.FindNoCase(YString("center"), 0) < 0) return false;
        number = 0;
        return true;
    }
    number = percent * 0.01;
    if (text.FindNoCase(YString("left"), 0) >= 0) number = -std::fabs(number);
    else if (text.FindNoCase(YString("right"), 0) >= 0) number = std::fabs(number);
    return true;
}

YValuePitch::YValuePitch(const ValueSource<double>& source, double min, double max) : YValueDouble(source, min, max) {
    format = "{0;+.02}";
    origin = 0.5;
}

YString YValuePitch::NumberToText(double number) const {
    // Without this, the signed format would show zero with a sign and decimals.
    if (std::fabs(number) < 1e-10) return YString("0");
    return YValueDouble::NumberToText(number);
}

void YValueTimeMs::OpenEditor(YControl* parent) {
    ValueEditorOpener* opener = GetValueEditorOpener();
    if (opener && parent) opener->OpenTimeEditor(*parent);
}

bool YValueTimeMs::SetFromPeriod(double seconds) {
    Store(seconds);
    return true;
}

YString YValueTimeMs::NumberToText(double number) const { return FormatMilliseconds(number); }

bool YValueTimeMs::ReadEntry(const YString& text, double& number) const {
    if (!ReadDecimalNumber(text, number)) return false;
    // Milliseconds to stored seconds: "250" gives 0.25.
    number *= 0.001;
    return true;
}

}  // namespace veltrane::inline gui
