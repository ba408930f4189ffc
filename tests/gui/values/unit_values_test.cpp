/*
 * Tests how values with units show their number, read typed text and use hooks installed from
 * outside. Numbers are kept in a base unit, such as a fraction, a linear factor or seconds, and
 * only the texts use percent, decibels or milliseconds. The editor opener and the mix text
 * formatter are shared by all values, so the tests that install one clear it again before they
 * end.
 */
#include "gui/values/unit_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gui/values/value_editors.h"
#include "gui/values/value_text.h"
#include "tests/gui/values/value_test_util.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using valuetest::As;
using valuetest::Create;
using veltrane::test::Ascii;

// A number and its text. Most tables go from number to text; the one for ParseFrequency goes from
// text to number.
struct Shown {
    double number;
    const char* text;
};

template <class Value>
void ExpectTexts(Value& value, std::initializer_list<Shown> cases) {
    for (const Shown& c : cases) {
        value.Bind(nullptr);
        // The number is set by way of its position, so the conversion there and back is checked
        // along with the text.
        value.SetNormalised(value.ValueToNormalised(c.number));
        EXPECT_EQ(Ascii(value.ToText()), c.text) << c.number;
    }
}

TEST(UnitValues, DisplayTexts) {
    YValuePercents percents;
    ExpectTexts(percents, {{0.005, "0.50%"}, {0.25, "25.0%"}});
    YValueVolume volume;
    // The volume is a linear factor: 20 × log10(0.5) = -6.02 dB. 0 has no logarithm and gets a
    // word instead.
    ExpectTexts(volume, {{0.5, "-6.02 dB"}, {0.1, "-20.0 dB"}, {0, "silence"}, {1, "0.00 dB"}});
    YValuePanorama panorama;
    ExpectTexts(panorama, {{-0.5, "50% left"}, {0, "center"}, {0.25, "25% right"}});
    YValuePitch pitch;
    ExpectTexts(pitch, {{0, "0"}, {1.5, "+1.50"}, {-3, "-3.00"}});
    YValueTimeMs time;
    // Times are kept in seconds and shown in milliseconds.
    ExpectTexts(time, {{0.00005, "0.050 ms"}, {0.25, "250 ms"}, {0, "0 ms"}});
    EXPECT_EQ(Ascii(time.NormalisedToText(0.5)), "500 ms");
}

TEST(UnitValues, EntryTexts) {
    struct Entry {
        YValue* value;
        const char* text;
        double stored;
    };
    YValuePercents percents;
    YValueVolume volume;
    YValuePanorama panorama;
    YValueTimeMs time;
    YValuePitch pitch;
    // Bare numbers are read in the shown unit: "-6" is 10^(-6/20) = 0.501187 and "-20" is 20%
    // left. A comma works as decimal point. The panorama rows share one value, so each starts from
    // the result of the row before.
    const Entry cases[] = {
        {&percents, "25%", 0.25},      {&volume, "-6", 0.501187}, {&panorama, "50% left", -0.5},
        {&panorama, "50% right", 0.5}, {&panorama, "-20", -0.2},  {&panorama, "center", 0},
        {&time, "250", 0.25},          {&pitch, "+1.25", 1.25},   {&percents, "33,5", 0.335},
    };
    for (const Entry& c : cases) {
        // A row that stores 0 may return false; the next line still checks its number.
        EXPECT_TRUE(c.value->SetFromText(YString(c.text)) || c.stored == 0) << c.text;
        EXPECT_NEAR(dynamic_cast<YValueDouble*>(c.value)->Get(), c.stored, 1e-6) << c.text;
    }
    // Text without a number leaves each value as it was (volume no longer jumps to 0 dB).
    volume.SetFromText(YString("-6"));
    EXPECT_FALSE(volume.SetFromText(YString("loud")));
    EXPECT_NEAR(volume.Get(), 0.501187, 1e-6);
    EXPECT_FALSE(panorama.SetFromText(YString("far away")));
    // -0.5 in the range -1..1 is the position (-0.5 + 1) / 2 = 0.25.
    EXPECT_NEAR(panorama.TextToNormalised(YString("50% left")), 0.25, 1e-12);
    EXPECT_NEAR(percents.TextToNormalised(YString("40%")), 0.4, 1e-12);
}

TEST(UnitValues, PanoramaTextRoundTrips) {
    YValuePanorama panorama;
    for (double position : {-1.0, -0.5, -0.07, 0.0, 0.33, 1.0}) {
        panorama.SetNormalised(panorama.ValueToNormalised(position));
        const YString shown = panorama.ToText();
        YValuePanorama other;
        other.SetFromText(shown);
        // The text shows whole percents, so half a percent may be lost on the way.
        EXPECT_NEAR(other.Get(), position, 0.005) << Ascii(shown);
    }
    EXPECT_EQ(panorama.GetNormalisedOrigin(), 0.5);
}

TEST(UnitValues, TimeTakesATappedPeriodAndOpensItsEditor) {
    struct Opener : ValueEditorOpener {
        void OpenFrequencyEditor(YControl&, double, double) override {}
        void OpenTimeEditor(YControl&) override { ++timeEditors; }
        int timeEditors = 0;
    } opener;
    YValueTimeMs time;
    EXPECT_TRUE(time.SetFromPeriod(0.5));
    EXPECT_EQ(time.Get(), 0.5);
    SetValueEditorOpener(&opener);
    time.OpenEditor(reinterpret_cast<YControl*>(&opener));  // the opener never looks at the control
    // Without a control no editor opens, which is why the count below is 1 and not 2.
    time.OpenEditor(nullptr);
    // opener is a local object, so the installed pointer must be cleared before it goes out of
    // scope.
    SetValueEditorOpener(nullptr);
    EXPECT_EQ(opener.timeEditors, 1);
}

TEST(UnitValues, SignalGeneratorShapeUsesTheInstalledMixText) {
    SetShapeMixTextFormatter([](double position) { return YString::FromDouble(position * 100, 0); });
    auto shape = Create({{"type", "signalgeneratorshape"}});
    EXPECT_EQ(Ascii(shape->ToText()), "500");
    EXPECT_EQ(Ascii(shape->NormalisedToText(0.35)), "525");  // the position × 15
    shape->SetFromText(YString("5.257"));
    // The typed 5.257 is kept with two decimals.
    EXPECT_NEAR(As<YValueSignalGeneratorShape>(shape).Get(), 5.26, 1e-12);
    // Without a formatter the text falls back to the plain number.
    SetShapeMixTextFormatter(nullptr);
    EXPECT_EQ(Ascii(shape->ToText()), "5.26");
}

TEST(ValueTexts, FormattersAndFrequencyReading) {
    const Shown decibels[] = {{1e-11, "silence"}, {2, "6.02 dB"}, {10, "20.0 dB"}, {0.99, "-0.09 dB"}};
    for (const Shown& c : decibels) EXPECT_EQ(Ascii(FormatDecibels(c.number)), c.text) << c.number;
    const Shown hertz[] = {{440, "440.0 Hz"}, {1000, "1000 Hz"}, {12345, "12.3 kHz"}, {0.5, "0.5000 Hz"},
                           {0, "0 Hz"},       {5, "5.000 Hz"},   {50, "50.00 Hz"},    {-440, "-440.0 Hz"}};
    for (const Shown& c : hertz) EXPECT_EQ(Ascii(FormatFrequency(c.number)), c.text) << c.number;
    const Shown pans[] = {{0.004, "0% right"}, {-1, "100% left"}, {1e-11, "center"}};
    for (const Shown& c : pans) EXPECT_EQ(Ascii(FormatPanorama(c.number)), c.text) << c.number;
    // The whole "kHz", in either case and with or without a blank, multiplies by 1000. A "k" alone
    // does not, so "1.5k" reads as 1.5, and text without a number gives 0.
    const Shown readings[] = {{1500, "1.5 kHz"}, {1500, "1.5KHZ"}, {1.5, "1.5k"}, {440.5, "440,5"}, {0, "abc"}};
    for (const Shown& c : readings) EXPECT_DOUBLE_EQ(ParseFrequency(YString(c.text)), c.number) << c.text;
}

}  // namespace
