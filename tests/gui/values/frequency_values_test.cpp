/*
 * Checks three kinds of frequency value: one in Hz on a logarithmic scale, one in Hz on a linear
 * scale, and one that stores the base-10 logarithm of the frequency. Each is driven through
 * positions, texts, tapped periods or the wheel, and the tests look at what is stored afterwards.
 * The last test installs a recording opener to see which ranges reach the frequency editor.
 */
#include "gui/values/frequency_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "gui/values/value_editors.h"
#include "tests/gui/values/value_test_util.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using valuetest::As;
using valuetest::Create;
using veltrane::test::Ascii;

// Stands in for the editor and keeps the ranges in the order of the calls. Time editors leave no
// trace, so the size of ranges counts frequency editors alone.
struct RecordingOpener : ValueEditorOpener {
    void OpenFrequencyEditor(YControl&, double min, double max) override { ranges.emplace_back(min, max); }
    void OpenTimeEditor(YControl&) override {}
    std::vector<std::pair<double, double>> ranges;
};

// The opener ignores its control argument, so the pointer serves merely as an address to pass
// along.
YControl* SomePopup(RecordingOpener& opener) { return reinterpret_cast<YControl*>(&opener); }

TEST(FrequencyValues, LogarithmicAndLinearPositions) {
    YValueFrequency frequency;
    // On the logarithmic scale a position p stands for 20 * 1000^p, so 0.5 gives 20 * 31.6228 =
    // 632.456. For 40000 the position is log10(2000) / 3 = 1.1003, beyond the end.
    EXPECT_NEAR(frequency.ValueToNormalised(632.456), 0.5, 1e-5);
    EXPECT_NEAR(frequency.ValueToNormalised(40000), 1.1003, 1e-4);  // not limited
    // The lower side is limited, unlike the upper one: 10 Hz gives 0 and not a negative position,
    // and NaN gives 0 too.
    EXPECT_EQ(frequency.ValueToNormalised(10), 0);
    EXPECT_EQ(frequency.ValueToNormalised(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_NEAR(frequency.NormalisedToValue(0.5), 632.456, 1e-3);
    // Linear midpoint: 20 + 0.5 * 19980 = 10010.
    EXPECT_NEAR(YValueFrequencyLinear().NormalisedToValue(0.5), 10010, 1e-9);

    double positions[2] = {0, 0.5};
    // The array is converted in place; each position is overwritten by its frequency.
    frequency.NormalisedToValues(positions, 2);
    EXPECT_NEAR(positions[0], 20, 1e-9);
    EXPECT_NEAR(positions[1], 632.456, 1e-3);
    float floats[1] = {1};
    frequency.NormalisedToValues(floats, 1);
    EXPECT_NEAR(floats[0], 20000, 0.5);
}

TEST(FrequencyValues, TextsAndEntries) {
    auto linear = Create({{"type", "frequencylinear"}});
    EXPECT_EQ(Ascii(linear->ToText()), "1000 Hz");
    struct {
        const char* text;
        // Only the full unit "kHz" multiplies by 1000. "1.5k" is read as 1.5 and raised to the
        // minimum of 20. A comma is accepted as the decimal sign.
        double stored;
    } entries[] = {{"1.5 kHz", 1500}, {"1.5k", 20}, {"440,5", 440.5}, {"12345", 12345}};
    for (const auto& e : entries) {
        linear->SetFromText(YString(e.text));
        EXPECT_DOUBLE_EQ(As<YValueFrequencyLinear>(linear).Get(), e.stored) << e.text;
    }
    // The text is rounded to one decimal in kHz, while the stored value keeps all of 12345.
    EXPECT_EQ(Ascii(linear->ToText()), "12.3 kHz");
    EXPECT_FALSE(linear->SetFromText(YString("high")));  // no number: unchanged
    EXPECT_DOUBLE_EQ(As<YValueFrequencyLinear>(linear).Get(), 12345);

    auto log = Create({{"type", "frequencylog"}});
    EXPECT_EQ(Ascii(log->ToText()), "440.0 Hz");
    // Zero and negative frequencies have no logarithm, so the entry is refused and the value stays
    // as it was.
    EXPECT_FALSE(log->SetFromText(YString("0 Hz")));
    EXPECT_FALSE(log->SetFromText(YString("-5")));
    EXPECT_TRUE(log->SetFromText(YString("1 kHz")));
    // The stored number is the logarithm: 1 kHz is log10(1000) = 3.
    EXPECT_DOUBLE_EQ(As<YValueFrequencyLog>(log).Get(), 3);
    // Unlike SetFromText, this conversion cannot refuse, so 0 Hz maps to the lowest position.
    EXPECT_EQ(log->TextToNormalised(YString("0")), 0);
    EXPECT_NEAR(log->TextToNormalised(YString("20000")), 1, 1e-12);
}

TEST(FrequencyValues, TappedPeriods) {
    YValueFrequency frequency;
    // The period is in seconds and the frequency its reciprocal: 1 / 0.002 = 500 Hz. A period of
    // zero is refused, and the logarithmic kind also turns down 1e-11.
    EXPECT_TRUE(frequency.SetFromPeriod(0.002));
    EXPECT_DOUBLE_EQ(frequency.Get(), 500);
    EXPECT_FALSE(frequency.SetFromPeriod(0));
    YValueFrequencyLog log;
    EXPECT_TRUE(log.SetFromPeriod(0.002));
    EXPECT_DOUBLE_EQ(log.Get(), std::log10(500.0));
    EXPECT_FALSE(log.SetFromPeriod(1e-11));
}

TEST(FrequencyValues, BareFrequencyKeepsItsDefaultOfZero) {
    auto frequency = Create({{"type", "frequency"}});
    auto& f = As<YValueFrequency>(frequency);
    EXPECT_EQ(f.Get(), 20);
    EXPECT_EQ(f.defaultValue, 0);
    // The value was raised to the minimum of 20 but the default stayed 0, so the two differ from
    // the start.
    EXPECT_FALSE(f.IsDefault());
    f.ResetToDefault();  // 0, which Clamp turns back into 20 Hz
    EXPECT_EQ(f.Get(), 20);
    auto given = Create({{"type", "frequency"}, {"value", "440"}});
    // A "value" given without a "default" becomes the default as well.
    EXPECT_TRUE(given->IsDefault());
}

TEST(FrequencyValues, MinimumOfZeroGivesPositionsNotNaN) {
    // A logarithmic scale cannot start at 0, since the ratio to the minimum is undefined there.
    // Positions must still be numbers and not negative, and the maximum must still map to 1.
    auto frequency = Create({{"type", "frequency"}, {"min", "0"}, {"max", "1000"}});
    auto& f = As<YValueFrequency>(frequency);
    for (double hz : {0.0, 0.0005, 1.0, 1000.0}) {
        const double position = f.ValueToNormalised(hz);
        EXPECT_FALSE(std::isnan(position)) << hz;
        EXPECT_GE(position, 0) << hz;
    }
    EXPECT_NEAR(f.ValueToNormalised(1000), 1, 1e-12);
    f.SetNormalised(0.5);
    EXPECT_FALSE(std::isnan(f.Get()));
    EXPECT_FALSE(std::isnan(f.GetNormalised()));
}

TEST(FrequencyValues, WheelMovesThePosition) {
    // 632.456 Hz sits at position 0.5, and four wheel units add 0.001 to it, which is 0.00025 per
    // unit.
    YValueFrequency frequency(ValueSource<double>{632.456, nullptr, true}, 20, 20000);
    EXPECT_TRUE(frequency.StepWheel(4));
    EXPECT_NEAR(frequency.GetNormalised(), 0.501, 1e-6);
    YValueFrequencyLinear linear;
    linear.StepWheel(-4000);  // limited at position 0
    EXPECT_DOUBLE_EQ(linear.Get(), 20);
    YValueFrequencyLog log;
    // Two units raise the stored logarithm by 0.0015, or 0.00075 each.
    log.StepWheel(2);  // as a double: n × inc
    EXPECT_NEAR(log.Get(), std::log10(440.0) + 0.0015, 1e-12);
}

TEST(FrequencyValues, EditorOnlyForAudibleRanges) {
    RecordingOpener opener;
    SetValueEditorOpener(&opener);
    // The limits of this kind are logarithms: 2 and 3 reach the opener as 100 and 1000 Hz. The
    // next range, 25000 to 30000, lies above hearing and opens nothing.
    Create({{"type", "frequencylog"}, {"min", "2"}, {"max", "3"}})->OpenEditor(SomePopup(opener));
    Create({{"type", "frequency"}, {"min", "25000"}, {"max", "30000"}})->OpenEditor(SomePopup(opener));
    Create({{"type", "frequencylinear"}})->OpenEditor(SomePopup(opener));
    // The opener is a local object, so it is unregistered before the ASSERT below, which can leave
    // the test early.
    SetValueEditorOpener(nullptr);
    ASSERT_EQ(opener.ranges.size(), 2u);
    EXPECT_NEAR(opener.ranges[0].first, 100, 1e-9);
    EXPECT_NEAR(opener.ranges[0].second, 1000, 1e-9);
    EXPECT_EQ(opener.ranges[1], std::make_pair(20.0, 20000.0));
}

}  // namespace
