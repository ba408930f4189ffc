/*
 * Checks how an envelope's points become a curve and how that curve is read back. Evaluate turns
 * the points into a row of segments, with a constant before the first point and another after the
 * last, and returns whether it rebuilt. Single lookups, evenly spaced renders and lists of
 * positions are then answered from those segments. A change stamp on the envelope tells Evaluate
 * whether a rebuild is due, so code that writes to a point directly has to bump it.
 */
#include "audio/envelope/envelope_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/base/exception.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

// The envelope takes over the new point; the returned reference lets a test set further fields. A
// point's type shapes the segment from that point to the next one.
EnvelopePoint& Add(YEnvelope& e, double x, double y, int32_t type = PointMode2, double c = 0) {
    auto* p = new EnvelopePoint(x, y, c);
    p->Type = type;
    e.AppendPoint(p);
    return *p;
}

TEST(EnvelopeCurveTest, FewerThanTwoPointsGiveAConstant) {
    YEnvelope e;
    e.MinY = -1;
    e.MaxY = 3;
    e.Mode = ModeBells;
    // With no points the value is the middle of the y range, (-1 + 3) / 2 = 1, and the curve falls
    // back from ModeBells to ModeNormal.
    EnvelopeCurve c(e);
    EXPECT_EQ(c.Mode, ModeNormal);
    EXPECT_EQ(c.ValueAt(-4), 1);
    Add(e, 0.3, 0.7);
    e.BumpStamp();
    EXPECT_TRUE(e.Evaluate(c, false, false));
    EXPECT_EQ(c.ValueAt(12), 0.7);
    EXPECT_EQ(c.Mode, ModeNormal);
}

TEST(EnvelopeCurveTest, LineOfTwoPointsAndLookupsBothWays) {
    YEnvelope e;
    Add(e, 0, 0);
    Add(e, 1, 1);
    EnvelopeCurve c(e);
    EXPECT_EQ(c.Segments.Count(), 3);
    EXPECT_EQ(c.ValueAt(-5), 0);
    EXPECT_DOUBLE_EQ(c.ValueAt(0.5), 0.5);
    EXPECT_EQ(c.ValueAt(7), 1);
    YEnvelope f;
    Add(f, 0, 0, PointMode1, 0.5);
    Add(f, 0.4, 1, PointSaw, 0.4);
    Add(f, 0.7, 0.2, PointMode3, -0.5);
    Add(f, 1, 0.9);
    EnvelopeCurve g(f);
    const double at01 = g.Segments[1].ValueAt(0.1);
    // Looking up 0.9 first means the lookup of 0.1 has to go back to an earlier segment.
    g.ValueAt(0.9);
    EXPECT_EQ(g.ValueAt(0.1), at01);
    g.CursorIndex = 0;
    EXPECT_EQ(g.ValueAtForward(0.1), at01);
}

TEST(EnvelopeCurveTest, ZeroWidthPairIsAConstantStep) {
    YEnvelope e;
    Add(e, 0.5, 0);
    Add(e, 0.5 + 1e-9, 1);
    EnvelopeCurve c(e);
    // A position on a segment's End belongs to the next segment, so 0.5 falls in the narrow pair,
    // which holds the first point's y and does not interpolate over a width of 1e-9.
    EXPECT_EQ(c.ValueAt(0.5), 0);
    EXPECT_EQ(c.ValueAt(0.5 + 1e-9), 1);
}

TEST(EnvelopeCurveTest, EvaluateRebuildsOnlyOnChangeAndAlwaysOnStampZero) {
    YEnvelope e;
    e.ResetToLine(0, 1);
    EnvelopeCurve c;
    EXPECT_TRUE(e.Evaluate(c, true, false));
    EXPECT_FALSE(e.Evaluate(c, true, false));
    e.Point(1).Y = 0.5;
    e.BumpStamp();
    EXPECT_TRUE(e.Evaluate(c, true, false));
    EXPECT_EQ(c.ValueAt(1), 0.5);
    e.ChangeStamp = 0;
    EXPECT_TRUE(e.Evaluate(c, true, false));
    EXPECT_TRUE(e.Evaluate(c, true, false));
    YEnvelope other;
    other.ResetToLine(0, 1);
    // The curve is first built from e at stamp 5. The stamp alone cannot tell the two envelopes
    // apart, so the curve has to know its source as well.
    other.ChangeStamp = e.ChangeStamp = 5;
    EXPECT_TRUE(e.Evaluate(c, true, false));
    EXPECT_TRUE(other.Evaluate(c, true, false));  // another envelope with the same stamp
}

TEST(EnvelopeCurveTest, InvalidTypeThrowsAndLeavesTheCurveUnbuilt) {
    YEnvelope e;
    Add(e, 0, 0).Type = 13;
    Add(e, 1, 1);
    EnvelopeCurve c;
    EXPECT_THROW(e.Evaluate(c, true, false), YException);
    // The failed build leaves one constant segment, not a half-built row, and the curve does not
    // count as current, so the next Evaluate rebuilds without a new stamp.
    EXPECT_EQ(c.Segments.Count(), 1);
    EXPECT_EQ(c.ValueAt(0.5), 0.5);
    e.Point(0).Type = PointMode2;
    EXPECT_TRUE(e.Evaluate(c, true, false));  // same stamp, still rebuilt
}

TEST(EnvelopeCurveTest, BellsMode) {
    YEnvelope e;
    e.Mode = ModeBells;
    Add(e, 0, 0);
    Add(e, 0.5, 1).SmoothX1 = 0.5;
    Add(e, 1, 0);
    EnvelopeCurve c(e);
    EXPECT_NEAR(c.ValueAt(0.5), 1, 1e-12);
    float out[5], xs[5] = {0, 0.25f, 0.5f, 0.75f, 1};
    // The array is uninitialised and bells add to their buffer, so Render has to clear it first.
    c.Render(out, 0, 0.25, 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(out[i], c.ValueAt(i * 0.25), 1e-5);
    c.MapValues(xs, xs, 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(xs[i], out[i], 1e-6);
    YEnvelope two;
    two.Mode = ModeBells;
    Add(two, 0, 0.2);
    Add(two, 1, 0.6);
    EnvelopeCurve line(two);
    EXPECT_NEAR(line.ValueAt(0.5), 0.4, 1e-12);
}

TEST(EnvelopeCurveTest, SmoothTwoSlopes) {
    // Valley at the middle point: slope 0 there; at a rising inner point the mean secant.
    YEnvelope e;
    Add(e, 0, 1);
    Add(e, 0.25, 0, PointSmooth2);
    Add(e, 0.5, 0.5, PointSmooth2);
    Add(e, 0.75, 1);
    EnvelopeCurve c(e);
    // The secants are -4, 2 and 2. The sign changes at 0.25, which gives slope 0, and at 0.5 the
    // mean of 2 and 2 is used.
    EXPECT_NEAR(c.Segments[2].SlopeRight(0.25), 0, 1e-12);
    EXPECT_NEAR(c.Segments[2].SlopeLeft(0.5), (2.0 + 2.0) / 2, 1e-9);
    EXPECT_NEAR(c.ValueAt(0.5), 0.5, 1e-12);
}

TEST(EnvelopeCurveTest, SmoothOneAfterSmoothOneEndsFlat) {
    YEnvelope e;
    Add(e, 0, 0);
    Add(e, 0.3, 0.3, PointSmooth1);
    Add(e, 0.6, 0.9, PointSmooth1);
    Add(e, 1, 0.2);
    // Segments are built from left to right. A PointSmooth1 cubic takes its start slope from the
    // segment before it and its end slope from the one after, and when that one is also a cubic it
    // has no coefficients yet and reads as slope 0.
    EnvelopeCurve c(e);
    EXPECT_NEAR(c.Segments[2].SlopeLeft(0.3), 1, 1e-4);  // slope of the line before
    EXPECT_NEAR(c.Segments[2].SlopeLeft(0.6), 0, 1e-9);  // next was still a placeholder
    EXPECT_NEAR(c.Segments[3].SlopeLeft(1.0), 0, 1e-9);  // the final constant is flat
}

TEST(EnvelopeCurveTest, CornerSmoothingPiece) {
    for (int type = 0; type < 2; ++type) {
        YEnvelope e;
        Add(e, 0, 0);
        EnvelopePoint& m = Add(e, 0.5, 1);
        m.SmoothX1 = m.SmoothX2 = 0.5;
        m.SmoothingType = type;
        Add(e, 1, 0);
        EnvelopeCurve c(e);
        ASSERT_EQ(c.Segments.Count(), 5);
        EXPECT_EQ(c.Segments[2].Shape, type == 0 ? &BezierSegment::Ops() : &CubicSegment::Ops());
        // The corner takes 0.125 from each side, here the factor 0.5 times half the neighbour's
        // width of 0.5. The rising line has reached 0.75 at x 0.375, where the corner piece must
        // join it.
        EXPECT_DOUBLE_EQ(c.Segments[1].End, 0.375);
        EXPECT_DOUBLE_EQ(c.Segments[2].End, 0.625);
        EXPECT_NEAR(c.ValueAt(0.375), 0.75, 1e-9);
        EXPECT_LT(c.ValueAt(0.5), 1);
    }
}

YEnvelope& Mixed(YEnvelope& e) {
    Add(e, 0, 0.1, PointMode1, 0.5);
    Add(e, 0.3, 0.9, PointStairs, 0.3).SmoothX1 = 0.3;
    Add(e, 0.55, 0.2, PointSines, 0.4);
    Add(e, 0.8, 0.6, PointFree1, 0.5).CurvatureX = 0.3;
    Add(e, 1, 0.3);
    return e;
}

TEST(EnvelopeCurveTest, RenderMatchesValueAt) {
    YEnvelope e;
    Add(e, 0.1, 0.2);
    Add(e, 0.5, 0.8, PointMode3, 0.6);
    Add(e, 0.8, 0.4);
    EnvelopeCurve c(e);
    float out[100];
    double outD[100];
    c.Render(out, 0, 0.01, 100);
    EXPECT_DOUBLE_EQ(c.CursorX, 1.0);
    c.RenderDouble(outD, 0, 0.01, 100);
    // Rendering moves the cursor of c, so a separate curve supplies the reference values.
    EnvelopeCurve ref(e);
    for (int i = 0; i < 100; ++i) {
        const double x = 0 + i * 0.01;
        EXPECT_NEAR(out[i], ref.ValueAt(x), 2e-6) << i;
        EXPECT_NEAR(outD[i], ref.ValueAt(x), 1e-9) << i;
    }
    // A sample exactly on an End comes from the next segment.
    float edge[2];
    c.Render(edge, 0.5, 0.3, 2);
    EXPECT_NEAR(edge[0], 0.8, 1e-6);
}

TEST(EnvelopeCurveTest, MapValuesInPlaceAndUnsorted) {
    YEnvelope e;
    EnvelopeCurve c(Mixed(e));
    // The positions jump back and forth, repeat, and fall outside the points on both sides. The
    // output overwrites them, so a copy is kept for the comparison.
    std::vector<float> xs = {0.95f, 0.7f, 0.71f, 0.1f, -0.3f, 0.31f, 0.3f, 1.2f, 0.56f, 0.56f};
    const std::vector<float> positions = xs;
    c.MapValues(xs.data(), xs.data(), static_cast<int32_t>(xs.size()));
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.ValueAt(positions[i]), 2e-5) << i;
}

TEST(EnvelopeCurveTest, RenderSurvivesNaNAndZeroSteps) {
    YEnvelope e;
    EnvelopeCurve c(Mixed(e));
    std::vector<float> out(64);
    // For NaN and huge inputs the requirement is that the calls return; the values written are not
    // compared.
    c.Render(out.data(), std::numeric_limits<double>::quiet_NaN(), 0.01, 64);
    c.Render(out.data(), 0.2, std::numeric_limits<double>::quiet_NaN(), 64);
    c.Render(out.data(), 0.2, 0, 64);
    EXPECT_NEAR(out[63], c.ValueAt(0.2), 1e-5);
    c.Render(out.data(), 1e300, -1e300, 64);
    std::vector<float> xs(64, std::numeric_limits<float>::quiet_NaN());
    c.MapValues(out.data(), xs.data(), 64);
}

TEST(EnvelopeCurveTest, PointCacheSuppliesValuesAndSortsThem) {
    YEnvelope e;
    Add(e, 0, 0);
    Add(e, 0.5, 0.5);
    Add(e, 1, 1);
    e.OptionBits = YEnvelope::UsePointCache;
    e.PointCache[0] = e.Point(0);
    e.PointCache[1] = e.Point(2);  // swapped x: the curve sorts
    e.PointCache[2] = e.Point(1);
    // With UsePointCache set the curve reads the cached points, whose x run 0, 1, 0.5, and sorts
    // its own copy, so Points[1] ends up at 0.5.
    EnvelopeCurve c(e);
    EXPECT_NEAR(c.ValueAt(0.75), 0.75, 1e-12);
    EnvelopeCurve raw(-1);
    e.Evaluate(raw, true, false);
    EXPECT_NEAR(raw.ValueAt(0.75), 0.75, 1e-12);
    EXPECT_EQ(c.Points[1].X, 0.5);
}

}  // namespace
}  // namespace veltrane::audio

namespace veltrane::audio {
namespace {

// A curve rebuilt after an edit redoes only the segments near the edited points; it must equal a
// curve built from scratch, whatever shapes surround the edit.
TEST(EnvelopeCurveTest, RebuildAfterAnEditEqualsAFullBuild) {
    struct Edit {
        const char* name;
        void (*apply)(YEnvelope&);
    };
    // Each edit is applied twice. The shift along x adds up to 0.008, still less than the point
    // spacing of 1/63, so the points stay in order.
    const Edit edits[] = {
        {"move one point", [](YEnvelope& e) { e.Point(20).Y = 0.9; }},
        {"move the first point", [](YEnvelope& e) { e.Point(0).Y = 0.1; }},
        {"move the last point", [](YEnvelope& e) { e.Point(e.Count() - 1).Y = 0.05; }},
        {"move a point along x", [](YEnvelope& e) { e.Point(31).X += 0.004; }},
        {"change a type", [](YEnvelope& e) { e.Point(12).Type = PointSmooth1; }},
        {"change a curvature", [](YEnvelope& e) { e.Point(40).Curvature = -0.7; }},
        {"move two points apart", [](YEnvelope& e) { e.Point(8).Y = 0.2, e.Point(50).Y = 0.8; }},
        {"smooth a point", [](YEnvelope& e) { e.Point(25).SmoothX1 = 0.5; }},
        {"select a point", [](YEnvelope& e) { e.Point(25).Flags |= Selected; }},
        {"a run of cubics",
         [](YEnvelope& e) {
             // In such a run a cubic's end slope depends on the next one not being built yet. A
             // partial rebuild must reach the same slopes although segments from the last build
             // already have coefficients.
             for (int32_t i = 30; i < 45; ++i) e.Point(i).Type = PointSmooth1;
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        YEnvelope e;
        const int32_t types[] = {PointMode2, PointSmooth1, PointSmooth2, PointStairs,
                                 PointMode1, PointFree1,   PointSmooth1};
        for (int32_t i = 0; i < 64; ++i)
            Add(e, i / 63.0, 0.5 + 0.4 * std::sin(i * 0.7), types[i % 7], i % 3 == 0 ? 0.4 : 0);
        e.BumpStamp();
        EnvelopeCurve kept;
        e.Evaluate(kept, true, false);
        // A first edit leaves the kept curve rebuilt in part, the second tests a rebuild of that.
        for (int32_t round = 0; round < 2; ++round) {
            edit.apply(e);
            // Most edits write the same values again in the second round, so this move makes sure
            // there is a real change to rebuild.
            if (round == 1) e.Point(20).Y = 0.3;
            e.BumpStamp();
            EXPECT_TRUE(e.Evaluate(kept, true, false));
            EnvelopeCurve fresh;
            e.Evaluate(fresh, true, false);
            ASSERT_EQ(kept.Segments.Count(), fresh.Segments.Count());
            std::vector<double> a(2000), b(2000);
            // The 2000 samples run from -0.01 to about 1.0095, which takes in the constants at
            // both ends. The comparison is exact, so a reused segment may not differ even by
            // rounding.
            kept.RenderDouble(a.data(), -0.01, 1.02 / 2000, 2000);
            fresh.RenderDouble(b.data(), -0.01, 1.02 / 2000, 2000);
            for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "at " << i;
        }
    }
}

}  // namespace
}  // namespace veltrane::audio
