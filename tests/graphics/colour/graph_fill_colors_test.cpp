/*
 * Checks that a pair of curve and base colours compares with alpha included, and that scaling
 * touches alpha alone, rounding down and clamping.
 */
#include "graphics/colour/graph_fill_colors.h"

#include <gtest/gtest.h>

using namespace veltrane;

namespace {

TEST(GraphFillColorsTest, UniformAndScaledAlpha) {
    GraphFillColors c(0xFF102030, 0x01102030);
    EXPECT_FALSE(c.IsUniform());  // alpha counts
    EXPECT_EQ(c.GetCurveColor(0.3), 0xFF102030u);
    EXPECT_EQ(c.GetBaseColor(0.9), 0x01102030u);
    c.ScaleAlpha(0.5);
    EXPECT_EQ(c.CurveColor, 0x7F102030u);
    EXPECT_EQ(c.BaseColor, 0x00102030u);
    GraphFillColors d(0xC8ABCDEF, 0xC8ABCDEF);
    EXPECT_TRUE(d.IsUniform());
    // Alpha 200 x 2 = 400 is clamped to 255.
    d.ScaleAlpha(2);
    EXPECT_EQ(d.CurveColor, 0xFFABCDEFu);
    d.ScaleAlpha(-1);
    EXPECT_EQ(d.BaseColor, 0x00ABCDEFu);
}

}  // namespace
