/*
 * Checks the step sequence without a window: its count, random fills, restoring, presets and the
 * arithmetic of mouse edits. A sequence writes straight into a caller's count and values or into a
 * signal generator. With a generator, edits go to the pending shape, and applying them brings the
 * active shape up to date. Quantization limits random and mouse values to evenly spaced levels,
 * and 1 turns it off.
 */
#include "editors/graph/step_sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "audio/generator/signal_generator.h"
#include "core/containers/hashed_name.h"
#include "core/random.h"
#include "core/text/utf8_codec.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace veltrane::editors {
namespace {

std::unique_ptr<YXmlNode> Parse(const std::string& text) {
    auto node = std::make_unique<YXmlNode>();
    YMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    // Writing leaves the position at the end, so the stream is rewound or the parser would find
    // nothing to read.
    stream.Seek(0, 0);
    node->ParseText(stream);
    return node;
}

// Looks at attributes of the node itself; a value kept in a child element isn't found.
bool Has(YXmlNode& node, const std::string& name) {
    YString n(name.c_str());
    YHashedName key;
    key.Set(n);
    return node.HasAttribute(key);
}

// The caller's side of a sequence without a generator. The sequence keeps these addresses, so this
// object has to outlive it.
struct Plain {
    int32_t count = 4;
    double values[32] = {};
};

TEST(StepSequence, CountAndItsDefaultAreClampedAndWrittenBack) {
    struct Case {
        int32_t given, count;
    } cases[] = {{40, 32}, {0, 2}, {-7, 2}, {5, 5}};
    for (const Case& c : cases) {
        Plain p;
        p.count = c.given;
        StepSequence s(&p.count, p.values, nullptr);
        EXPECT_EQ(p.count, c.count) << c.given;
        EXPECT_EQ(s.CountDefault(), c.count) << c.given;
    }
}

TEST(StepSequence, RandomValuesTakeTheQuantizationLevelsAndLeaveTypesAlone) {
    struct Case {
        int32_t q;
        std::set<double> levels;
    } cases[] = {{2, {-1.0, 1.0}}, {3, {-1.0, 0.0, 1.0}}};
    // Levels are 2 / (q - 1) apart across -1 to 1: two levels give the ends, three add 0. These
    // are exact in binary, so looking them up in a set of doubles works.
    audio::SignalGenerator g;
    StepSequence s(g);
    s.SetCount(32);
    for (int32_t i = 0; i < 32; ++i) g.Modulators.StepTypes[i] = i % 37;
    for (const Case& c : cases) {
        s.SetQuantization(c.q);
        // A fixed seed makes the random values the same on each run.
        SetRandomState(12345);
        s.RandomValues();
        for (int32_t i = 0; i < 32; ++i) EXPECT_TRUE(c.levels.count(s.Values()[i])) << c.q << " " << s.Values()[i];
    }
    s.SetQuantization(1);
    s.RandomValues();
    // Without quantization the values must be more varied than three levels allow, and the upper
    // end 1 is excluded.
    std::set<double> seen(s.Values(), s.Values() + 32);
    EXPECT_GT(seen.size(), 3u);
    for (double v : seen) EXPECT_TRUE(v >= -1 && v < 1) << v;
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(g.Modulators.StepTypes[i], i % 37);
}

TEST(StepSequence, RandomShapesTakeAllTypesAndLeaveValuesAlone) {
    audio::SignalGenerator g;
    StepSequence s(g);
    s.SetCount(32);
    for (int32_t i = 0; i < 32; ++i) s.Values()[i] = 0.5;
    SetRandomState(7);
    s.RandomShapes();
    for (int32_t i = 0; i < 32; ++i) {
        EXPECT_GE(g.Modulators.StepTypes[i], 0);
        EXPECT_LT(g.Modulators.StepTypes[i], 37);
        EXPECT_EQ(s.Values()[i], 0.5);
    }
    Plain p;
    StepSequence plain(&p.count, p.values, nullptr);
    int applied = 0;
    plain.OnApply = [&] { ++applied; };
    // Only a generator has step types, so here the call changes nothing and doesn't apply either.
    plain.RandomShapes();
    EXPECT_EQ(applied, 0);
}

TEST(StepSequence, RestoreBringsBackTheStateOfConstructionAndRecomputes) {
    audio::SignalGenerator g;
    g.Modulators.StepItemCount = 6;
    // Multiples of 1/64 are exact even as floats, so the restored values can be compared for
    // equality.
    for (int32_t i = 0; i < 32; ++i) g.PendingShape.StepValues[i] = i / 64.0;
    StepSequence s(g);
    int applied = 0;
    s.OnApply = [&] { ++applied; };
    s.RandomValues();
    s.RandomShapes();
    s.SetCount(20);
    s.SetStepValue(3, 0.9, 5);
    s.Restore();
    EXPECT_EQ(g.Modulators.StepItemCount, 6);
    for (int32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(g.PendingShape.StepValues[i], i / 64.0);
        EXPECT_EQ(g.ActiveShape.StepValues[i], i / 64.0);
        EXPECT_EQ(g.Modulators.StepTypes[i], 0);
    }
    // Random values, random shapes and the restore apply once each. SetCount and SetStepValue
    // don't, so their caller has to.
    EXPECT_EQ(applied, 3);
}

TEST(StepSequence, SavedPresetKeys) {
    audio::SignalGenerator g;
    g.Modulators.StepItemCount = 4;
    StepSequence s(g);
    YXmlNode node(YString("preset"));
    s.SavePreset(node);
    EXPECT_TRUE(Has(node, "Count"));
    EXPECT_FALSE(Has(node, "Quantization"));
    EXPECT_TRUE(Has(node, "Item0"));
    // All 32 values are saved whatever the count, but types only for steps in use: 0 to 3 with a
    // count of 4.
    EXPECT_TRUE(Has(node, "Item31"));
    EXPECT_TRUE(Has(node, "Types3"));
    EXPECT_FALSE(Has(node, "Types4"));
    s.SetQuantization(5);
    YXmlNode q(YString("preset"));
    s.SavePreset(q);
    EXPECT_TRUE(Has(q, "Quantization"));
}

TEST(StepSequence, LoadReadsBothFormsAndLeavesLaterTypes) {
    audio::SignalGenerator g;
    for (int32_t i = 0; i < 32; ++i) g.Modulators.StepTypes[i] = 9;
    StepSequence s(g);
    // The preset below has no quantization, so loading must take this 7 back to 1 rather than keep
    // it.
    s.SetQuantization(7);
    // Values may use a comma or a point for decimals, and may be an attribute or a child element
    // with a value attribute.
    auto node = Parse(R"(<p Count="4" Item0="0,25" Item1="0.25" Types0="3"><Item2 value="-0.5"/></p>)");
    s.LoadPreset(*node);
    EXPECT_EQ(s.Count(), 4);
    EXPECT_EQ(s.Quantization(), 1);
    EXPECT_EQ(s.Values()[0], 0.25);
    EXPECT_EQ(s.Values()[1], 0.25);
    EXPECT_EQ(s.Values()[2], -0.5);
    EXPECT_EQ(s.Values()[3], 0.0);
    EXPECT_EQ(g.Modulators.StepTypes[0], 3);
    // A missing type within the count becomes 0, while step 4 lies beyond the count and keeps its
    // 9.
    EXPECT_EQ(g.Modulators.StepTypes[1], 0);
    EXPECT_EQ(g.Modulators.StepTypes[4], 9);
    EXPECT_EQ(g.ActiveShape.StepValues[0], 0.25);
}

// The count is held to 2 to 32 and types to 0 to 36. An item may lie outside -1 to 1, as 5 does,
// but one that is infinite or not a number becomes 0.
TEST(StepSequence, OutsidePresetsAreBroughtIntoRange) {
    struct Case {
        const char* xml;
        int32_t count;
        int32_t type0;
        double item0;
    } cases[] = {
        {R"(<p Count="1000" Types0="99" Item0="5"/>)", 32, 36, 5.0},
        {R"(<p Count="-5" Types0="-3" Item0="1e999"/>)", 2, 0, 0.0},
        {R"(<p Count="abc" Item0="nan"/>)", 2, 0, 0.0},
    };
    for (const Case& c : cases) {
        audio::SignalGenerator g;
        StepSequence s(g);
        s.LoadPreset(*Parse(c.xml));
        EXPECT_EQ(s.Count(), c.count) << c.xml;
        EXPECT_EQ(g.Modulators.StepTypes[0], c.type0) << c.xml;
        EXPECT_EQ(s.Values()[0], c.item0) << c.xml;
    }
}

TEST(StepSequence, LoadFailingPartWayLeavesTheSequence) {
    Plain p;
    p.values[0] = 0.75;
    StepSequence s(&p.count, p.values, nullptr);
    int applied = 0;
    s.OnApply = [&] { ++applied; };
    // The count, quantization and first item are all readable; the load fails only at Item5, which
    // has no value attribute. Nothing read earlier may have been stored by then.
    auto node = Parse(R"(<p Count="9" Quantization="4" Item0="0.1"><Item5 other="1"/></p>)");
    EXPECT_ANY_THROW(s.LoadPreset(*node));
    EXPECT_EQ(p.count, 4);
    EXPECT_EQ(p.values[0], 0.75);
    EXPECT_EQ(s.Quantization(), 1);
    EXPECT_EQ(applied, 0);
}

TEST(StepSequence, MouseValuesSnapAndFineAdjust) {
    Plain p;
    StepSequence s(&p.count, p.values, nullptr);
    s.SetQuantization(4);
    struct Case {
        // Four levels lie at fractions 0, 1/3, 2/3 and 1. For 0.3, 0.3 * 3 = 0.9 rounds to level
        // 1, which is -1/3. Fractions outside 0 to 1 are held to the ends.
        double fraction, value;
    } cases[] = {{0.0, -1.0}, {0.1, -1.0}, {0.3, -1.0 / 3}, {0.6, 1.0 / 3}, {0.9, 1.0}, {1.5, 1.0}, {-2.0, -1.0}};
    for (const Case& c : cases) EXPECT_NEAR(s.ValueAt(c.fraction), c.value, 1e-12) << c.fraction;
    // Fine steps add 0.002 per pixel and ignore the levels: three pixels down give 0.5 - 0.006 =
    // 0.494, and 0.999 plus five pixels stops at 1.
    EXPECT_NEAR(s.FineAdjusted(0.5, 1), 0.502, 1e-12);
    EXPECT_NEAR(s.FineAdjusted(0.5, -3), 0.494, 1e-12);
    EXPECT_EQ(s.FineAdjusted(0.999, 5), 1.0);
    // A range with no height: every edit gives its one value.
    s.Minimum = s.Maximum = 0.4;
    EXPECT_EQ(s.ValueAt(0.0), 0.4);
    EXPECT_EQ(s.ValueAt(0.7), 0.4);
    EXPECT_EQ(s.FineAdjusted(0.4, 9), 0.4);
}

TEST(StepSequence, StepEditsPaintTheChosenType) {
    audio::SignalGenerator g;
    StepSequence s(g);
    // A type of -1 leaves the step's type as it is, and the value is stored rounded to float, as
    // the check against 0.1f shows.
    s.SetStepValue(2, 0.1, -1);
    EXPECT_EQ(g.Modulators.StepTypes[2], 0);
    EXPECT_EQ(s.Values()[2], static_cast<double>(0.1f));
    s.SetStepValue(2, 0.3, 5);
    EXPECT_EQ(g.Modulators.StepTypes[2], 5);
}

}  // namespace
}  // namespace veltrane::editors
