#include <gtest/gtest.h>

#include <string>

#include "graphics/bitmap/bitmap.h"
#include "gui/style/colourise.h"
#include "tests/gui/style/element_test_util.h"

using namespace veltrane;

using namespace styletest;

namespace {

ColorizeSettings Read(const char* xml, const char* prefix, const ColorizeSettings& defaults = ColorizeSettings()) {
    auto node = ParseNode(xml);
    ColorizeSettings settings;
    ReadColorizeSettings(settings, *node, defaults, YString(prefix));
    return settings;
}

uint32_t Grey(uint32_t v, uint32_t alpha = 255) { return alpha << 24 | v << 16 | v << 8 | v; }

YBitmap Row(const std::vector<uint32_t>& pixels) {
    YBitmap bitmap(YPixelSize{static_cast<int32_t>(pixels.size()), 1});
    for (size_t i = 0; i < pixels.size(); ++i) bitmap.Row(0)[i] = pixels[i];
    return bitmap;
}

}  // namespace

TEST(ColorizeSettingsTest, ColorizeWeightsFollowTheFirstFourMainWeights) {
    struct Case {
        const char* xml;
        const char* prefix;
        int32_t colorize, rectColorize;
    } cases[] = {
        {R"(<k labelchangecolortomain1="200"/>)", "label", 200, 0},
        {R"(<k labelchangecolortomain4="200"/>)", "label", 0, 0},  // main colour 4 does not count
        {R"(<k unitschangecolortomain0="10" unitschangerectcolortomain3="90"/>)", "units", 10, 90},
        {R"(<k changecolortomain2="50" changecolorbycolorize="7"/>)", "", 7, 0},
        {R"(<k labelchangecolortomain1="200"/>)", "units", 0, 0},  // another prefix reads nothing
    };
    for (const Case& c : cases) {
        const ColorizeSettings s = Read(c.xml, c.prefix);
        EXPECT_EQ(s.colorizeweight, c.colorize) << c.xml;
        EXPECT_EQ(s.rectcolorizeweight, c.rectColorize) << c.xml;
    }
    // Weights are stored in eight bits.
    EXPECT_EQ(Read(R"(<i changecolortomain0="300"/>)", "").mainweight[0], 44);
}

TEST(ColorizeSettingsTest, SaturationPairAndInheritance) {
    struct Case {
        const char* xml;
        uint8_t saturation, controlSaturation;
    } cases[] = {
        {R"(<i colorizewithsaturation="1" colorizewithsaturation2="1"/>)", 1, 0},
        {R"(<i colorizewithsaturation="0" colorizewithsaturation2="1"/>)", 0, 1},
        {R"(<i colorizewithsaturation="0"/>)", 0, 0},
        {R"(<i colorizewithsaturation2="0"/>)", 1, 1},
    };
    for (const Case& c : cases) {
        const ColorizeSettings s = Read(c.xml, "");
        EXPECT_EQ(s.saturation, c.saturation) << c.xml;
        EXPECT_EQ(s.controlsaturation, c.controlSaturation) << c.xml;
    }

    ColorizeSettings defaults;
    defaults.mainweight[3] = 80;
    defaults.rectmainweight[1] = 60;
    defaults.brightness = 0;
    defaults.algorithm = 2;
    defaults.colorizeweight = 5;  // not inherited: the largest weight stands in
    const ColorizeSettings inherited = Read("<i/>", "", defaults);
    EXPECT_EQ(inherited.mainweight[3], 80);
    EXPECT_EQ(inherited.rectmainweight[1], 60);
    EXPECT_EQ(inherited.brightness, 0);
    EXPECT_EQ(inherited.algorithm, 2);
    EXPECT_EQ(inherited.colorizeweight, 80);
    EXPECT_EQ(inherited.rectcolorizeweight, 60);

    // Algorithm names ignore case; empty and unknown names give Full brightness.
    EXPECT_EQ(Read(R"(<i colorizationalgorithm="linear BRIGHTNESS"/>)", "", defaults).algorithm, 1);
    EXPECT_EQ(Read(R"(<i colorizationalgorithm=""/>)", "", defaults).algorithm, 0);
    EXPECT_EQ(Read(R"(<i colorizationalgorithm="Sepia"/>)", "", defaults).algorithm, 0);
}

TEST(ColorizeTest, ContrastAndBrightness) {
    struct Case {
        double contrast, brightness;
        uint32_t before, after;
    } cases[] = {
        {2.0, 0.0, Grey(200), Grey(255)},        {2.0, 0.0, Grey(100), Grey(73)},  // (-27 x 510) / 255 + 127
        {0.5, 0.0, Grey(255), Grey(190)},                                          // (128 x 127) / 255 + 127
        {0.5, 0.0, Grey(0), Grey(64)},            // (-127 x 127) / 255 + 127, truncated toward zero
        {1.0, 0.5, Grey(10, 77), Grey(137, 77)},  // t = 127 + 127; alpha kept
        {1.0, -1.0, Grey(200), Grey(0)},
    };
    for (const Case& c : cases) {
        YBitmap bitmap = Row({c.before});
        bitmap.ClearChanged();
        ImageAdjustments adjustments;
        adjustments.contrast = c.contrast;
        adjustments.brightness = c.brightness;
        const uint32_t main[5] = {};
        EXPECT_TRUE(AdjustElementBitmap(bitmap, adjustments, ColorizeSettings(), main));
        EXPECT_EQ(bitmap.Pixel(0, 0), c.after) << c.contrast << " " << c.brightness;
        EXPECT_TRUE(bitmap.IsChanged());
    }

    // Only inside the clip rectangle; neutral values do nothing.
    YBitmap clipped = Row({Grey(200), Grey(200)});
    clipped.SetClipRect({1, 0, 1, 0});
    EXPECT_TRUE(AdjustImageContrast(clipped, 2.0, 0.0));
    EXPECT_EQ(clipped.Pixel(0, 0), Grey(200));
    EXPECT_EQ(clipped.Pixel(1, 0), Grey(255));
    EXPECT_FALSE(AdjustImageContrast(clipped, 1.0, 0.0));
}

TEST(ColorizeTest, BrightnessAlgorithmsAtTheirEnds) {
    // A grey pixel toward a grey target: only the value changes.
    struct Case {
        int32_t algorithm;
        uint32_t target;
        uint32_t pixel, result;
    } cases[] = {
        {1, 128, 37, 37}, {1, 128, 255, 255}, {1, 200, 200, 255}, {1, 0, 100, 0},   {0, 0, 254, 0},
        {0, 0, 255, 1},   {0, 255, 1, 255},   {0, 255, 0, 254},   {2, 255, 90, 90},  // no saturation, nothing to weight
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorizeColor(Grey(c.pixel, 40), Grey(c.target), true, true, c.algorithm), Grey(c.result, 40))
            << c.algorithm << " " << c.target << " " << c.pixel;
    }
    // Brightness only saturated moves a saturated pixel: red 128 toward grey 160 gains
    // 32 x 255 x 255 / 32768 = 63 in value; the grey target's saturation 0 scales the pixel's to 0.
    EXPECT_EQ(ColorizeColor(0xFF800000u, Grey(160), false, true, 2), Grey(191));
    // Target alpha 0 leaves the colour as it was.
    EXPECT_EQ(ColorizeColor(0xFF123456u, 0x00FF0000u, true, true, 0), 0xFF123456u);
}

TEST(ColorizeTest, MainColoursRecolourByWeightAndAlpha) {
    ColorizeSettings settings;
    settings.mainweight[2] = 255;
    settings.brightness = 0;
    uint32_t main[5] = {};
    main[2] = 0x00FF0000u;  // red of alpha 0: untouched whatever the weight
    YBitmap bitmap = Row({Grey(128)});
    bitmap.ClearChanged();
    EXPECT_FALSE(AdjustElementBitmap(bitmap, ImageAdjustments(), settings, main));
    EXPECT_EQ(bitmap.Pixel(0, 0), Grey(128));
    EXPECT_FALSE(bitmap.IsChanged());

    // Weight 255 with alpha 255 replaces: hue and saturation of red, the pixel's value.
    main[2] = 0xFFFF0000u;
    settings.saturation = 1;
    EXPECT_TRUE(AdjustElementBitmap(bitmap, ImageAdjustments(), settings, main));
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF800000u);
    EXPECT_TRUE(bitmap.IsChanged());

    // The same rule for a single colour, fill (0) and outline (1) weights apart.
    ColorizeSettings colours;
    colours.rectmainweight[2] = 255;
    colours.brightness = 0;
    EXPECT_EQ(colours.ApplyMainColors(Grey(128), main, 0), Grey(128));
    EXPECT_EQ(colours.ApplyMainColors(Grey(128), main, 1), 0xFF800000u);

    // Paint time: the control colour's alpha scaled by the weight's low byte.
    colours.rectcolorizeweight = 256;  // low byte 0
    EXPECT_EQ(colours.ApplyControlColor(Grey(128), 0xFFFF0000u, 1), Grey(128));
    colours.colorizeweight = 255;
    EXPECT_EQ(colours.ApplyControlColor(Grey(128), 0xFFFF0000u, 0), 0xFF800000u);
    EXPECT_EQ(colours.ApplyControlColor(Grey(128), 0x00FF0000u, 0), Grey(128));
}

TEST(ColorizeTest, SaturationAdjustment) {
    auto node = ParseNode(R"(<image changesaturation="-300.7" multiplysaturation="1"/>)");
    ImageAdjustments adjustments;
    ReadImageAdjustments(adjustments, *node);
    YBitmap bitmap = Row({0xFFFF0000u});
    const uint32_t main[5] = {};
    EXPECT_TRUE(AdjustElementBitmap(bitmap, adjustments, ColorizeSettings(), main));
    EXPECT_EQ(bitmap.Pixel(0, 0), Grey(255));  // saturation clamped to 0, value kept
}
