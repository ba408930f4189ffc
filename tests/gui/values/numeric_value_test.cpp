/*
 * Exercises the numeric values: how definition attributes become number, default and increments,
 * and how steps, positions, texts and settings then move the number. Values are built directly as
 * (min, max, number), where the number also becomes the default, or from attributes through
 * Create. Input beyond the range ends at its nearest limit, and unreadable text leaves the number
 * alone. Step, StepWheel and ResetToDefault return false when the number stays where it is.
 */
#include "gui/values/numeric_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui/values/unit_values.h"
#include "tests/gui/values/value_test_util.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using valuetest::As;
using valuetest::Create;
using veltrane::test::Ascii;

TEST(NumericValue, DefinitionDefaultsAndIncrements) {
    struct Case {
        valuetest::Attributes attributes;
        double number, defaultValue, inc, maxinc;
    };
    // Without a given inc, it is the range divided by 4000, and maxinc is ten times inc: an int32
    // with max 100000 gets 25 and 250. With max 100 the quotient would be 0.025, which an int type
    // raises to 1. A "value" without a "default" also sets the default, as the row with 0.5 shows,
    // while 0.7 with default 0.2 keeps both.
    const Case cases[] = {
        {{{"type", "double"}}, 0, 0, 0.00025, 0.0025},
        {{{"type", "double"}, {"value", "0.5"}}, 0.5, 0.5, 0.00025, 0.0025},
        {{{"type", "double"}, {"default", "0.2"}, {"value", "0.7"}}, 0.7, 0.2, 0.00025, 0.0025},
        {{{"type", "double"}, {"inc", "0.1"}}, 0, 0, 0.1, 0.1},  // maxinc at least the given inc
        {{{"type", "double"}, {"inc", "0.1"}, {"maxinc", "0.5"}}, 0, 0, 0.1, 0.5},
        {{{"type", "int"}, {"max", "100"}}, 0, 0, 1, 10},
        {{{"type", "int32"}, {"max", "100000"}}, 0, 0, 25, 250},
        {{{"type", "pitch"}}, 0, 0, 0.006, 0.06},
        {{{"type", "signalgeneratorshape"}}, 5, 5, 0.00375, 0.0375},
        {{{"type", "frequencylinear"}}, 1000, 1000, 4.995, 49.95},
        {{{"type", "frequencylog"}}, std::log10(440.0), std::log10(440.0), 0.00075, 0.0075},
        {{{"type", "volume"}}, 1, 1, 0.00025, 0.0025},
        {{{"type", "panorama"}}, 0, 0, 0.0005, 0.005},
    };
    for (const Case& c : cases) {
        auto value = Create(c.attributes);
        ASSERT_TRUE(value);
        SCOPED_TRACE(Ascii(value->ToText()));
        // The int rows are picked out first, because the reference cast in As throws std::bad_cast
        // for a value of another type. They compare the increments only.
        if (auto* i = dynamic_cast<YValueInt32*>(value.get())) {
            EXPECT_EQ(i->inc, c.inc);
            EXPECT_EQ(i->maxinc, c.maxinc);
            continue;
        }
        auto& number = As<YValueNumber<double>>(value);
        EXPECT_NEAR(number.Get(), c.number, 1e-12);
        EXPECT_NEAR(number.defaultValue, c.defaultValue, 1e-12);
        EXPECT_NEAR(number.inc, c.inc, 1e-12);
        EXPECT_NEAR(number.maxinc, c.maxinc, 1e-12);
    }
}

TEST(NumericValue, StepsAndWheel) {
    YValueDouble real;  // 0..1, inc 0.00025, maxinc 0.0025
    // Step(units, shift) moves by units times inc × 2^shift: 0.00025 × 8 = 0.002.
    EXPECT_TRUE(real.Step(1, 3));
    EXPECT_NEAR(real.Get(), 0.002, 1e-12);
    // 0.00025 × 16 would be 0.004, so the cap of 0.0025 applies and 0.002 becomes 0.0045.
    real.Step(1, 4);  // capped by maxinc
    EXPECT_NEAR(real.Get(), 0.0045, 1e-12);
    real.StepWheel(4);  // four incs for a real value
    EXPECT_NEAR(real.Get(), 0.0055, 1e-12);
    EXPECT_FALSE(real.StepWheel(0));

    YValueInt32 integer(0, 100, 50);
    // An integer moves one inc per four wheel units, but at least one inc for any units other than
    // 0. The rows build on each other from 50: 4 gives +1, 2 is raised to +1, -8 gives -2, 0 gives
    // nothing and -3 gives -1.
    struct {
        int32_t units, expected;
    } wheel[] = {{4, 51}, {2, 52}, {-8, 50}, {0, 50}, {-3, 49}};
    for (const auto& w : wheel) {
        integer.StepWheel(w.units);
        EXPECT_EQ(integer.Get(), w.expected) << w.units;
    }
    EXPECT_TRUE(integer.Step(1, 3));  // inc 1 << 3 = 8, capped at maxinc 10
    EXPECT_EQ(integer.Get(), 57);
    EXPECT_TRUE(integer.Step(-10, 0));
    EXPECT_EQ(integer.Get(), 47);
    // The cap holds for each unit and not for the whole step: 100 units × 10 would add 1000 to 47,
    // and the range then limits the result to 100.
    EXPECT_TRUE(integer.Step(100, 10));  // clamped at max
    EXPECT_EQ(integer.Get(), 100);
    EXPECT_FALSE(integer.Step(1, 0));
}

TEST(NumericValue, StepsSaturateAtTheStorageLimits) {
    YValueInt16 small(std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), 32000);
    // 65535 / 4000 is 16.38, cut to 16.
    EXPECT_EQ(small.inc, 16);
    // With the cap at 160 per unit this asks for 160000 more, far beyond int16, and must stop at
    // the limit instead of wrapping to a negative number.
    small.Step(1000, 20);
    EXPECT_EQ(small.Get(), std::numeric_limits<int16_t>::max());
    // The lowest int32 has no positive counterpart, so code that negates the units would overflow.
    // Only the sign of the result is checked.
    small.StepWheel(std::numeric_limits<int32_t>::min());
    EXPECT_LT(small.Get(), 0);

    YValueInt64 wide(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 0);
    EXPECT_GT(wide.inc, 0);  // the full range does not overflow the derivation
    EXPECT_EQ(wide.maxinc, 10 * wide.inc);
    EXPECT_EQ(wide.GetItemCount(), std::numeric_limits<int32_t>::max());  // no negation of the lowest
    // A shift of 70 is wider than the 64-bit type, where a plain C++ shift is undefined; the step
    // has to behave as if capped and then stop at the limit.
    wide.Step(std::numeric_limits<int32_t>::max(), 70);
    EXPECT_EQ(wide.Get(), std::numeric_limits<int64_t>::max());
    wide.Step(std::numeric_limits<int32_t>::min(), 70);
    EXPECT_EQ(wide.Get(), std::numeric_limits<int64_t>::min());

    YValueInt32 full(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0);
    EXPECT_EQ(full.GetItemCount(), std::numeric_limits<int32_t>::max());
    full.SetNormalised(1e300);  // far outside 0..1: the largest number, not an overflow
    EXPECT_EQ(full.Get(), std::numeric_limits<int32_t>::max());

    // max - min is infinite here, so inc is expected to be held at the largest finite double, and
    // maxinc must stay finite although ten times inc would not.
    YValueDouble huge(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0);
    EXPECT_EQ(huge.inc, std::numeric_limits<double>::max());
    EXPECT_TRUE(std::isfinite(huge.maxinc));
    huge.Step(1000, 100);
    EXPECT_EQ(huge.Get(), std::numeric_limits<double>::max());
}

TEST(NumericValue, NormalisedPositionsAndItems) {
    YValueInt32 integer(0, 3, 0);
    integer.SetNormalised(0.5);  // 3 × 0.5 + 0.5, truncated
    EXPECT_EQ(integer.Get(), 2);
    // An integer has one item per number, max - min + 1 = 4, and the item index counts from min.
    EXPECT_EQ(integer.GetItemCount(), 4);
    EXPECT_EQ(Ascii(static_cast<const YPlainCaption*>(integer.GetItemCaption(1).Get())->Text()), "1");
    EXPECT_TRUE(integer.SetItemIndex(3));
    EXPECT_EQ(integer.Get(), 3);

    YValueDouble real;
    real.SetNormalised(0.3);
    EXPECT_NEAR(real.GetNormalisedQuantised(), 0.3, 1e-12);  // steps 0
    real.steps = 1;
    EXPECT_NEAR(real.GetNormalisedQuantised(), 0.3, 1e-12);
    // steps is the number of positions, ends included: 5 gives 0, 0.25, 0.5, 0.75 and 1, so 0.3
    // goes to 0.25. With 1 there would be no gap between positions to divide by, so the position
    // passes through as with 0.
    real.steps = 5;
    EXPECT_NEAR(real.GetNormalisedQuantised(), 0.25, 1e-12);
    EXPECT_EQ(real.GetItemCount(), 0);
    real.SetItemIndex(7);  // no items: min
    EXPECT_EQ(real.Get(), 0);

    // min equals max, so the position would be 0 / 0; the expected answer is 0 and not NaN.
    YValueDouble flat(2, 2, 2);
    EXPECT_EQ(flat.GetNormalised(), 0);

    double positions[3] = {0, 0.5, 1};
    // The array is converted in place, from positions to numbers: 10 + 0.5 × 10 = 15.
    YValueDouble(10, 20, 10).NormalisedToValues(positions, 3);
    EXPECT_DOUBLE_EQ(positions[1], 15);
    EXPECT_DOUBLE_EQ(positions[2], 20);
    float floats[2] = {0.25f, 2.0f};  // not limited
    YValueFloat(0, 4, 0).NormalisedToValues(floats, 2);
    EXPECT_FLOAT_EQ(floats[0], 1);
    EXPECT_FLOAT_EQ(floats[1], 8);
}

TEST(NumericValue, DefaultsAndSettingsTexts) {
    YValueDouble real(0, 1, 0.5);
    // The text is 1e-11 away from the default and still counts as the default, so rounding noise
    // does not make a value look changed.
    real.SetFromText(YString("0.50000000001"));
    EXPECT_TRUE(real.IsDefault());
    real.SetFromText(YString("0.6"));
    EXPECT_FALSE(real.IsDefault());
    EXPECT_TRUE(real.ResetToDefault());
    EXPECT_FALSE(real.ResetToDefault());

    YValueFloat f(0, 1, 0.25f);
    // A float is saved with eight decimals, so 0.25 is padded with zeros. The double below is
    // written without padding.
    EXPECT_EQ(Ascii(f.GetSettingsText()), "0.25000000");
    f.SetFromText(YString("0.0000001"));
    EXPECT_EQ(Ascii(f.GetSettingsText()), "0.00000000");
    YValueDouble d(0, 2e6, 1234567.891);
    EXPECT_EQ(Ascii(d.GetSettingsText()), "1234567.891");
    YValueInt32 i(-100, 100, -42);
    EXPECT_EQ(Ascii(i.GetSettingsText()), "-42");
    // Reading stops at the first character that is not part of the number, so the digits before it
    // still count.
    i.SetSettingsText(YString("17abc"));
    EXPECT_EQ(i.Get(), 17);
}

TEST(NumericValue, UnreadableTextLeavesTheValueUnchanged) {
    YValueDouble real(0, 1, 0.5);
    EXPECT_FALSE(real.SetFromText(YString("abc")));
    EXPECT_EQ(real.Get(), 0.5);
    real.SetSettingsText(YString("-"));
    EXPECT_EQ(real.Get(), 0.5);
    // There is no current position to fall back on here: unreadable text gives 0, although the
    // value itself stands at 0.5.
    EXPECT_EQ(real.TextToNormalised(YString("abc")), 0);

    YValueInt32 integer(0, 10, 5);
    // The integer reader wants an optional minus and then digits at once, so a plus sign, a
    // leading blank or a lone minus makes the text unreadable.
    for (const char* text : {"", "-", "+3", " 3", "x"}) {
        EXPECT_FALSE(integer.SetFromText(YString(text))) << text;
        EXPECT_EQ(integer.Get(), 5);
    }
    EXPECT_TRUE(integer.SetFromText(YString("-7")));  // read, then clamped
    EXPECT_EQ(integer.Get(), 0);

    YValueDouble formatted(0, 1000, 1);
    formatted.format = "{0} Hz";
    EXPECT_FALSE(formatted.SetFromText(YString("fast")));
    EXPECT_EQ(formatted.Get(), 1);
    EXPECT_TRUE(formatted.SetFromText(YString("250 Hz")));
    EXPECT_EQ(formatted.Get(), 250);
    EXPECT_EQ(Ascii(formatted.ToText()), "250.0000 Hz");
}

TEST(NumericValue, ExchangeSettingsWritesOnlyChangesAndResetsMissingOnes) {
    auto value = Create({{"type", "double"}, {"id", "Gain"}, {"default", "0.25"}});
    YXmlNode settings(YString("settings"));
    // true writes and false reads. The number still equals its default of 0.25, so no attribute is
    // written.
    value->ExchangeSettings(true, settings);
    EXPECT_EQ(settings.Attributes().Count(), 0);
    value->SetNormalised(0.75);
    value->ExchangeSettings(true, settings);
    YString text;
    settings.GetAttributeText(text, YHashedName::FromLiteral("gain"), YString());
    EXPECT_EQ(Ascii(text), "0.75");

    // The id differs in case from the one that was saved, and the setting is still found.
    auto loaded = Create({{"type", "double"}, {"id", "gain"}, {"default", "0.25"}});
    loaded->ExchangeSettings(false, settings);
    EXPECT_EQ(As<YValueDouble>(loaded).Get(), 0.75);
    YXmlNode empty(YString("settings"));
    // A missing attribute has to mean the default, because that is how a default is saved; keeping
    // 0.75 would bring back the wrong state.
    loaded->ExchangeSettings(false, empty);
    EXPECT_EQ(As<YValueDouble>(loaded).Get(), 0.25);
}

TEST(NumericValue, ValueSourceBindsTheOwnersNumber) {
    double owned = 7;
    // The source holds a number, the owner's variable and a flag. With a variable given, the value
    // works on it directly: 7 becomes the default before the range 0..5 clamps the variable to 5.
    YValueNumber<double> bound(ValueSource<double>{0, &owned, false}, 0, 5);
    EXPECT_EQ(owned, 5);  // clamped in place
    EXPECT_EQ(bound.defaultValue, 7);
    bound.SetNormalised(0.2);
    EXPECT_DOUBLE_EQ(owned, 1);

    YValueNumber<double> own(ValueSource<double>{3, nullptr, false}, 0, 5);  // not written: stays 0
    EXPECT_EQ(own.Get(), 0);
    EXPECT_FALSE(own.WasWritten());
    // Without a variable the flag decides: true takes the 3 and marks the value as written.
    YValueNumber<double> taken(ValueSource<double>{3, nullptr, true}, 0, 5);
    EXPECT_EQ(taken.Get(), 3);
    EXPECT_TRUE(taken.WasWritten());
}

TEST(NumericValue, StepDoubleSnapsToItsGrid) {
    YValueStepDouble step(0, 1, 0, 0.25);
    struct {
        double input, stored;
    } cases[] = {{0.37, 0.25}, {0.38, 0.5}, {0.125, 0.25}, {1.2, 1}};
    // The text is rounded to the nearest multiple of 0.25: 0.37 is 1.48 steps and goes to 1, 0.38
    // is 1.52 and goes to 2. The half step 0.125 goes up, and 1.2 ends at max.
    for (const auto& c : cases) {
        step.SetFromText(YString::FromDouble(c.input, 4));
        EXPECT_DOUBLE_EQ(step.Get(), c.stored) << c.input;
    }
    // "step" is read last, so the definition's number meets the new grid at the next Clamp.
    auto fromDefinition = Create({{"type", "stepdouble"}, {"step", "0.1"}, {"max", "10"}, {"value", "3.14"}});
    EXPECT_DOUBLE_EQ(As<YValueStepDouble>(fromDefinition).Get(), 3.14);
    fromDefinition->Clamp();
    EXPECT_NEAR(As<YValueStepDouble>(fromDefinition).Get(), 3.1, 1e-12);
    // A "step" of 0 or less, or not finite, is ignored: the grid stays, no NaN.
    for (const char* bad : {"0", "-0.5", "nan", "inf", "1e999"}) {
        auto kept = Create({{"type", "stepdouble"}, {"step", "0.25"}, {"value", "0.5"}});
        YValueStepDouble& value = As<YValueStepDouble>(kept);
        value.ReadXml(*valuetest::Element({{"step", bad}}));
        EXPECT_EQ(value.step, 0.25) << bad;
        // reciprocal is 1 / step, so it must stay in line with the step that was kept.
        EXPECT_EQ(value.reciprocal, 4) << bad;
        value.SetFromText(YString("0.38"));
        EXPECT_DOUBLE_EQ(value.Get(), 0.5) << bad;
    }
    YValueStepDouble noGrid(0, 1, 0, 0);  // a zero step leaves the number as it is
    noGrid.SetFromText(YString("0.3"));
    EXPECT_DOUBLE_EQ(noGrid.Get(), 0.3);
}

}  // namespace
