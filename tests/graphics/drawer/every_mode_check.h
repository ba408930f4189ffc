#pragma once
// The check every drawing operation of the software drawer passes for all its modes: drawn into
// a varied bitmap, each pixel equals its old value changed by the mode's rule at the coverage the
// expected map gives, and None and values outside 1 to 26 change nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "tests/graphics/kernels/blend_rule_checker.h"

using namespace veltrane;

namespace rule_check {

using DrawCall = std::function<void(YDrawerToYBitmap&, uint32_t colour, BlendMode mode)>;

/// With `opaqueStore`, AlphaBlend at colour alpha 255 is expected to store as Copy does.
inline void ExpectEveryModeFollowsTheRule(const DrawCall& draw, const CoverageMap& map, const YPixelRect& clip,
                                          YPixelSize size, std::initializer_list<uint32_t> colours,
                                          bool opaqueStore = false) {
    ASSERT_FALSE(map.empty());
    const auto check = [&](BlendMode mode, BlendMode rule, uint32_t colour, uint32_t seed,
                           const std::function<Expected(int32_t, int32_t)>& expect) {
        YBitmap target(size);
        FillVaried(target, seed);
        const YBitmap before(target);
        YDrawerToYBitmap drawer;
        drawer.SetTarget(&target);
        drawer.SetClipRect(clip);
        draw(drawer, colour, mode);
        EXPECT_TRUE(FollowsRule(rule, before, target, expect));
    };
    for (const uint32_t colour : colours)
        for (int32_t m = 1; m < kBlendModeCount; ++m) {
            const bool stores = opaqueStore && m == static_cast<int32_t>(BlendMode::AlphaBlend) && colour >> 24 == 255;
            check(static_cast<BlendMode>(m), stores ? BlendMode::Copy : static_cast<BlendMode>(m), colour,
                  static_cast<uint32_t>(m), ColourAt(map, colour));
        }
    for (const BlendMode none : {BlendMode::None, static_cast<BlendMode>(27), static_cast<BlendMode>(-1)})
        check(none, BlendMode::Copy, *colours.begin(), 3, [](int32_t, int32_t) { return Expected{}; });
}

}  // namespace rule_check
