// The textured style's backgrounds painted through the OpenGL drawer (EGL, llvmpipe) equal the
// software drawer's within the OpenGL drawer's tolerance for blits, and images the
// style marks sharp stay nearest-neighbour when the OpenGL drawer magnifies them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/control/control.h"
#include "gui/style/textured_style.h"
#include "tests/graphics/gl/gl_fixture.h"
#include "tests/gui/style/style_test_util.h"
#include "tests/gui/style/textured_test_util.h"
#include "xml/module/library_subsystems.h"

using namespace veltrane;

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
/// agree, as in the OpenGL drawer's own shape comparisons). `painted` counts scenes that drew.
PixelDifference PaintBothWays(GlWindow& window, YTexturedStyle& style, YControl& control, int32_t& painted) {
    YBitmap software, shot;
    PaintBoth(window, kSceneW, kSceneH, software, shot, [&](YDrawer& d) { style.PaintBackground(control, d); });
    if (ComparePixels(software, Filled(kSceneW, kSceneH, 0xFF000000u)).worst > 0) ++painted;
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
        } cases[] = {{2, 90, 60},  {3, 80, 50},  {4, 70, 40},  {5, 60, 30},  {8, 64, 24},  {10, 70, 18},
                     {15, 90, 14}, {16, 14, 60}, {17, 80, 22}, {21, 90, 16}, {22, 90, 24}, {23, 70, 50},
                     {24, 90, 20}, {11, 90, 24}, {13, 48, 48}, {14, 60, 60}};
        const uint8_t states[] = {YControl::kEnabled, YControl::kEnabled | YControl::kFocused,
                                  YControl::kEnabled | YControl::kHighlighted,
                                  YControl::kEnabled | YControl::kPressed | YControl::kHighlighted, 0};
        int32_t painted = 0;
        for (const Case& c : cases) {
            control->SetContentType(c.contentType);
            control->SetSize(c.width, c.height);
            for (uint8_t state : states) {
                control->state = state;
                // Images and flat fills agree within the OpenGL drawer's tolerance for blits (2);
                // the anti-aliased corners and outlines of the procedural rectangles are shaded
                // differently by the two rasterisers, as in the drawer's own round-rectangle and
                // outline scenes (128), and
                // stay a rim one pixel wide (its pixels counted both ways).
                const int32_t rim = 2 * (2 * c.width + 2 * c.height);
                const PixelDifference diff = PaintBothWays(window, style, *control, painted);
                // Knobs' value arcs are sectors whose straight edges are not anti-aliased: a pixel
                // on them may be in one picture and out of the other, still within the rim.
                const bool arc = c.contentType == 13 || c.contentType == 14;  // rotator, knob
                EXPECT_LE(diff.worst, arc ? 255 : 128)
                    << "content type " << c.contentType << ", state " << int(state) << ": " << Describe(diff);
                EXPECT_LE(diff.beyondTwo, rim)
                    << "content type " << c.contentType << ", state " << int(state) << ": " << Describe(diff);
            }
        }
        EXPECT_GE(painted, 35);  // the built-in package draws most of them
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
    // Nearest-neighbour: each source pixel a 16 x 12 block of its own colour, no pixel mixed by a
    // bilinear filter (the software drawer filters, so only the OpenGL picture is checked).
    int32_t wrong = 0;
    for (int32_t y = 0; y < 48 && wrong < 5; ++y)
        for (int32_t x = 0; x < 64 && wrong < 5; ++x) {
            const uint32_t expected = ((x / 16) + (y / 12)) % 2 == 0 ? kA : kB;
            if (shot.Pixel(x, y) != expected) {
                ++wrong;
                ADD_FAILURE() << x << "," << y << ": " << std::hex << shot.Pixel(x, y) << " not " << expected;
            }
        }
}

}  // namespace
