/*
 * Pins down two line clippers and a circle walker by their results alone. The clippers change
 * their two points in place and return whether anything is left of the line, so the tests hand
 * them copies or fresh values and read the points only after a true result. A kept line comes back
 * with its left end first. The circle test collects the callback's offsets in a set to find pixels
 * visited twice.
 */
#include "graphics/kernels/shape_kernels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <utility>

#include "graphics/kernels/shape_families.h"

using namespace veltrane;

namespace {

// wantP and wantQ count only when kept is true; the points are not compared after a rejection.
struct ClipCase {
    YPixelRect rect;
    YPixelPoint p, q;
    bool kept;
    YPixelPoint wantP, wantQ;
};

TEST(ClipLineToRect, CutsTruncatesAndRejects) {
    const YPixelRect r{0, 0, 99, 99};
    const ClipCase cases[] = {
        {r, {-10, 5}, {-1, 50}, false, {}, {}},             // left of the rectangle
        {r, {-10, 5}, {5, -10}, false, {}, {}},             // outside a corner
        {{5, 5, 4, 9}, {0, 0}, {9, 9}, false, {}, {}},      // empty rectangle
        {r, {50, 50}, {10, 10}, true, {10, 10}, {50, 50}},  // the left end comes first
        {r, {-10, 0}, {20, 3}, true, {0, 1}, {20, 3}},      // 3 x 10 / 30 = 1
        {r, {90, 0}, {110, 7}, true, {90, 0}, {99, 4}},     // 7 - 7 x 11 / 20 = 4 (truncated)
        {r, {10, -20}, {30, 20}, true, {20, 0}, {30, 20}},
        {r, {10, 120}, {30, 80}, true, {20, 99}, {30, 80}},
        // Products beyond 32 bits: the cut is still the true intersection, truncated.
        {r, {-2000000000, 0}, {2000000000, 100}, true, {0, 50}, {99, 51}},
        {r, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, true, {0, 0}, {99, 99}},
    };
    for (const ClipCase& c : cases) {
        YPixelPoint p = c.p, q = c.q;
        ASSERT_EQ(ClipLineToRect(c.rect, p, q), c.kept) << c.p.x << "," << c.p.y;
        if (!c.kept) continue;
        EXPECT_EQ(p, c.wantP) << c.p.x << "," << c.p.y;
        EXPECT_EQ(q, c.wantQ) << c.p.x << "," << c.p.y;
    }
}

TEST(ClipLineF, RejectsZeroWidthAndCutsInDoubles) {
    YPointF p{-1, 0.5}, q{3, 0.5};
    EXPECT_FALSE(ClipLineF({2, 0, 2, 9}, p, q));
    // The line crosses x = 0 at y = 5, and its first point (5, 0) comes back as q because it lies
    // further right.
    p = {5, 0}, q = {-5, 10};
    ASSERT_TRUE(ClipLineF({0, 0, 9, 9}, p, q));
    EXPECT_DOUBLE_EQ(p.x, 0);
    EXPECT_DOUBLE_EQ(p.y, 5);
    EXPECT_DOUBLE_EQ(q.x, 5);
    EXPECT_DOUBLE_EQ(q.y, 0);
}

/// Every radius visits each pixel once, the three whose rounded square roots repeat a step too.
TEST(CircleOutline, VisitsEveryPixelOnce) {
    std::set<std::pair<int32_t, int32_t>> seen;
    int32_t visits = 0;
    const auto check = [&](int32_t r) {
        seen.clear();
        visits = 0;
        bool repeated = false;
        shape_detail::CircleOutline(r, [&](int32_t u, int32_t v, uint32_t) {
            ++visits;
            repeated |= !seen.insert({u, v}).second;
        });
        EXPECT_FALSE(repeated) << "radius " << r;
    };
    for (int32_t r = 0; r <= 200; ++r) check(r);
    // 46340 is the largest radius whose square fits in int32_t.
    for (const int32_t r : {24765, 39610, 42973, 46340}) check(r);
    // Runs radius 0 again because visits still holds the count of the last radius.
    check(0);
    EXPECT_EQ(visits, 1);
}

}  // namespace
