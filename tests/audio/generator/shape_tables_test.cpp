/*
 * Pins single samples of the built-in oscillator and curve tables, and the text that names a mix
 * of shapes, to exact expected values. The fixture builds the tables before each test, and the
 * tests then read them through the pointers the accessors return. An oscillator table holds one
 * cycle of 8192 samples, a curve table 1024.
 */
#include "audio/generator/shape_tables.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/text/shape_mix_text.h"
#include "core/text/utf8_codec.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

class ShapeTables : public ::testing::Test {
protected:
    // Runs before each test, so InitBuiltInTables has to bear being called again in one process.
    void SetUp() override { InitBuiltInTables(); }
};

TEST_F(ShapeTables, OscillatorSamples) {
    const float* sine = OscillatorTable(ShapeSine);
    EXPECT_EQ(sine[0], 0.0f);
    EXPECT_EQ(sine[2048], 1.0f);
    EXPECT_EQ(sine[4096], 0.0f);
    EXPECT_EQ(sine[6144], -1.0f);
    for (int32_t shape : {0, 1, 2, 3, 4, 5, 9, 10})  // the mirrored shapes are odd about 4096
        for (int32_t k = 1; k < 4096; k += 97)
            ASSERT_EQ(OscillatorTable(shape)[4096 + k], -OscillatorTable(shape)[4096 - k]);
    const float* rect = OscillatorTable(ShapeRectangle);
    struct At {
        int32_t k;
        float v;
    };
    // The rectangle's edges are ramps: 0 at either end of a half cycle and full level 15 samples
    // in, as 4095 - 15 = 4080 shows.
    for (const At a :
         {At{0, 0}, At{15, 1}, At{4080, 1}, At{4095, 0}, At{4096, 0}, At{4111, -1}, At{8176, -1}, At{8191, 0}})
        EXPECT_EQ(rect[a.k], a.v) << a.k;
    EXPECT_EQ(RawSquareTable()[0], 1.0f);
    EXPECT_EQ(RawSquareTable()[4096], -1.0f);
    EXPECT_FLOAT_EQ(OscillatorTable(ShapeNoise)[0], static_cast<float>(38 * 2.0 / 32767 - 1));
    EXPECT_FLOAT_EQ(OscillatorTable(ShapeSaw)[8191], static_cast<float>(1 - 8191 / 4096.0));
    EXPECT_EQ(OscillatorTable(ShapeRectSaw)[2048], 1.0f);
    EXPECT_EQ(OscillatorTable(ShapeRectSaw)[6144], -1.0f);
    EXPECT_FLOAT_EQ(OscillatorTable(ShapeSine4Root)[2048], 1.0f);
    EXPECT_EQ(OscillatorTable(ShapeDisharmonics)[0], 0.0f);  // faded in
    // The product wraps modulo 2^32, to 3488458550, before the exclusive or; signed int arithmetic
    // would overflow here.
    const uint32_t m = (7u * 1111917978u) ^ 0xCCDD1122u;
    EXPECT_FLOAT_EQ(OscillatorTable(ShapeMess)[7], static_cast<float>((m % 1000000u) * 2e-6 - 1));
}

TEST_F(ShapeTables, CurveSamples) {
    const float* stepRight = CurveTable(16);
    EXPECT_EQ(stepRight[511], 1.0f);
    EXPECT_EQ(stepRight[512], 0.0f);
    const float* wobble2 = CurveTable(22);
    EXPECT_EQ(wobble2[0], 0.0f);
    EXPECT_EQ(wobble2[1023], 0.0f);
    EXPECT_GT(wobble2[511], 0.79f);  // the first rise peaks just before the middle
    EXPECT_EQ(CurveTable(0)[300], 1.0f);
    EXPECT_EQ(CurveTable(2)[0], 1.0f);  // down: the up curve read backwards
    EXPECT_EQ(CurveTable(30)[0], CurveTable(22)[1023]);
    EXPECT_STREQ(CurveShapeName(36), "Wobble 4 mirror");
    EXPECT_STREQ(OscillatorShapeName(9), "Sine square root");
}

TEST_F(ShapeTables, ShapeMixText) {
    struct Case {
        double shape;
        const char* text;
    };
    // The fraction splits the weight between two neighbours, so 2.25 is 75% of shape 2 and 25% of
    // shape 3. Values outside 0 to 15 are clamped, and 4.996 shows no 0.4% part.
    for (const Case c :
         {Case{0, "Exponential"}, Case{15, "Mess"}, Case{20, "Mess"}, Case{-3, "Exponential"}, Case{4.996, "Sine"},
          Case{2.25, "75% Sine power 8, 25% Sine power 4"}, Case{5.3, "70% Sine, 30% Harmonics"}})
        EXPECT_EQ(ToNative(FormatShapeMixText(c.shape)), c.text) << c.shape;
    // The value types show the same text once the tables are built.
    EXPECT_EQ(ToNative(::FormatShapeMixText(5.3)), "70% Sine, 30% Harmonics");
}

}  // namespace
}  // namespace veltrane::audio
