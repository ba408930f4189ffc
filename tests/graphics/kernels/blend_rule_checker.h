#pragma once
// The check every per-mode drawing family passes: each pixel it wrote equals the shared rule of
// its mode applied to that pixel's source colour and effective alpha, and every other pixel is
// untouched. A family's test describes what it should have done at each target pixel; the
// checker compares the whole bitmap.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "graphics/bitmap/bitmap.h"
#include "graphics/kernels/blend_rules.h"

using namespace veltrane;

namespace rule_check {

using RuleFn = void (*)(uint8_t*, const uint8_t*, uint32_t);

template <std::size_t... I>
constexpr std::array<RuleFn, kBlendModeCount> RuleTable(std::index_sequence<I...>) {
    return {nullptr, &BlendRule<static_cast<BlendMode>(I + 1)>::Apply...};
}

/// The rule of a drawing mode (1 to 26) applied to one pixel.
inline uint32_t Apply(BlendMode mode, uint32_t pixel, uint32_t source, uint32_t alpha) {
    static constexpr auto kTable = RuleTable(std::make_index_sequence<kBlendModeCount - 1>());
    kTable[static_cast<int32_t>(mode)](reinterpret_cast<uint8_t*>(&pixel), reinterpret_cast<const uint8_t*>(&source),
                                       alpha);
    return pixel;
}

/// What a family should do at one target pixel.
struct Expected {
    bool touched = false;
    uint32_t source = 0;  // the source colour (its alpha byte is not read by the rules)
    uint32_t alpha = 0;   // the effective alpha
};

/// Every pixel of `after` equals `before` changed as `expect` says.
inline testing::AssertionResult FollowsRule(BlendMode mode, const YBitmap& before, const YBitmap& after,
                                            const std::function<Expected(int32_t x, int32_t y)>& expect) {
    for (int32_t y = 0; y < before.Height(); ++y)
        for (int32_t x = 0; x < before.Width(); ++x) {
            const Expected e = expect(x, y);
            const uint32_t old = before.Pixel(x, y);
            const uint32_t want = e.touched ? Apply(mode, old, e.source, e.alpha) : old;
            if (after.Pixel(x, y) != want)
                return testing::AssertionFailure()
                       << kBlendModeNames[static_cast<int32_t>(mode)] << " at (" << x << ", " << y << "): got 0x"
                       << std::hex << after.Pixel(x, y) << ", want 0x" << want << " (was 0x" << old << ", source 0x"
                       << e.source << std::dec << ", a " << e.alpha << (e.touched ? ")" : ", untouched)");
        }
    return testing::AssertionSuccess();
}

/// The coverage of each pixel a shape reached.
using CoverageMap = std::map<std::pair<int32_t, int32_t>, uint32_t>;

/// What a colour laid at the map's coverages does: its pixels touched with the colour's
/// effective alpha there, every other pixel untouched.
inline std::function<Expected(int32_t, int32_t)> ColourAt(const CoverageMap& map, uint32_t colour) {
    return [&map, colour](int32_t x, int32_t y) {
        const auto it = map.find({x, y});
        if (it == map.end()) return Expected{};
        return Expected{true, colour, blend::CoverageAlpha(colour >> 24, it->second)};
    };
}

/// Pixels in a pattern that mixes opaque, transparent and half-transparent values.
inline void FillVaried(YBitmap& bitmap, uint32_t seed) {
    uint32_t state = seed * 2654435761u + 1;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            state = state * 1664525u + 1013904223u;
            uint32_t pixel = state;
            switch ((state >> 28) & 3) {
                case 0: pixel &= 0x00FFFFFFu; break;  // transparent
                case 1: pixel |= 0xFF000000u; break;  // opaque
                default: break;                       // anything
            }
            bitmap.Row(y)[x] = pixel;
        }
}

}  // namespace rule_check
