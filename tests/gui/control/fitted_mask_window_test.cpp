// A mask painted fitted by a control reaches the window's presented image where the placement
// puts it, mixed into the control's background by the mask's coverage, under both repaint
// strategies (the OpenGL one paints through the offset drawer).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/kernels/blend_rules.h"
#include "gui/control/repaint_strategy.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

using controltest::GuiFixture;
using controltest::SolidControl;

constexpr uint32_t kMaskBackground = 0xFF204060u;
constexpr uint32_t kMaskColour = 0xC0F0A010u;  // its alpha scales the coverage
constexpr uint32_t kShrunkColour = 0xE010E040u;

uint8_t MaskCoverage(int32_t x, int32_t y) { return x == 0 && y == 0 ? 255 : static_cast<uint8_t>(x * 37 + y * 53); }

/// Its background, then an 8 x 6 graded mask centred in its left 20 x 20 (painted as it is) and a
/// graded 30 x 30 mask shrunk into its right 20 x 20.
class MaskControl : public SolidControl {
public:
    MaskControl(YControl* parent) : SolidControl(parent, "masks", kMaskBackground) {
        graded.SetSize({8, 6});
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) graded.Row(y)[x] = MaskCoverage(x, y);
        large.SetSize({30, 30});
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x) large.Row(y)[x] = MaskCoverage(x, y);
    }
    void Paint(YDrawer& drawer) override {
        SolidControl::Paint(drawer);
        placed[0] = drawer.PaintBitmapFitted({0, 0, 19, 19}, graded, {0, 0, 7, 5}, 0, kMaskColour, BlendMode::AlphaBlend);
        placed[1] = drawer.PaintBitmapFitted({20, 0, 39, 19}, large, {0, 0, 29, 29}, 0, kShrunkColour,
                                             BlendMode::AlphaBlend);
    }
    YAlphaMask graded, large;
    YPixelRect placed[2];
};

uint32_t Mixed(uint32_t under, uint32_t colour, uint32_t coverage) {
    const uint32_t a = blend::CoverageAlpha(colour >> 24, coverage);
    uint32_t out = under & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t d = (under >> shift) & 0xFF, s = (colour >> shift) & 0xFF;
        const uint32_t r = a == 0 ? d : a == 255 ? s : (d * (255 - a) + s * a) >> 8;
        out |= r << shift;
    }
    return out;
}

class FittedMaskWindowTest : public ::testing::TestWithParam<bool>, public GuiFixture {};

TEST_P(FittedMaskWindowTest, PresentedImageEqualsPixelsComputedFromTheMask) {
    YControl* window = MakeWindow(50, 30);
    if (GetParam()) window->SetStrategy(std::make_unique<OffsetProxyRepaint>());
    auto* control = new MaskControl(window);
    control->SetSize(40, 20);
    control->SetPosition(5, 5);
    window->Invalidate();
    Repaint(window);
    ASSERT_GT(control->paints, 0);
    // Centred: (19 - 7 + 1) / 2 = 6 across, (19 - 5 + 1) / 2 = 7 down; the shrunk one fills.
    EXPECT_EQ(control->placed[0], (YPixelRect{6, 7, 13, 12}));
    EXPECT_EQ(control->placed[1], (YPixelRect{20, 0, 39, 19}));

    veltrane::test::TempDir dir;
    const std::string path = dir.File("masks.png");
    ASSERT_TRUE(headless->SavePresentedPng(window->Native()->handle, path));
    YBitmap shown;
    YString native;
    native.AssignUtf8(path.c_str());
    shown.LoadPngFile(native);
    ASSERT_EQ(shown.Size(), (YPixelSize{50, 30}));
    // The shrunk mask: its coloured bitmap (each pixel the colour at ((colour alpha + 1) x
    // coverage) >> 8) stretched over the background by the software drawer.
    YBitmap coloured(YPixelSize{30, 30}), shrunk(YPixelSize{20, 20});
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x)
            coloured.Row(y)[x] = (kShrunkColour & 0xFFFFFFu) |
                                 blend::CoverageAlpha(kShrunkColour >> 24, MaskCoverage(x, y)) << 24;
    shrunk.Fill(kMaskBackground);
    YDrawerToYBitmap reference;
    reference.SetTarget(&shrunk);
    reference.StretchBlt(YPixelRect{0, 0, 19, 19}, coloured, {0, 0, 29, 29}, 255, BlendMode::AlphaBlend);
    int32_t wrong = 0;
    for (int32_t y = 5; y < 25; ++y)
        for (int32_t x = 5; x < 45; ++x) {
            const int32_t cx = x - 5, cy = y - 5;
            uint32_t expected = kMaskBackground;
            if (cx >= 20) expected = shrunk.Pixel(cx - 20, cy);
            else if (cx >= 6 && cx <= 13 && cy >= 7 && cy <= 12)
                expected = Mixed(kMaskBackground, kMaskColour, MaskCoverage(cx - 6, cy - 7));
            if (shown.Pixel(x, y) != expected) {
                ++wrong;
                ADD_FAILURE() << x << "," << y << ": " << std::hex << shown.Pixel(x, y) << " not " << expected;
            }
            if (wrong > 5) return;
        }
}

INSTANTIATE_TEST_SUITE_P(BothStrategies, FittedMaskWindowTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OffsetProxy" : "BackBuffer"; });

}  // namespace
