// The 2-D vector kernels the OpenGL drawer's polylines use, through the dispatch.
#include <gtest/gtest.h>

#include "kernels/kernels.h"

using namespace veltrane;

namespace {

TEST(Vector2DKernelsTest, NormalizeAndPerpendicular) {
    double v[6] = {3, 4, 0, 0, 1e-6, 0};
    veltrane::kernels::NormalizeVectors2D(v, v, 3);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[1], 0.8);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_EQ(v[3], 0.0);
    EXPECT_NEAR(v[4], 0.1, 1e-12);  // below the floor of 1e-10 for the squared length
    EXPECT_EQ(v[5], 0.0);
    double out[6] = {};
    veltrane::kernels::PerpendicularVectors2D(out, v, 3);
    EXPECT_DOUBLE_EQ(out[0], -0.8);
    EXPECT_DOUBLE_EQ(out[1], 0.6);
}

}  // namespace
