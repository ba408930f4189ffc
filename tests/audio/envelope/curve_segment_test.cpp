/*
 * Checks the segment shapes one at a time, without an envelope around them. A shape's Setup fills
 * a CurveSegment from its points and shape values, and the segment then answers ValueAt and the
 * slope calls for one position and the Render calls for many. The early tests compare single
 * positions with hand-computed numbers; the last one takes ValueAt as the reference for the bulk
 * forms.
 */
#include "audio/envelope/curve_segment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace veltrane;

namespace veltrane::audio {
namespace {

// The chord from A to B rises 0.6 over a width of 0.6, so it is y = x - 0.1 with slope 1, and the
// expected values below rest on that.
constexpr CurvePoint A{0.2, 0.1}, B{0.8, 0.7};

// Every curved shape is the straight line at curvature 0.
TEST(CurveSegmentTest, CurvedShapesAreStraightAtZeroCurvature) {
    CurveSegment s[6];
    QuadraticSegment::Setup(s[0], A, B, 0);
    QuarticSegment::Setup(s[1], A, B, 0);
    PowerSegment::Setup(s[2], A, B, 0);
    BezierSegment::Setup(s[3], A, B, 0, 0);
    DoubleQuarticSegment::Setup(s[4], A, B, 0);
    DoublePowerSegment::Setup(s[5], A, B, 0);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(s[k].End, B.x);
        for (double x = 0.2; x <= 0.8; x += 0.05) EXPECT_NEAR(s[k].ValueAt(x), x - 0.1, 1e-9) << k << " " << x;
    }
    EXPECT_TRUE(s[3].As<kernels::SegmentBezierBlock>().PlainQuadratic);  // control point midway
}

TEST(CurveSegmentTest, QuadraticSlopesAndEnds) {
    CurveSegment s;
    QuadraticSegment::Setup(s, A, B, 1);  // starts flat, ends with twice the chord's slope
    EXPECT_NEAR(s.SlopeRight(A.x), 0, 1e-12);
    EXPECT_NEAR(s.SlopeLeft(B.x), 2, 1e-12);
    EXPECT_NEAR(s.ValueAt(B.x), B.y, 1e-12);
    // Negative curvature turns the bend round, so the flat end is now at B.
    QuadraticSegment::Setup(s, A, B, -1);
    EXPECT_NEAR(s.SlopeLeft(B.x), 0, 1e-12);
}

TEST(CurveSegmentTest, PairShapesUseSecondPartFromSplit) {
    for (int kind = 0; kind < 2; ++kind) {
        CurveSegment s;
        if (kind == 0) DoubleQuarticSegment::Setup(s, A, B, 0.7);
        else DoublePowerSegment::Setup(s, A, B, 0.7);
        EXPECT_NEAR(s.ValueAt(0.5), 0.4, 1e-9);
        EXPECT_NEAR(s.ValueAt(0.8), 0.7, 1e-9);
        float out[3];
        s.RenderFloat(out, 0.4, 0.1, 3);  // 0.5 is rendered with the first part
        EXPECT_NEAR(out[1], 0.4f, 1e-5);
        EXPECT_NEAR(out[0], s.ValueAt(0.4), 1e-5);
        EXPECT_NEAR(out[2], s.ValueAt(0.6), 1e-5);
    }
}

TEST(CurveSegmentTest, QuarticNarrowerThanMinimumIsScaledAsMinimum) {
    CurveSegment s;
    QuarticSegment::Setup(s, {0, 0}, {1e-7, 1}, 0.5);
    const auto& b = s.As<kernels::SegmentQuarticBlock>();
    // The width 1e-7 is below the minimum of 1e-5, so the factor is 0.5 / 1e-5 = 50000 and not 0.5
    // / 1e-7 = 5000000.
    EXPECT_NEAR(b.C1, 0.5 / 1e-5, 1e-6);
}

TEST(CurveSegmentTest, RepeatingShapes) {
    CurveSegment s;
    StairsSegment::Setup(s, {0, 0}, {1, 1}, RepeatCount(0.1, true));  // n = 1: constant
    EXPECT_EQ(s.ValueAt(0.99), 0);
    const double n = RepeatCount(0.2, false);
    EXPECT_NEAR(n, 2.56, 1e-12);
    // The value is floor(x * n) / n here: x 0.5 gives 1.28, so one step up, and x 0.9 gives 2.304,
    // so two. With a fractional n the top step stays below the second point's y.
    StairsSegment::Setup(s, {0, 0}, {1, 1}, n);
    EXPECT_NEAR(s.ValueAt(0.1), 0, 1e-12);
    EXPECT_NEAR(s.ValueAt(0.5), 1 / 2.56, 1e-12);
    EXPECT_NEAR(s.ValueAt(0.9), 2 / 2.56, 1e-12);

    PulsesSegment::Setup(s, {0, 0}, {1, 1}, RepeatCount(0.5, true), 0.5);
    int changes = 0;
    double last = s.ValueAt(0.001);
    EXPECT_EQ(last, 1);  // begins at y1
    for (int i = 1; i < 3200; ++i) {
        // A half period is 100 samples wide, and the half-sample offset keeps samples off the
        // edges, so rounding cannot add or lose a change.
        const double v = s.ValueAt((i + 0.5) / 3200.0);
        changes += v != last;
        last = v;
    }
    EXPECT_EQ(changes, 31);  // 32 half periods
    // The sign picks the starting level: negative begins at the first point's y, positive at the
    // second's.
    PulsesSegment::Setup(s, {0, 0}, {1, 1}, 16, -0.5);
    EXPECT_EQ(s.ValueAt(0.001), 0);

    TrianglesSegment::Setup(s, {0, 0}, {1, 1}, 3, 0.3);
    EXPECT_NEAR(s.ValueAt(1 - 1e-12), 1, 1e-9);  // ends on a peak
    SinesSegment::Setup(s, {0, 0.2}, {1, 0.6}, 2, 0.3);
    EXPECT_NEAR(s.ValueAt(0), 0.2, 1e-12);
    EXPECT_NEAR(s.ValueAt(1), 0.6, 1e-12);
    SawSegment::Setup(s, {0, 0.2}, {1, 0.6}, 2, -0.3);
    EXPECT_NEAR(s.ValueAt(0), 0.6, 1e-12);
}

TEST(CurveSegmentTest, BellAddsAndConstantHonoursZeroCount) {
    CurveSegment bell;
    BellSegment::Setup(bell, {0.5, 1}, 0, 0.5, 0, 1);
    EXPECT_NEAR(bell.ValueAt(0.5), 1, 1e-12);
    std::vector<float> out(16, 0.f);
    // A bell is added to what the buffer already holds, so the caller zeroes it first, and a
    // second render doubles the samples.
    bell.RenderFloat(out.data(), 0.3, 0.025, 16);
    const std::vector<float> once = out;
    bell.RenderFloat(out.data(), 0.3, 0.025, 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(once[i], bell.ValueAt(0.3 + i * 0.025), 1e-5);
        EXPECT_NEAR(out[i], 2 * once[i], 1e-5);
    }
    CurveSegment c;
    ConstantSegment::Setup(c, 0.25, 1);
    // The 9s are sentinels: a count of 0 must leave the buffer untouched.
    float keep[2] = {9, 9};
    c.RenderFloat(keep, 0, 0.1, 0);
    EXPECT_EQ(keep[0], 9);
    c.RenderFloat(keep, 0, 0.1, 2);
    EXPECT_EQ(keep[1], 0.25f);
}

// The bulk forms agree with ValueAt for every shape.
TEST(CurveSegmentTest, BulkFormsMatchValueAt) {
    // BellSegment is not in this list: its render adds to the buffer, and the arrays below start
    // uninitialised. The loop names indexes 8 and 9 again, so stairs and pulses must keep those
    // places.
    std::vector<CurveSegment> all(14);
    LineSegment::Setup(all[0], A, B);
    QuadraticSegment::Setup(all[1], A, B, 0.4);
    QuarticSegment::Setup(all[2], A, B, -0.6);
    PowerSegment::Setup(all[3], A, B, 0.8);
    BezierSegment::Setup(all[4], A, B, 0.5, -0.3);
    DoubleQuarticSegment::Setup(all[5], A, B, 0.5);
    DoublePowerSegment::Setup(all[6], A, B, -0.5);
    CubicSegment::SetHermite(all[7], A, 1, B, -1);
    all[7].Shape = &CubicSegment::Ops();
    StairsSegment::Setup(all[8], A, B, 4);
    PulsesSegment::Setup(all[9], A, B, 3, 0.3);
    SawSegment::Setup(all[10], A, B, 3, 0.3);
    TrianglesSegment::Setup(all[11], A, B, 3, 0.3);
    SinesSegment::Setup(all[12], A, B, 3, 0.3);
    ConstantSegment::Setup(all[13], 0.3, 1);
    constexpr int kN = 37;
    for (size_t k = 0; k < all.size(); ++k) {
        float f[kN], xs[kN], fm[kN];
        double d[kN], xd[kN], dm[kN];
        // The last position is 0.2013 + 36 * 0.0161 = 0.7809, so the samples stay between A.x and
        // B.x.
        const double start = 0.2013, step = 0.0161;
        all[k].RenderFloat(f, start, step, kN);
        all[k].RenderDouble(d, start, step, kN);
        for (int i = 0; i < kN; ++i) xs[i] = static_cast<float>(xd[i] = start + i * step);
        all[k].RenderFloatAt(fm, xs, kN);
        all[k].RenderDoubleAt(dm, xd, kN);
        for (int i = 0; i < kN; ++i) {
            const double x = start + i * step;
            const double v = all[k].ValueAt(x);
            // stair and pulse edges may fall either side of a float position
            if (k == 8 || k == 9) {
                if (std::abs(all[k].ValueAt(x + 1e-6) - all[k].ValueAt(x - 1e-6)) > 0) continue;
            }
            EXPECT_NEAR(d[i], v, 1e-6) << k << " " << i;
            EXPECT_NEAR(f[i], v, 1e-5) << k << " " << i;
            EXPECT_NEAR(dm[i], v, 1e-6) << k << " " << i;
            // The float positions are rounded, so the reference is taken at xs[i] and not at x.
            EXPECT_NEAR(fm[i], all[k].ValueAt(xs[i]), 2e-5) << k << " " << i;
        }
    }
}

}  // namespace
}  // namespace veltrane::audio
