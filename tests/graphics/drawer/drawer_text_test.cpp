/*
 * Checks text drawing at two levels: the virtual operation, which takes a const rectangle and
 * blends glyphs, and the entry, which takes a mutable rectangle, adds origin and shadow and then
 * calls the virtual one. For the first, the layout is walked separately to build a map of expected
 * coverage, and the drawn pixels are compared with the blend rule at that coverage. For the
 * second, a recorder replaces the virtual operation and keeps the rectangles and colours it
 * receives.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "graphics/font/text_layout.h"
#include "io/streams/memory_stream.h"
#include "tests/graphics/font/font_test_util.h"
#include "tests/graphics/kernels/blend_rule_checker.h"

using namespace veltrane;

using namespace fonttest;

namespace {

using rule_check::Expected;
using rule_check::FillVaried;
using rule_check::FollowsRule;

class DrawerTextTest : public FontTest {
protected:
    void SetUp() override { FontTest::SetUp(); }
    void TearDown() override {
        // Cleared while the base fixture is still set up; the member itself would be destroyed
        // only after TearDown had returned.
        font_.Clear();
        FontTest::TearDown();
    }
    /// DejaVu Sans at a pixel height (negative: character height).
    void Load(double height) {
        YMemoryStream stream;
        const std::string bytes = ReadBytes(DejaVu("DejaVuSans.ttf"));
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Writing leaves the position at the end, so the stream is rewound before the font reads
        // it.
        stream.Seek(0, 0);
        font_.SetFromMemory(stream, false, false, height, 0);
    }
    YFont font_;
};

// Indexed [y][x]. A 0 lies inside a glyph's box without ink, while -1 lies outside every box.
struct Coverage {
    std::vector<std::vector<int32_t>> map;  // -1: no glyph pixel
};

/// The mask byte the layout puts on each target pixel (the text's glyph boxes must not overlap).
Coverage Lay(const YFont& font, const YString& text, const YPixelRect& rect, uint8_t flags, YPixelSize size) {
    Coverage c;
    c.map.assign(static_cast<size_t>(size.height), std::vector<int32_t>(static_cast<size_t>(size.width), -1));
    StringTextSource source(text, &font);
    TextLayout layout(rect, source, flags);
    GlyphPlacement g;
    while (layout.NextGlyph(g)) {
        // A glyph may come without a mask or without bytes; it adds nothing to the map.
        if (!g.mask || !g.mask->Bytes()) continue;
        for (int32_t y = 0; y < g.mask->Height(); ++y)
            for (int32_t x = 0; x < g.mask->Width(); ++x) {
                const int32_t tx = g.maskX + x, ty = g.maskY + y;
                if (tx < 0 || ty < 0 || tx >= size.width || ty >= size.height) continue;
                auto& cell = c.map[static_cast<size_t>(ty)][static_cast<size_t>(tx)];
                // EXPECT rather than ASSERT, because ASSERT returns without a value and this
                // function returns the map. Overlapping boxes would blend a pixel twice, which one
                // coverage value cannot describe.
                EXPECT_EQ(cell, -1) << "glyph boxes overlap";
                cell = g.mask->Row(y)[x];
            }
    }
    return c;
}

TEST_F(DrawerTextTest, GlyphsFollowTheRuleOfEveryModeAtTheSamePlaces) {
    Load(-14);
    const YString text = Y("T1");
    // The clip cuts columns at 6 and 39 but spans rows 0 to 29, the full height, so the
    // expectation below tests x alone.
    const YPixelRect rect{3, 2, 40, 24}, clip{6, 0, 39, 29};
    const Coverage c = Lay(font_, text, rect, kTextCentre, {44, 30});
    int32_t covered = 0;
    for (const auto& row : c.map)
        for (const int32_t v : row) covered += v > 0;
    // Without enough inked pixels the comparison below could pass on text that was hardly there.
    ASSERT_GT(covered, 20);
    const uint32_t colour = 0xC8336699u;
    for (int32_t m = 1; m < kBlendModeCount; ++m) {
        const auto mode = static_cast<BlendMode>(m);
        YBitmap target(YPixelSize{44, 30});
        FillVaried(target, static_cast<uint32_t>(m));
        const YBitmap before(target);
        YDrawerToYBitmap drawer;
        drawer.SetTarget(&target);
        drawer.SetClipRect(clip);
        // std::as_const picks the overload with the const rectangle, which bypasses the entry's
        // origin and shadow.
        drawer.AlignedTextOut(font_, std::as_const(rect), text, kTextCentre, colour, mode);
        EXPECT_TRUE(FollowsRule(mode, before, target, [&](int32_t x, int32_t y) {
            const int32_t coverage = c.map[static_cast<size_t>(y)][static_cast<size_t>(x)];
            if (coverage < 0 || x < clip.left || x > clip.right) return Expected{};
            // The mask byte scales the colour's own alpha, 0xC8 = 200, and the rule is then
            // applied at that result.
            return Expected{true, colour, blend::CoverageAlpha(colour >> 24, static_cast<uint32_t>(coverage))};
        }));
    }
}

TEST_F(DrawerTextTest, NoFaceOrNoDrawingModeDrawsNothing) {
    YBitmap target(YPixelSize{20, 20});
    FillVaried(target, 3);
    const YBitmap before(target);
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    YFont faceless;
    YPixelRect rect{0, 0, 19, 19};
    // The same faceless font goes through both overloads: the const one here, the entry on the
    // next line.
    drawer.AlignedTextOut(faceless, std::as_const(rect), Y("Hi"), 0, 0xFFFFFFFFu, BlendMode::Copy);
    drawer.AlignedTextOut(faceless, rect, Y("Hi"), 0, 0xFFFFFFFFu, BlendMode::Copy);
    // From here the font has a face, so the mode is what must stop the drawing.
    Load(-12);
    drawer.AlignedTextOut(font_, std::as_const(rect), Y("Hi"), 0, 0xFFFFFFFFu, BlendMode::None);
    drawer.AlignedTextOut(font_, std::as_const(rect), Y("Hi"), 0, 0xFFFFFFFFu, static_cast<BlendMode>(27));
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(target.Pixel(x, y), before.Pixel(x, y));
}

/// Records the calls of the virtual text operation that the entry makes.
class TextRecorder : public YDrawerToYBitmap {
public:
    using YDrawerToYBitmap::AlignedTextOut;
    void AlignedTextOut(YFont&, const YPixelRect& r, const YString&, uint8_t, uint32_t colour, BlendMode) override {
        calls.emplace_back(r, colour);
    }
    // Kept in call order, so a shadow drawn before its text comes first.
    std::vector<std::pair<YPixelRect, uint32_t>> calls;
};

TEST_F(DrawerTextTest, EntryAddsTheOriginAndTheShadow) {
    Load(-14);
    // A line height of 10 gets no shadow, so the font must be larger for the two calls expected
    // below.
    ASSERT_GE(font_.Face()->LineHeight(), 11);
    TextRecorder drawer;
    drawer.SetOrigin({10, 20});
    drawer.SetTextShadowStrength(128);
    YPixelRect rect{1, 2, 30, 40};
    drawer.AlignedTextOut(font_, rect, Y("x"), 0, 0xC8102030u, BlendMode::AlphaBlend);
    // The entry moves the caller's rectangle in place: {1, 2, 30, 40} plus (10, 20).
    EXPECT_EQ(rect, (YPixelRect{11, 22, 40, 60}));
    ASSERT_EQ(drawer.calls.size(), 2u);
    // The shadow lies one pixel right and down, and is drawn first so that the text covers it.
    EXPECT_EQ(drawer.calls[0].first, (YPixelRect{12, 23, 41, 61}));
    // Alpha 200 at strength 128 gives (201 x 128) >> 8 = 100; the colour 0x102030 inverts to
    // 0xEFDFCF.
    EXPECT_EQ(drawer.calls[0].second, ((201u * 128) >> 8) << 24 | 0xEFDFCFu);  // inverted colour
    EXPECT_EQ(drawer.calls[1].first, rect);
    EXPECT_EQ(drawer.calls[1].second, 0xC8102030u);

    drawer.calls.clear();
    drawer.SetTextShadowStrength(1);  // (alpha + 1) x 1 has no high byte
    drawer.AlignedTextOut(font_, rect, Y("x"), 0, 0xC8102030u, BlendMode::AlphaBlend);
    EXPECT_EQ(drawer.calls.size(), 1u);
    drawer.calls.clear();
    drawer.SetTextShadowStrength(255);
    // The shadow's alpha is (1 x 255) >> 8 = 0, and the text with alpha 0 is skipped as well.
    drawer.AlignedTextOut(font_, rect, Y("x"), 0, 0x00102030u, BlendMode::AlphaBlend);  // alpha 0
    EXPECT_TRUE(drawer.calls.empty());
}

TEST_F(DrawerTextTest, SmallFontsGetNoShadow) {
    bool found = false;
    // Searches in half-pixel steps for a height whose line height is exactly 10, as rounding in
    // the font decides which one that is.
    for (double height = -6; height >= -14 && !found; height -= 0.5) {
        Load(height);
        if (font_.Face()->LineHeight() != 10) continue;
        found = true;
        TextRecorder drawer;
        drawer.SetTextShadowStrength(255);
        YPixelRect rect{0, 0, 30, 30};
        // Strength 255 and an opaque colour would give a visible shadow, so a single call shows
        // that the size suppressed it.
        drawer.AlignedTextOut(font_, rect, Y("x"), 0, 0xFF000000u, BlendMode::AlphaBlend);
        EXPECT_EQ(drawer.calls.size(), 1u);
    }
    // Fails the test if the loop never reached its check.
    EXPECT_TRUE(found) << "no height gave a line height of 10";
}

}  // namespace
