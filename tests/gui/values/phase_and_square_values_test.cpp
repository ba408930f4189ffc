/*
 * Tests two values that work on a caller's double: a phase, where 1 is a full turn of 360 degrees,
 * and a range whose position is the square root of the fraction. Bind gives the value the
 * variable's address, so the tests set the variable and read the value, or change the value and
 * read the variable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "gui/values/square_double_value.h"
#include "gui/values/value_phase.h"

using namespace veltrane;

namespace {

TEST(PhaseValue, ShowsWholeDegreesAndAPercentageAndReadsDegrees) {
    double phase = 0;
    YValuePhase value;
    value.Bind(&phase);
    value.SetRange(-1, 1);
    struct Row {
        double value;
        const char* text;
    };
    // The degrees are rounded to whole numbers while the percentage keeps more digits: 0.001 is
    // 0.36 degrees, shown as 0, but still 0.10%.
    for (const Row& row : {Row{0.25, "90\u00B0 (25.0%)"}, Row{-1, "-360\u00B0 (-100.0%)"}, Row{1, "360\u00B0 (100.0%)"},
                           Row{0.001, "0\u00B0 (0.10%)"}, Row{0, "0\u00B0 (0.00%)"}}) {
        phase = row.value;
        EXPECT_EQ(ToNative(value.ToText()), row.text) << row.value;
    }
    for (const auto& [typed, expected] : std::vector<std::pair<const char*, double>>{{"90", 0.25},
                                                                                     {"-180\u00B0", -0.5},
                                                                                     {"720", 1.0} /* clamped */,
                                                                                     {"45.5", 45.5 / 360}}) {
        // None of the rows expects 0.7, so each text has to change the phase to pass.
        phase = 0.7;
        ASSERT_TRUE(value.SetFromText(FromNative(typed))) << typed;
        EXPECT_DOUBLE_EQ(phase, expected) << typed;
    }
    phase = 0.3;
    EXPECT_FALSE(value.SetFromText(YString("north")));
    EXPECT_DOUBLE_EQ(phase, 0.3);
}

TEST(SquareDoubleValue, PositionIsTheSquareRootOfTheFraction) {
    double averaging = 1;
    YValueSquareDouble value;
    value.Bind(&averaging);
    value.format = "{0.1}x";
    value.SetRange(1, 256);
    EXPECT_EQ(ToNative(value.NormalisedToText(0.5)), "64.8x");  // 1 + 255 x 0.25
    averaging = 64.75;
    // The way back: (64.75 - 1) / 255 = 0.25, whose square root is 0.5.
    EXPECT_DOUBLE_EQ(value.GetNormalised(), 0.5);
    averaging = 0;  // below the range: position 0 (no NaN from a negative fraction)
    EXPECT_DOUBLE_EQ(value.ApplyCurve(-0.25), 0.0);
    ASSERT_TRUE(value.SetNormalised(1.0));
    EXPECT_DOUBLE_EQ(averaging, 256);
    std::vector<double> positions = {0, 0.5, 1};
    // The positions are overwritten with their numbers, on the same curve as SetNormalised.
    value.NormalisedToValues(positions.data(), 3);
    EXPECT_EQ(positions, (std::vector<double>{1, 64.75, 256}));
    std::vector<float> floats = {0.5f};
    value.NormalisedToValues(floats.data(), 1);
    EXPECT_FLOAT_EQ(floats[0], 64.75f);

    // Steps move the position evenly: one unit is 0.00025 of the travel, wherever the knob is.
    for (double start : {0.1, 0.8}) {
        value.SetNormalised(start);
        ASSERT_TRUE(value.Step(4, 0));
        EXPECT_NEAR(value.GetNormalised(), start + 0.001, 1e-12) << start;
        // Four wheel units cover the same travel as Step(4, 0), so this returns to the start.
        ASSERT_TRUE(value.StepWheel(-4));
        EXPECT_NEAR(value.GetNormalised(), start, 1e-12) << start;
    }
    value.SetNormalised(1.0);
    EXPECT_FALSE(value.Step(1, 0));
}

}  // namespace
