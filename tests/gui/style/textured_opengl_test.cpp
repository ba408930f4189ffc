// The textured style's backgrounds painted through the OpenGL drawer (EGL, llvmpipe) equal the
// software drawer's within the OpenGL drawer's tolerance for stretched images, and images the
// style marks sharp stay nearest-neighbour when the GPU magnifies them.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "gui/control/control.h"
#include "gui/style/textured_style.h"
#include "tests/graphics/gl/gl_fixture.h"
#include "tests/gui/style/style_test_util.h"
#include "tests/gui/style/textured_test_util.h"
#include "xml/module/library_subsystems.h"

namespace {

/// A control whose draw state the test sets.
class StatedControl final : public YControl {
public:
    using YControl::YControl;
    uint8_t GetDrawState() override { return state; }
    uint8_t state = kEnabled;
};

/// The font library held, as the style tests hold it.
class TexturedOpenGLTest : public styletest::StyleTest {};

constexpr int32_t kSceneW = 96;
constexpr int32_t kSceneH = 64;

/// One background painted by both drawers; the worst channel difference (edges one pixel apart
/// agree, as in the OpenGL drawer's own shape comparisons).
PixelDifference PaintBothWays(GlWindow& window, YTexturedStyle& style, YControl& control) {
    YBitmap software, shot;
    PaintBoth(window, kSceneW, kSceneH, software, shot, [&](YDrawer& d) { style.PaintBackground(control, d); });
    return ComparePixelsNear(software, shot);
}

TEST_F(TexturedOpenGLTest, BuiltInBackgroundsMatchTheSoftwareDrawer) {
    GlWindow window(kSceneW, kSceneH, 2);
    REQUIRE_GL(window);
    const bool started = LibraryStarted();
    LoadEmbeddedResources();
    {
        YTexturedStyle style;
        style.ApplySettings(nullptr);
        style.ReadDefinition(nullptr);
        ASSERT_TRUE(style.HasResources());
        YPlainControl parent(nullptr, "parent");
        parent.SetStyle(&style);
        parent.SetContentType(YControl::kPanel);
        parent.SetSize(kSceneW, kSceneH);
        auto* control = new StatedControl(&parent, "control");
        struct Case {
            int32_t contentType;
            int32_t width, height;
        } cases[] = {{2, 90, 60}, {3, 80, 50}, {4, 70, 40}, {5, 60, 30}, {8, 64, 24}, {10, 70, 18},
                     {11, 90, 20}, {13, 40, 40}, {14, 48, 48}, {15, 90, 14}, {16, 14, 60}, {17, 80, 22},
                     {21, 90, 16}, {22, 90, 24}, {23, 70, 50}, {24, 90, 20}};
        const uint8_t states[] = {YControl::kEnabled, YControl::kEnabled | YControl::kFocused,
                                  YControl::kEnabled | YControl::kHighlighted,
                                  YControl::kEnabled | YControl::kPressed | YControl::kHighlighted, 0};
        for (const Case& c : cases) {
            control->SetContentType(c.contentType);
            control->SetSize(c.width, c.height);
            for (uint8_t state : states) {
                control->state = state;
                // Nine-sliced images are stretched: the tolerance of the OpenGL drawer's stretched blits.
                const PixelDifference diff = PaintBothWays(window, style, *control);
                EXPECT_LE(diff.worst, 16) << "content type " << c.contentType << ", state " << int(state) << ": "
                                          << Describe(diff);
            }
        }
    }
    if (!started) LibrarySubsystems::Instance().Shutdown();
}

/// A 4 x 4 checkerboard of two opaque colours as a 32-bit TGA.
std::string Checkerboard(uint32_t a, uint32_t b) {
    std::string bytes = styletest::Tga(4, 4, a);
    for (int32_t i = 0; i < 16; ++i) {
        if (((i % 4) + (i / 4)) % 2 == 0) continue;
        for (int32_t k = 0; k < 4; ++k) bytes[18 + 4 * i + k] = static_cast<char>((b >> (8 * k)) & 0xFF);
    }
    return bytes;
}

TEST_F(TexturedOpenGLTest, SharpImagesStayNearestNeighbourWhenMagnified) {
    GlWindow window(kSceneW, kSceneH, 2);
    REQUIRE_GL(window);
    constexpr uint32_t kA = 0xFFD02020u, kB = 0xFF20D040u;
    // At "Resize" 2 a single stretched image without corners is marked sharp.
    styletest::Package package = texturedtest::Minimal(2.0);
    package.resources["sharp"] = Checkerboard(kA, kB);
    YXmlNode& panel = texturedtest::Element(package, "panel");
    texturedtest::AddImage(texturedtest::Child(panel, "image"), "sharp");
    YTexturedStyle style;
    texturedtest::Load(style, package);
    const StateImage& normal = style.panels[YTexturedStyle::kPanelPanel].background.states[StateImageSet::kNormal];
    ASSERT_EQ(normal.images.size(), 1u);
    ASSERT_TRUE(normal.images.front()->bitmap.IsSharp());

    YPlainControl control(nullptr, "panel");
    control.SetStyle(&style);
    control.SetContentType(YControl::kPanel);
    control.SetSize(64, 48);
    YBitmap software, shot;
    PaintBoth(window, kSceneW, kSceneH, software, shot, [&](YDrawer& d) { style.PaintBackground(control, d); });
    // Inside the panel only the two colours: no pixel mixed by a bilinear filter.
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) colours.insert(shot.Pixel(x, y) | 0xFF000000u);
    EXPECT_EQ(colours, (std::set<uint32_t>{kA, kB}));
    const PixelDifference diff = ComparePixelsNear(software, shot);
    EXPECT_LE(diff.worst, 2) << Describe(diff);
}

}  // namespace
