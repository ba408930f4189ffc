#include "audio/envelope/envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"

using namespace veltrane;

namespace veltrane::audio {
namespace {

EnvelopePoint* P(double x, double y, uint32_t flags = kNewPointFlags) {
    auto* p = new EnvelopePoint(x, y, 0);
    p->Flags = flags;
    return p;
}

std::string Text(const YString& s) { return ToNative(s); }

TEST(EnvelopeTest, DefaultsAndResetToLine) {
    YEnvelope e;
    EXPECT_EQ(e.Count(), 0);
    EXPECT_EQ(e.PointCache[5].Flags, 0x8Cu);
    EXPECT_EQ(e.PointCache[5].Type, 1);
    EXPECT_EQ(EnvelopePoint(0.1, 0.2, 0.3).Flags, 0x8Cu);
    e.MinX = -2;
    e.MaxX = 3;
    const int32_t before = e.ChangeStamp;
    e.ResetToLine(0.2, 1.8);  // y values are not clamped
    ASSERT_EQ(e.Count(), 2);
    EXPECT_EQ(e.Point(0).X, -2);
    EXPECT_EQ(e.Point(1).X, 3);
    EXPECT_EQ(e.Point(1).Y, 1.8);
    EXPECT_EQ(e.Point(0).Flags, 0x8Du);
    EXPECT_EQ(e.PointCache[1].Y, 1.8);
    EXPECT_NE(e.ChangeStamp, before);
}

TEST(EnvelopeTest, StampWrapsAndResets) {
    YEnvelope e;
    e.ChangeStamp = 2147483647;
    e.BumpStamp();
    EXPECT_EQ(e.ChangeStamp, -2147483647 - 1);
    e.BumpStamp();
    EXPECT_EQ(e.ChangeStamp, 0);
    e.ChangeStamp = -1;
    e.BumpStamp();
    EXPECT_EQ(e.ChangeStamp, 0);
}

TEST(EnvelopeTest, RemovePointAtChecksIndexAndShrinks) {
    YEnvelope e;
    for (int i = 0; i < 12; ++i) e.AppendPoint(P(i / 12.0, 0));
    EXPECT_THROW(e.RemovePointAt(-1, false, false), YException);
    EXPECT_THROW(e.RemovePointAt(12, false, false), YException);
    EXPECT_EQ(e.Count(), 12);
    EnvelopePoint* kept = &e.Point(3);
    e.RemovePointAt(3, true, true);
    EXPECT_EQ(e.Count(), 11);
    EXPECT_EQ(e.Points.Capacity(), 16);
    delete kept;
    for (int i = 0; i < 3; ++i) e.RemovePointAt(0, false, true);
    EXPECT_TRUE(e.Points.IsInline());
    try {
        e.RemovePointAt(100, false, false);
        FAIL();
    } catch (const YException& x) {
        EXPECT_EQ(Text(x.Message()), "Index out of range.");
    }
}

TEST(EnvelopeTest, FindSegmentAt) {
    YEnvelope e;
    EXPECT_EQ(e.FindSegmentAt(0.5), 0);
    e.AppendPoint(P(0.2, 0));
    e.AppendPoint(P(0.6, 0));
    EXPECT_EQ(e.FindSegmentAt(0.1), -1);
    EXPECT_EQ(e.FindSegmentAt(0.3), 0);
    EXPECT_EQ(e.FindSegmentAt(0.6), 2);
}

TEST(EnvelopeTest, SortKeepsEqualOrderButFixedPointsLead) {
    YEnvelope e;
    e.AppendPoint(P(0.5, 1));
    e.AppendPoint(P(0.5, 2));
    e.AppendPoint(P(0.5, 3, FixedX | FixedY));
    e.AppendPoint(P(0.1, 4));
    e.SortPoints();
    double ys[4];
    for (int i = 0; i < 4; ++i) ys[i] = e.Point(i).Y;
    EXPECT_EQ(ys[0], 4);
    EXPECT_EQ(ys[1], 3);
    EXPECT_EQ(ys[2], 1);
    EXPECT_EQ(ys[3], 2);
}

// SortPoints returns without sorting when the merge sort would keep the order (x never falling, no
// fixed point within the tolerance after a free one), and moves a single point that is out of place; in every case its order is the one the full merge sort
// gives, also for points closer than the tolerance, fixed points among them, and a NaN.
TEST(EnvelopeTest, SortMatchesTheFullMergeSort) {
    const double nan = std::nan("");
    struct Case {
        std::vector<double> xs;
        std::vector<int> fixedBoth;  // indexes fixed in both axes
    };
    const Case cases[] = {{{0, 0.1, 0.2, 0.5, 1}, {}},
                          {{0, 0.2, 0.1, 0.5, 1}, {}},
                          {{0, 0.1, 0.1 + 5e-11, 0.1 + 1e-10, 0.1 + 1.5e-10, 1}, {3}},
                          {{0, 0.3, 0.3, 0.3, 1}, {2}},
                          {{0, 1e-10, 2e-10, 3e-10}, {0, 2}},
                          {{0, nan, 0.5, 1}, {}},
                          {{0, 0.1, 0.2, 0.3, 0.75, 0.4, 0.5, 0.6, 0.7, 0.8, 1}, {}},  // one moved right
                          {{0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.05, 0.6, 0.7, 0.8, 1}, {}},  // one moved left
                          {{0.9, 0.1, 0.2, 0.3, 0.4}, {}},                             // the first, to the end
                          {{0, 0.1, 0.2, 0.3 + 5e-11, 0.3, 0.4}, {4}},                 // onto a near-equal x
                          {{0, 0.6, 0.2, 0.3, 0.05, 0.7}, {}},                         // two moved
                          {{0, 0.1, 0.2, nan, 0.3}, {}},
                          {{0, 0.5, 0.5, 0.5, 0.5, 1}, {}},    // ties as a drag leaves them
                          {{0, 0.3, 0.3, 0.3, 1}, {1, 2}},     // fixed ties first already
                          {{0, 0.3, 0.3 + 5e-11, 0.4}, {2}}};  // a fixed point just after a free one
    for (const Case& c : cases) {
        YEnvelope e;
        std::vector<EnvelopePoint*> expected;
        for (size_t i = 0; i < c.xs.size(); ++i) {
            const bool fixed = std::find(c.fixedBoth.begin(), c.fixedBoth.end(), static_cast<int>(i)) != c.fixedBoth.end();
            EnvelopePoint* p = P(c.xs[i], static_cast<double>(i),
                                 fixed ? kNewPointFlags | FixedX | FixedY : kNewPointFlags);
            e.AppendPoint(p);
            expected.push_back(p);
        }
        std::vector<EnvelopePoint*> scratch(expected.size());
        MergeSortPoints(expected.data(), scratch.data(), static_cast<int32_t>(expected.size()));
        e.SortPoints();
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(&e.Point(static_cast<int32_t>(i)), expected[i]) << i;
    }
}

TEST(EnvelopeTest, NormaliseClampsAndRespectsFixedX) {
    YEnvelope e;
    e.AppendPoint(P(0, 0.5));
    e.AppendPoint(P(0.3, 0.5, kNewPointFlags | FixedX));
    e.AppendPoint(P(0.2, 0.5));
    e.AppendPoint(P(1.5, 7));
    e.NormalizePoints();
    EXPECT_EQ(e.Point(1).X, 0.3);
    EXPECT_EQ(e.Point(2).X, 0.3 + 1e-10);
    EXPECT_EQ(e.Point(3).X, 1);
    EXPECT_EQ(e.Point(3).Y, 1);
}

TEST(EnvelopeTest, NormaliseKeepsPointsBesidePinnedEndsInRange) {
    YEnvelope e;  // x in 0..1: free points before a pinned first point and after a pinned last one
    e.AppendPoint(P(0, 0.5));
    e.AppendPoint(P(0, 0.5, kNewPointFlags | FixedX));
    e.AppendPoint(P(1, 0.5, kNewPointFlags | FixedX));
    e.AppendPoint(P(1, 0.5));
    e.NormalizePoints();
    EXPECT_EQ(e.Point(0).X, 0);
    EXPECT_EQ(e.Point(3).X, 1);
    for (int32_t i = 1; i < e.Count(); ++i) EXPECT_LE(e.Point(i - 1).X, e.Point(i).X);
}

// Free points between two pinned ones (fixed in x, or locked) with less room than a step off
// each: they keep their order, at the first pinned point's x, and the pinned ones stay put.
TEST(EnvelopeTest, NormaliseKeepsFreePointsSqueezedBetweenPinnedOnesInOrder) {
    const double x = 0.37254901960784315;
    struct Case {
        std::vector<double> xs;
        std::vector<uint32_t> flags;  // added to kNewPointFlags
    };
    const Case cases[] = {{{0, x, x, x, 1}, {0, FixedX | FixedY, 0, Locked | FixedX, 0}},
                          {{0, x, x, x, x, 1}, {0, Locked, 0, 0, FixedX, 0}},
                          {{0, x, x + 2e-10, x + 1.5e-10, 1}, {0, FixedX, 0, Locked, 0}},
                          {{0, x, x - 1e-3, x, 1}, {0, Locked, 0, Locked, 0}}};
    for (const Case& c : cases) {
        YEnvelope e;
        for (size_t i = 0; i < c.xs.size(); ++i) e.AppendPoint(P(c.xs[i], 0.5, kNewPointFlags | c.flags[i]));
        e.NormalizePoints();
        for (int32_t i = 0; i < e.Count(); ++i) {
            if (c.flags[static_cast<size_t>(i)] != 0) {
                EXPECT_EQ(e.Point(i).X, c.xs[static_cast<size_t>(i)]) << i;
            }
            if (i > 0) {
                EXPECT_LE(e.Point(i - 1).X, e.Point(i).X) << i << " of " << c.xs.size();
            }
        }
    }
}

// A free point dragged right past a point fixed in both axes (or locked as well) is stepped back
// 1e-10 before it; in doubles that step can come out a hair under the sort's tolerance, and the
// sort must not then put the fixed point back in front of it: x never falls along the list. The
// same with the dragged point jumping past several pinned points, the first of them fixed.
TEST(EnvelopeTest, NormaliseKeepsAFreePointSteppedOffAFixedOneInOrder) {
    for (const uint32_t fixed : {FixedX | FixedY, FixedX | FixedY | Locked}) {
        for (int k = 1; k < 250; ++k) {
            const double x = k / 255.0;
            YEnvelope e;
            e.AppendPoint(P(x + 0.01, 0.3));  // where the drag took it, from before x
            e.AppendPoint(P(x, 0.3, kNewPointFlags | fixed));
            e.AppendPoint(P(x + 2 / 255.0, 0.5, kNewPointFlags | Locked | FixedY));
            e.AppendPoint(P(1, 0.5));
            e.NormalizePoints();
            ASSERT_EQ(e.Count(), 4);
            EXPECT_EQ(e.Point(1).X, x) << k;  // the fixed point stays second, where it was
            EXPECT_EQ(e.Point(2).X, x + 2 / 255.0) << k;
            EXPECT_LT(e.Point(0).X, x) << k;
            for (int32_t i = 1; i < e.Count(); ++i) EXPECT_LE(e.Point(i - 1).X, e.Point(i).X) << k << " at " << i;
        }
    }
}

TEST(EnvelopeTest, RemoveCoincidentPoints) {
    YEnvelope e;
    e.AppendPoint(P(0, 0));
    e.AppendPoint(P(0, 0, FixedX));
    e.AppendPoint(P(0, 0));
    e.AppendPoint(P(0, 1));
    e.RemoveCoincidentPoints();
    EXPECT_EQ(e.Count(), 2);
}

TEST(EnvelopeTest, CopyValuesIsDeepAndGetsAFreshStamp) {
    YEnvelope a;
    a.ResetToLine(0.1, 0.9);
    a.Assignable = false;
    a.Mode = ModeBells;
    a.OptionBits = YEnvelope::StoreRanges | YEnvelope::UsePointCache;
    a.EnvelopeFillBase = 0.25;
    YEnvelope b;
    b.CopyValues(a);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_NE(&b.Point(0), &a.Point(0));
    EXPECT_EQ(b.Point(1).Y, 0.9);
    EXPECT_TRUE(b.Assignable);
    EXPECT_EQ(b.Mode, ModeBells);
    EXPECT_EQ(b.OptionBits, YEnvelope::StoreRanges);
    EXPECT_EQ(b.EnvelopeFillBase, 0.25);
    EXPECT_NE(b.ChangeStamp, a.ChangeStamp);
}

TEST(EnvelopePointTest, DescribeShapeAndCopyStyle) {
    struct Case {
        int32_t type;
        double c, cx;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {PointStairs, 0, 0, kNewPointFlags, "1 stair"},
        {PointStairs, 0.5, 0, kNewPointFlags, "16 stairs"},
        {PointPulses, 0.5, 0, 0, "16 pulses"},
        {PointSaw, 0.2, 0, 0, "3 teeth"},  // r = 2.56, not integral
        {PointSines, 0.1, 0, kNewPointFlags, "1 wave"},
        {PointFree1, -0.5, 0.125, 0, "13% x -50%"},
        {PointMode2, -0.125, 0, 0, "-13%"},
        {PointSmooth1, 0.5, 0, 0, ""},
    };
    for (const Case& c : cases) {
        EnvelopePoint p(0, 0, c.c);
        p.Type = c.type;
        p.CurvatureX = c.cx;
        p.Flags = c.flags;
        EXPECT_EQ(Text(p.DescribeShape()), c.text) << c.type;
    }
    EnvelopePoint a(0.3, 0.4, 0.5), b(0, 0, 0);
    b.Type = PointSaw;
    b.SmoothingType = 1;
    b.Flags = FixedX | LockSides;
    a.CopyStyle(b);
    EXPECT_EQ(a.Type, PointSaw);
    EXPECT_EQ(a.SmoothingType, 1);
    EXPECT_EQ(a.Flags, static_cast<uint32_t>(LockSides));
    EXPECT_EQ(a.X, 0.3);
}

}  // namespace
}  // namespace veltrane::audio
