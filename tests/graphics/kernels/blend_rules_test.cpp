/*
 * Pins down the per-pixel blend rules and then holds the faster or named ways of drawing to them.
 * Fixed worked values and properties checked over several alpha levels go through
 * rule_check::Apply, which runs one rule on one pixel. The row functions are compared with
 * BlendSource pixel by pixel, and the named operators draw on a copied bitmap that FollowsRule
 * compares with the original. The rows test changes the instruction set level while it runs and
 * has to put it back.
 */
#include "graphics/kernels/blend_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/instruction_set.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/kernels/blend_operators.h"
#include "tests/graphics/kernels/blend_rule_checker.h"

using namespace veltrane;

namespace {

using M = BlendMode;

// Blue goes into the lowest byte, so on a little-endian machine the bytes lie in memory as B, G,
// R, A, the order in which the rules see them through a uint8_t pointer. Arguments are not masked:
// a value over 255 would spill into the next channel.
uint32_t Bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }
uint32_t GreyPixel(uint32_t v, uint32_t a = 255) { return Bgra(v, v, v, a); }

// The ends must be exact: 255 with 255 stays 255, where a plain product shifted right by 8 would
// give 65025 >> 8 = 254 and no pixel could ever be fully covered. The same holds for 128, 127 and
// 254 at full coverage, which come back unchanged.
TEST(BlendRules, EffectiveAlpha) {
    EXPECT_EQ(blend::CoverageAlpha(255, 255), 255u);
    EXPECT_EQ(blend::CoverageAlpha(128, 255), 128u);
    EXPECT_EQ(blend::CoverageAlpha(255, 128), 128u);
    EXPECT_EQ(blend::CoverageAlpha(254, 255), 254u);
    EXPECT_EQ(blend::CoverageAlpha(127, 255), 127u);
    EXPECT_EQ(blend::CoverageAlpha(255, 127), 127u);
    EXPECT_EQ(blend::CoverageAlpha(0, 255), 0u);
    EXPECT_EQ(blend::CoverageAlpha(255, 0x1FF), 255u);  // only the low 8 bits of a coverage count
    EXPECT_EQ(blend::SourceAlpha(127, 255), 127u);
    EXPECT_EQ(blend::SourceAlpha(254, 255), 254u);
    EXPECT_EQ(blend::SourceAlpha(255, 255), 255u);
}

// One pixel's input and the whole 32-bit result, alpha byte included. The weight is the separate
// alpha field, so the alpha byte inside source has no say in it.
struct WorkedValue {
    BlendMode mode;
    uint32_t destination;
    uint32_t source;
    uint32_t alpha;
    uint32_t expected;
};

// Blending truncates, so equal colours can lose one: white over white at 128 is (255 * 127 + 255 *
// 128) >> 8 = 254. At alpha 255 the AlphaBlend row gives the source colour exactly, and in both
// AlphaBlend rows with a destination alpha of 77 that byte stays.
TEST(BlendRules, WorkedValues) {
    // Pairs of rows sit where a rule changes course. Combine depends on which side is the
    // destination: 100 under 200 gives 156, but 200 under 100 gives 188. Overlay on a destination
    // alpha of 200 mixes blue as (1 * 155 + 40 * 100) >> 8 = 16 and holds the alpha 200 + 100 at
    // 255, while a destination alpha of 0 takes the source colour whole. Lighten scales the
    // channels together: 50, 100, 200 grow by 255 / 200 to 63, 127, 255.
    const WorkedValue cases[] = {
        {M::AlphaBlend, GreyPixel(255), GreyPixel(255), 128, GreyPixel(254)},
        {M::AlphaBlend, GreyPixel(0), GreyPixel(255), 128, GreyPixel(127)},
        {M::AlphaBlend, Bgra(1, 2, 3, 77), Bgra(9, 8, 7, 255), 255, Bgra(9, 8, 7, 77)},
        {M::AlphaBlend, Bgra(1, 2, 3, 77), Bgra(9, 8, 7, 255), 0, Bgra(1, 2, 3, 77)},
        {M::Combine, GreyPixel(127), GreyPixel(255), 255, GreyPixel(254)},
        {M::Combine, GreyPixel(128), GreyPixel(255), 255, GreyPixel(255)},
        {M::Combine, GreyPixel(128), GreyPixel(0), 255, GreyPixel(0)},
        {M::Combine, GreyPixel(255), GreyPixel(0), 255, GreyPixel(254)},
        {M::Combine, GreyPixel(0), GreyPixel(200), 255, GreyPixel(0)},
        {M::Combine, GreyPixel(100), GreyPixel(200), 255, GreyPixel(156)},
        {M::Combine, GreyPixel(200), GreyPixel(100), 255, GreyPixel(188)},
        {M::Modulate, GreyPixel(100), GreyPixel(200), 255, GreyPixel(78)},
        {M::Modulate, GreyPixel(255), GreyPixel(255), 255, GreyPixel(255)},
        {M::Modulate, GreyPixel(0), GreyPixel(255), 255, GreyPixel(0)},
        {M::Screen, GreyPixel(128), GreyPixel(128), 255, GreyPixel(192)},
        {M::Screen, GreyPixel(100), GreyPixel(100), 255, GreyPixel(161)},
        {M::Screen, GreyPixel(0), GreyPixel(0), 255, GreyPixel(0)},
        {M::Screen, GreyPixel(255), GreyPixel(0), 255, GreyPixel(255)},
        {M::ModulateScreen, GreyPixel(128), GreyPixel(128), 255, GreyPixel(127)},
        {M::ScreenModulate, GreyPixel(128), GreyPixel(128), 255, GreyPixel(127)},
        {M::ModulateScreen, GreyPixel(0), GreyPixel(200), 255, GreyPixel(0)},
        {M::ScreenModulate, GreyPixel(0), GreyPixel(200), 255, GreyPixel(200)},
        {M::Color, GreyPixel(90), Bgra(0, 0, 255, 255), 255, GreyPixel(90)},
        {M::ColorWithSaturation, GreyPixel(200), Bgra(0, 0, 255, 255), 255, Bgra(0, 0, 200, 255)},
        {M::Copy, Bgra(1, 2, 3, 255), Bgra(40, 50, 60, 255), 0, Bgra(40, 50, 60, 0)},
        {M::Overlay, Bgra(1, 2, 3, 200), Bgra(40, 50, 60, 255), 100, Bgra(16, 20, 25, 255)},
        {M::Overlay, Bgra(1, 2, 3, 0), Bgra(40, 50, 60, 255), 100, Bgra(40, 50, 60, 100)},
        {M::Average, Bgra(1, 2, 3, 0), Bgra(40, 50, 60, 9), 0, Bgra(40, 50, 60, 0)},
        {M::Average, Bgra(100, 100, 100, 255), Bgra(200, 0, 50, 255), 255, Bgra(150, 50, 75, 255)},
        {M::Invert, Bgra(10, 20, 30, 255), Bgra(7, 7, 7, 255), 255, Bgra(245, 235, 225, 255)},
        {M::Add, Bgra(0, 100, 250, 255), GreyPixel(255), 255, GreyPixel(255)},
        {M::Subtract, Bgra(0, 100, 250, 255), GreyPixel(50), 128, Bgra(0, 75, 225, 255)},
        {M::Min, Bgra(10, 200, 30, 255), Bgra(20, 100, 30, 255), 255, Bgra(10, 100, 30, 255)},
        {M::Max, Bgra(10, 200, 30, 255), Bgra(20, 100, 30, 255), 255, Bgra(20, 200, 30, 255)},
        {M::Lighten, GreyPixel(0), Bgra(30, 10, 0, 255), 255, GreyPixel(30)},
        {M::Lighten, Bgra(50, 100, 200, 255), Bgra(0, 0, 255, 255), 255, Bgra(63, 127, 255, 255)},
        {M::Lighten, Bgra(0, 50, 100, 255), Bgra(100, 0, 0, 255), 255, Bgra(0, 100, 200, 255)},
        {M::Lighten, GreyPixel(0), GreyPixel(255), 255, GreyPixel(255)},
        {M::Darken, Bgra(50, 100, 200, 255), GreyPixel(0), 128, Bgra(18, 36, 72, 255)},
        {M::Darken, Bgra(50, 100, 200, 255), GreyPixel(0), 255, GreyPixel(0)},
        {M::Difference, GreyPixel(150), GreyPixel(100), 255, GreyPixel(0)},
        {M::Difference, GreyPixel(100), GreyPixel(150), 255, GreyPixel(50)},
        {M::IncContrast, GreyPixel(140), GreyPixel(0), 255, GreyPixel(255)},
        {M::IncContrast, GreyPixel(127), GreyPixel(0), 255, GreyPixel(127)},
        {M::IncContrast, GreyPixel(130), GreyPixel(0), 255, GreyPixel(178)},
        {M::IncContrast, GreyPixel(0), GreyPixel(0), 255, GreyPixel(0)},
        {M::IncContrast, Bgra(3, 99, 201, 255), GreyPixel(255), 255, Bgra(3, 99, 201, 255)},
        {M::DecContrast, Bgra(0, 99, 255, 255), GreyPixel(0), 255, GreyPixel(127)},
        {M::DecContrast, GreyPixel(0), GreyPixel(128), 255, GreyPixel(64)},
        {M::DecContrast, Bgra(3, 99, 201, 255), GreyPixel(255), 255, Bgra(3, 99, 201, 255)},
        {M::LightenByContrast, GreyPixel(100), GreyPixel(127), 255, GreyPixel(199)},
        {M::LightenByContrast, Bgra(0, 9, 200, 255), GreyPixel(255), 255, GreyPixel(255)},
        {M::DarkenByContrast, GreyPixel(200), GreyPixel(128), 255, GreyPixel(145)},
        {M::DarkenByContrast, Bgra(0, 9, 200, 255), GreyPixel(0), 255, GreyPixel(0)},
        {M::DarkenByContrast, Bgra(3, 99, 201, 255), GreyPixel(255), 255, Bgra(3, 99, 201, 255)},
    };
    // Apply takes the destination by value, so no row depends on the one before it.
    for (const WorkedValue& c : cases)
        EXPECT_EQ(rule_check::Apply(c.mode, c.destination, c.source, c.alpha), c.expected)
            << kBlendModeNames[static_cast<int32_t>(c.mode)] << " 0x" << std::hex << c.destination << " with 0x"
            << c.source << std::dec << " at " << c.alpha;
}

// These three modes write the alpha byte. The alpha level test therefore uses this both to excuse
// them from leaving the pixel alone at 0 and to excuse them from keeping the byte.
bool ChangesAtAlphaZero(BlendMode mode) { return mode == M::Copy || mode == M::Overlay || mode == M::Average; }
// False for modes where alpha does something other than weigh the finished result against the
// destination. Subtracting 50 from 100 at alpha 128 takes off a halved 25 and gives 75; mixing the
// full result 50 in would give (100 * 127 + 50 * 128) >> 8 = 74. A mode missing from the list
// falls to the default and is then held to the mixing formula.
bool Mixes(BlendMode mode) {
    switch (mode) {
        case M::Copy:
        case M::Add:
        case M::Subtract:
        case M::Lighten:
        case M::Darken:
        case M::LightenByContrast:
        case M::DarkenByContrast:
        case M::Overlay:
        case M::Average: return false;
        default: return true;
    }
}

// Every mode at the alpha levels 0, 128, 239, 240 and 255, onto opaque, translucent and
// transparent pixels: a = 0 changes only what Copy, Overlay and Average write; mixed modes
// give at any a the a = 255 result mixed in by a; direct modes move monotonically with a; only
// Copy, Overlay and Average touch the alpha byte.
// The AlphaBlend and Add rows (four pixels a step, and eight in the AVX2 build where the processor
// has it) give the per-pixel rule's bits for every pixel, at every length and offset, with
// transparent and opaque sources among the others.
template <BlendMode Mode>
void ExpectRowsMatchPixels(const char* name) {
    // A fixed seed makes each run use the same pixels, so a failure can be repeated. It must not
    // be 0, because the xor and shift steps below would then yield 0 for ever.
    uint32_t seed = 0x9E3779B9u;
    auto next = [&seed] {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        return seed;
    };
    // The furthest source pixel read is at 2 * 3 + 33 - 1 = 38 and the furthest target pixel at 3
    // + 33 - 1 = 35, so 64 leaves room behind both. Larger counts or offsets need larger vectors.
    std::vector<uint32_t> source(64), target(64);
    for (size_t i = 0; i < source.size(); ++i) {
        source[i] = next(), target[i] = next();
        // Order matters where both conditions hold, at 0 and 35: the alpha is cleared first and
        // then set, so those pixels end up opaque.
        if (i % 5 == 0) source[i] &= 0x00FFFFFFu;  // transparent
        if (i % 7 == 0) source[i] |= 0xFF000000u;  // opaque
    }
    for (int level : {-1, 7}) {  // this processor's own level, then the generic rows
        LimitInstructionSetLevel(level);
        // The counts lie on, just below and just above multiples of 4 and 8, so that whole steps,
        // leftover pixels and rows too short for a single step all occur; 0 must write nothing.
        for (uint32_t modulating : {255u, 128u, 0u})
            for (int32_t count : {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 33})
                for (int32_t offset : {0, 1, 3}) {
                    // Both copies start from the same target and are compared over their full
                    // length, so a write before the offset or past the count also fails the test.
                    std::vector<uint32_t> row(target), expected(target);
                    // The source moves twice as far as the row, so the two pointers are not always
                    // equally aligned: offset 1 puts the row 4 bytes in and the source 8.
                    BlendSourceRow<Mode>(row.data() + offset, source.data() + 2 * offset, count, modulating);
                    for (int32_t i = 0; i < count; ++i)
                        BlendSource<Mode>(reinterpret_cast<uint8_t*>(expected.data() + offset + i),
                                          reinterpret_cast<const uint8_t*>(source.data() + 2 * offset + i), modulating);
                    EXPECT_EQ(row, expected) << name << " level " << level << " alpha " << modulating << " count " << count
                                             << " offset " << offset;
                }
    }
    // Goes back to the processor's own level; otherwise tests that run later in this process would
    // stay on the generic rows.
    LimitInstructionSetLevel(-1);
}

// The mode is a template argument, so each mode with its own row code needs a line here.
TEST(BlendRules, RowsMatchThePixelRule) {
    ExpectRowsMatchPixels<M::AlphaBlend>("AlphaBlend");
    ExpectRowsMatchPixels<M::Add>("Add");
}

TEST(BlendRules, EveryModeAtAlphaLevels) {
    // The alpha bytes 255, 90 and 0 matter here: Overlay and Average treat a destination with
    // alpha 0 differently from the others.
    const uint32_t destinations[] = {Bgra(10, 128, 250, 255), Bgra(200, 40, 0, 90), Bgra(60, 70, 80, 0), GreyPixel(0),
                                     GreyPixel(255)};
    const uint32_t sources[] = {Bgra(0, 128, 255, 255), Bgra(90, 30, 200, 17), GreyPixel(0), GreyPixel(255)};
    // Must stay in rising order and start at 0, since each result is compared with the one at the
    // level before.
    const uint32_t alphas[] = {0, 128, 239, 240, 255};
    // Starts at 1 because slot 0 of the rule table, for None, is a null pointer.
    for (int32_t m = 1; m < kBlendModeCount; ++m) {
        const auto mode = static_cast<BlendMode>(m);
        for (uint32_t d : destinations)
            for (uint32_t s : sources) {
                SCOPED_TRACE(testing::Message() << kBlendModeNames[m] << " d 0x" << std::hex << d << " s 0x" << s);
                // The result at full alpha is the colour that the mixed modes approach, and the
                // reference for the formula below.
                const uint32_t full = rule_check::Apply(mode, d, s, 255);
                // Starting from the destination makes the first monotonic comparison, at alpha 0,
                // one against the untouched pixel.
                uint32_t previous = d;
                for (uint32_t a : alphas) {
                    const uint32_t got = rule_check::Apply(mode, d, s, a);
                    if (a == 0 && !ChangesAtAlphaZero(mode)) {
                        EXPECT_EQ(got, d);
                    }
                    // Overlay and Average may change a pixel at alpha 0 only if it was
                    // transparent. Copy is left out because it writes the 0 into the alpha byte
                    // whatever was there.
                    if (a == 0 && mode != M::Copy && (d >> 24) != 0) {
                        EXPECT_EQ(got, d);
                    }
                    if (!ChangesAtAlphaZero(mode)) {
                        EXPECT_EQ(got >> 24, d >> 24);
                    }
                    // Shifts 0, 8 and 16 pick blue, green and red; the alpha byte has its own
                    // check above.
                    for (int i = 0; i < 24; i += 8) {
                        const uint32_t dc = (d >> i) & 255, gc = (got >> i) & 255, fc = (full >> i) & 255,
                                       pc = (previous >> i) & 255;
                        // The ends are excluded because the formula is not exact there: at alpha 0
                        // a channel of 250 would come out as (250 * 255) >> 8 = 249, yet the rules
                        // must leave it at 250. In between the loss is expected.
                        if (Mixes(mode) && a != 0 && a != 255) {
                            EXPECT_EQ(gc, (dc * (255 - a) + fc * a) >> 8);
                        }
                        if (mode == M::Add || mode == M::Lighten || mode == M::LightenByContrast) {
                            EXPECT_GE(gc, pc);
                        }
                        if (mode == M::Subtract || mode == M::Darken || mode == M::DarkenByContrast) {
                            EXPECT_LE(gc, pc);
                        }
                    }
                    previous = got;
                }
            }
    }
}

using ColourOperator = void (*)(const uint32_t*, YBitmap&, int32_t, int32_t, uint32_t);
using SourceOperator = void (*)(const uint32_t*, YBitmap&, int32_t, int32_t, uint32_t);

// The named operators give the same pixels as the rules the families inline.
TEST(BlendRules, NamedOperatorsFollowTheRules) {
    // Here the colour's own alpha is scaled by a coverage, which is the operators' last argument.
    const std::pair<BlendMode, ColourOperator> colourOps[] = {
        {M::AlphaBlend, BlendColorPixel_AlphaBlend},
        {M::Combine, BlendColorPixel_Combine},
        {M::Modulate, BlendColorPixel_Modulate},
        {M::Screen, BlendColorPixel_Screen},
        {M::ModulateScreen, BlendColorPixel_ModulateScreen},
        {M::ScreenModulate, BlendColorPixel_ScreenModulate},
        {M::Color, BlendColorPixel_Color},
        {M::ColorWithSaturation, BlendColorPixel_ColorWithSaturation},
        {M::ColorMulSaturation, BlendColorPixel_ColorMulSaturation},
        {M::CopyS, BlendColorPixel_CopyS},
        {M::CopyV, BlendColorPixel_CopyV},
        {M::Overlay, BlendColorPixel_Overlay},
        {M::Invert, BlendColorPixel_Invert},
        {M::Add, BlendColorPixel_Add},
        {M::Subtract, BlendColorPixel_Subtract},
        {M::Average, BlendColorPixel_Average},
        {M::Min, BlendColorPixel_Min},
        {M::Max, BlendColorPixel_Max},
        {M::Lighten, BlendColorPixel_Lighten},
        {M::Darken, BlendColorPixel_Darken},
        {M::Difference, BlendColorPixel_Difference},
        {M::IncContrast, BlendColorPixel_IncContrast},
        {M::DecContrast, BlendColorPixel_DecContrast},
        {M::LightenByContrast, BlendColorPixel_LightenByContrast},
        {M::DarkenByContrast, BlendColorPixel_DarkenByContrast},
    };
    // These operators have the same signature but other meanings: the first argument carries a
    // modulating alpha in its top byte, and the last is the source pixel.
    const std::pair<BlendMode, SourceOperator> sourceOps[] = {
        {M::Combine, BlendSourcePixel_Combine},
        {M::Screen, BlendSourcePixel_Screen},
        {M::ModulateScreen, BlendSourcePixel_ModulateScreen},
        {M::ScreenModulate, BlendSourcePixel_ScreenModulate},
        {M::Color, BlendSourcePixel_Color},
        {M::ColorWithSaturation, BlendSourcePixel_ColorWithSaturation},
        {M::ColorMulSaturation, BlendSourcePixel_ColorMulSaturation},
    };
    YBitmap before(YPixelSize{7, 5});
    rule_check::FillVaried(before, 3);
    const uint32_t colour = Bgra(30, 160, 220, 200);
    const uint32_t coverage = 0x180;  // only the low byte counts: 128
    const uint32_t modulating = 0x99FFFFFFu;
    // Each operator draws on its own copy, and before stays as it was for the comparison and for
    // the next mode.
    for (const auto& [mode, op] : colourOps) {
        YBitmap after(before);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) op(&colour, after, x, y, coverage);
        // Repeats the 200 from the colour's alpha and the 128 from the coverage's low byte; change
        // either constant above and this line has to follow.
        EXPECT_TRUE(rule_check::FollowsRule(mode, before, after, [&](int32_t, int32_t) {
            return rule_check::Expected{true, colour, blend::CoverageAlpha(200, 128)};
        }));
    }
    for (const auto& [mode, op] : sourceOps) {
        YBitmap after(before);
        // The source is the right-hand neighbour, wrapping from column 6 to column 0. It is read
        // from before and not from after, since after already holds blended pixels that the
        // comparison below does not expect.
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) op(&modulating, after, x, y, before.Pixel((x + 1) % 7, y));
        EXPECT_TRUE(rule_check::FollowsRule(mode, before, after, [&](int32_t x, int32_t y) {
            const uint32_t source = before.Pixel((x + 1) % 7, y);
            return rule_check::Expected{true, source, blend::SourceAlpha(source >> 24, 0x99)};
        }));
    }
    uint32_t pixel = Bgra(200, 100, 50, 255), copyV = pixel;
    const uint32_t half = Bgra(10, 20, 30, 128);
    // These two take no alpha argument, so the weight is the source pixel's own alpha, 128, which
    // is what the expected values pass explicitly.
    BlendPixel_CopyS(reinterpret_cast<uint8_t*>(&pixel), reinterpret_cast<const uint8_t*>(&half));
    BlendPixel_CopyV(reinterpret_cast<uint8_t*>(&copyV), reinterpret_cast<const uint8_t*>(&half));
    EXPECT_EQ(pixel, rule_check::Apply(M::CopyS, Bgra(200, 100, 50, 255), half, 128));
    EXPECT_EQ(copyV, rule_check::Apply(M::CopyV, Bgra(200, 100, 50, 255), half, 128));
}

// Modes run from 0 to 26. None and the numbers just outside, -1 and 27, must be refused as drawing
// modes, while the last one, 26, must be accepted.
TEST(BlendRules, NamesTable) {
    EXPECT_STREQ(kBlendModeNames[0], "None");
    EXPECT_STREQ(kBlendModeNames[12], "Copy");
    EXPECT_STREQ(kBlendModeNames[26], "DarkenByContrast");
    EXPECT_STREQ(kBlendModeNames[27], "");
    EXPECT_FALSE(IsDrawingMode(M::None));
    EXPECT_FALSE(IsDrawingMode(static_cast<BlendMode>(27)));
    EXPECT_FALSE(IsDrawingMode(static_cast<BlendMode>(-1)));
    EXPECT_TRUE(IsDrawingMode(M::DarkenByContrast));
}

}  // namespace
