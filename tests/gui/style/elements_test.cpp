/*
 * Builds small packages in memory, loads them into a YTexturedStyle and checks the resulting
 * element records: fallbacks, scaled images and limits, and settings forgotten on reload. The film
 * strip tests encode pixels themselves, load the bitmap through LoadBitmap and then run
 * DecodeKnobStrip on it in place, so the decoder is held against a separately written encoder.
 * Mode 1 stores whole pixels as differences from the previous frame, mode 2 stores alpha alone, in
 * a second resource, as differences from the first frame.
 */
#include <gtest/gtest.h>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/style/elements.h"
#include "gui/style/knob_strip.h"
#include "gui/style/textured_style.h"
#include "io/streams/memory_stream.h"
#include "tests/gui/style/textured_test_util.h"

using namespace veltrane;

using namespace texturedtest;
using styletest::U8;

namespace {

class ElementsTest : public styletest::StyleTest {};

// A strip of `frames` square frames of side w, every pixel different.
std::vector<uint32_t> StripPixels(int32_t w, int32_t rows) {
    // Here rows counts pixel rows, not frames, so a strip can end inside a frame. The value 1 to 7
    // is ORed into the top byte, which keeps every alpha above zero.
    std::vector<uint32_t> pixels(static_cast<size_t>(w * rows));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i * 2654435761u) | 0x01000000u * static_cast<uint32_t>(i % 7 + 1);
    return pixels;
}

// Byte 0 is the lowest, blue in 0xAARRGGBB, and byte 3 is alpha.
uint8_t Byte(uint32_t v, int k) { return static_cast<uint8_t>(v >> (8 * k)); }

}  // namespace

// The centre is requested and its resource exists, yet the knob has no main image, so the loader
// must clear hascenter and leave the centre's states unloaded.
TEST_F(ElementsTest, KnobWithoutImageReadsNoCentre) {
    Package package = Minimal();
    AddTga(package, "centre", 8, 8);
    YXmlNode& knob = Element(package, "knob");
    Set(knob, "hascenterimage", 1);
    AddImage(Child(knob, "imagecenter"), "centre");
    YTexturedStyle style;
    Load(style, package);
    EXPECT_EQ(style.knob.hascenter, 0);
    EXPECT_TRUE(style.knob.imagecenter.states[0].images.empty());
    EXPECT_EQ(style.knob.imagecenter.states[0].loaded, 0);
}

TEST_F(ElementsTest, LabelFontsByFormAndName) {
    // A missing attribute and an unusable one differ. Without fontlabel a rotator gets 4 and a
    // knob 1, but an empty or unknown name gives 0 instead of that form's default. Letter case is
    // ignored, so "LaRgE2" is 5.
    struct Case {
        const char* text;  // null: no attribute
        bool rotator;
        int32_t expected;
    } cases[] = {
        {nullptr, true, 4},  {nullptr, false, 1}, {"", true, 0},      {"LaRgE2", false, 5},
        {"normal", true, 0}, {"heavy", false, 0}, {"small", true, 3},
    };
    for (const Case& c : cases) {
        Package package = Minimal();
        YXmlNode& node = Element(package, c.rotator ? "rotator" : "knob");
        if (c.text) SetText(node, "fontlabel", c.text);
        YTexturedStyle style;
        Load(style, package);
        const KnobElement& record = c.rotator ? style.rotator : style.knob;
        EXPECT_EQ(record.fontlabel, c.expected) << (c.text ? c.text : "(none)") << " rotator " << c.rotator;
        EXPECT_EQ(record.fontunits, 0);
    }
}

TEST_F(ElementsTest, KnobStripsFitTheScale) {
    // Each strip holds square frames: 64 x 3200 is 50 frames of 64. At 1.0 the factor 2 is divided
    // out, giving 32 x 1600 and minw 40 / 2 = 20. The single strip at 1.5 grows from 40 x 4000 to
    // 60 x 6000, while its minw stays 40.
    struct Case {
        double resize;
        bool multi;
        int32_t oversampling, w, h;
        int32_t expectW, expectH, expectMinW;
    } cases[] = {
        {1.0, true, 2, 64, 3200, 32, 1600, 20},   // reduced to factor 1: minw 40 halved
        {1.5, true, 2, 64, 3200, 64, 3200, 40},   // kept oversampled above 100 %
        {1.5, false, 1, 40, 4000, 60, 6000, 40},  // a single strip resized
        {1.0, false, 1, 40, 4000, 40, 4000, 40},
    };
    for (const Case& c : cases) {
        Package package = Minimal(c.resize);
        AddTga(package, "strip", c.w, c.h);
        AddTga(package, "hl", c.w, c.h);
        YXmlNode& knob = Element(package, "knob");
        Set(knob, "enablemultiimage", c.multi ? 1 : 0);
        YXmlNode& image = Child(knob, "image");
        YXmlNode& normal = AddImage(image, "strip");
        Set(normal, "Oversampling", c.oversampling);
        Set(normal, "minw", 40);
        Set(normal, "minh", 40);
        // The highlighted state gets a strip of the same size, so its unchanged width at the end
        // shows that fitting did not reach it.
        AddImage(image, "hl", "hl");
        YTexturedStyle style;
        Load(style, package);
        const StateImage& state = style.knob.image.states[StateImageSet::kNormal];
        // Stops the test before images[0] is dereferenced on an empty list.
        ASSERT_EQ(state.images.size(), 1u);
        const ElementImage& first = *state.images[0];
        EXPECT_EQ(first.bitmap.Width(), c.expectW) << c.resize << " multi " << c.multi;
        EXPECT_EQ(first.bitmap.Height(), c.expectH) << c.resize << " multi " << c.multi;
        EXPECT_EQ(first.settings.minw, c.expectMinW) << c.resize << " multi " << c.multi;
        if (c.multi && c.resize == 1.0) {
            EXPECT_EQ(first.settings.oversampling, 1);
        }
        // Only the normal state is fitted.
        EXPECT_EQ(style.knob.image.states[StateImageSet::kHighlighted].images[0]->bitmap.Width(), c.w);
    }
}

TEST_F(ElementsTest, ValueButtonsAreAtLeastSixtyWide) {
    for (double resize : {1.0, 1.5}) {
        Package package = Minimal(resize);
        AddTga(package, "field", 30, 10);
        YXmlNode& tracker = Element(package, "tracker");
        Set(tracker, "enablevaluebutton", 1);
        Set(AddImage(Child(tracker, "valuebutton"), "field"), "minw", 40);
        YTexturedStyle style;
        Load(style, package);
        const StateImage& normal = style.tracker.valuebutton.states[StateImageSet::kNormal];
        // The minimum follows the scale: 60 x 1.5 = 90. The minw of 40 set above lies below it, so
        // both the image setting and the rectangle's width must be raised.
        const int32_t sixty = resize == 1.0 ? 60 : 90;
        EXPECT_EQ(normal.images[0]->settings.minw, sixty) << resize;
        EXPECT_EQ(normal.rectangle.width, sixty) << resize;
    }
}

TEST_F(ElementsTest, ScrollBarDarkCopiesAndLocatorMinimum) {
    // Arrow and bar sizes grow with the scale: 16 x 1.5 = 24 and 12 x 1.5 = 18. The locator's
    // minimum width matches the arrows, 16 or 24, although the thumb image is just 10 wide.
    struct Case {
        double resize;
        YPixelPoint minimum;
        YPixelPoint arrows;
        int32_t size;
    } cases[] = {{1.0, {16, 30}, {16, 16}, 12}, {1.5, {24, 68}, {24, 24}, 18}};
    for (const Case& c : cases) {
        Package package = Minimal(c.resize);
        AddTga(package, "track", 20, 12);
        AddTga(package, "thumb", 10, 30);
        YXmlNode& bar = Element(package, "vscrollbar");
        AddImage(Child(bar, "image"), "track");
        AddImage(Child(bar, "locator"), "thumb");
        YTexturedStyle style;
        Load(style, package);
        EXPECT_EQ(style.vscrollbar.locatorminsize, c.minimum) << c.resize;
        EXPECT_EQ(style.vscrollbar.arrowsize, c.arrows) << c.resize;
        EXPECT_EQ(style.vscrollbar.scrollbarsize, c.size) << c.resize;
        // The dark track is an independent copy of the track.
        ElementImage& dark = *style.vscrollbar.imagedark.states[0].images.at(0);
        const ElementImage& track = *style.vscrollbar.image.states[0].images.at(0);
        // The package names no dark image, so this one was made from the plain track. Distinct
        // objects could still share pixels, which is why the dark bitmap is also cleared and the
        // track read afterwards.
        ASSERT_NE(&dark, &track);
        EXPECT_EQ(dark.bitmap.Width(), track.bitmap.Width());
        dark.bitmap.Fill(0);
        EXPECT_NE(track.bitmap.Pixel(0, 0), 0u);
    }
}

TEST_F(ElementsTest, ReloadForgetsPointerResize) {
    Package pointed = Minimal();
    YXmlNode& tracker = Element(pointed, "tracker");
    Set(tracker, "enablepointer", 1);
    Set(tracker, "resizepointerx", 0);
    Set(tracker, "resizepointery", 3);
    // The same style object is loaded twice on purpose. The second package sets no pointer values,
    // so 0 and 3 must give way to the default 1 instead of lingering from the first load.
    YTexturedStyle style;
    Load(style, pointed);
    EXPECT_EQ(style.tracker.resizepointerx, 0);
    EXPECT_EQ(style.tracker.resizepointery, 3);
    Load(style, Minimal());
    EXPECT_EQ(style.tracker.resizepointerx, 1);
    EXPECT_EQ(style.tracker.resizepointery, 1);
}

// ---- film strips ----

TEST_F(ElementsTest, FrameDeltasDecodeToTheEncodedStrip) {
    // 6 wide, 2.5 frames: the last, partial frame decodes as far as it reaches.
    const int32_t w = 6, rows = 15;
    const std::vector<uint32_t> original = StripPixels(w, rows);
    // Starting from a copy leaves the first frame, w * w = 36 pixels, stored as it is; the decoder
    // needs it as the base for the second.
    std::vector<uint32_t> coded = original;
    // Each byte is stored as its difference from the same place one frame earlier, plus 128,
    // modulo 256. A 10 after a 250 becomes 10 - 250 + 128 = -112, stored as 144; decoding gives
    // 250 + 144 - 128 = 266, which wraps back to 10. The reference comes from the original pixels,
    // not the coded ones.
    for (size_t i = static_cast<size_t>(w * w); i < coded.size(); ++i) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(Byte(original[i], k) - Byte(original[i - w * w], k) + 128))
                 << (8 * k);
        coded[i] = v;
    }
    Package package = Minimal();
    package.resources["strip"] = styletest::TgaOf(w, rows, coded);
    YTexturedStyle style;
    Load(style, package);
    YBitmap bitmap;
    style.LoadBitmap(bitmap, "strip", false);
    DecodeKnobStrip(bitmap, 1, style, "strip");
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < w; ++x)
            ASSERT_EQ(bitmap.Pixel(x, y), original[static_cast<size_t>(y * w + x)]) << x << "," << y;
}

TEST_F(ElementsTest, SeparateAlphaDecodesAndIsCheckedFirst) {
    const int32_t w = 4, rows = 12;
    const std::vector<uint32_t> original = StripPixels(w, rows);
    std::string alpha;
    // Later frames refer to the first one through i % (w * w), not to the frame before: pixel 35
    // uses pixel 3. Three frames are needed to tell the two schemes apart, since in the second
    // frame both give the same reference.
    for (size_t i = 0; i < original.size(); ++i) {
        const uint8_t a = Byte(original[i], 3);
        alpha += static_cast<char>(
            i < static_cast<size_t>(w * w) ? a : static_cast<uint8_t>(a - Byte(original[i % (w * w)], 3) + 128));
    }
    // The strip itself carries full alpha, so the original alpha can come back solely from the
    // compressed resource, whose name is the strip's id followed by "alpha".
    std::vector<uint32_t> opaque = original;
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    Package package = Minimal();
    package.resources["strip"] = styletest::TgaOf(w, rows, opaque);
    package.resources["stripalpha"] = styletest::Deflate(alpha);
    package.resources["short"] = styletest::TgaOf(w, rows, opaque);
    package.resources["shortalpha"] = styletest::Deflate(alpha.substr(0, alpha.size() - 1));
    package.resources["lost"] = styletest::TgaOf(w, rows, opaque);
    YTexturedStyle style;
    Load(style, package);

    YBitmap bitmap;
    style.LoadBitmap(bitmap, "strip", false);
    DecodeKnobStrip(bitmap, 2, style, "strip");
    for (int32_t i = 0; i < w * rows; ++i) ASSERT_EQ(bitmap.Pixels()[i], original[static_cast<size_t>(i)]) << i;

    // One byte short: refused before any alpha is written.
    YBitmap shortOne;
    style.LoadBitmap(shortOne, "short", false);
    // A decoder that returns normally reaches ADD_FAILURE, so a missing exception fails the test
    // as surely as a wrong message does.
    try {
        DecodeKnobStrip(shortOne, 2, style, "short");
        ADD_FAILURE() << "no error";
    } catch (const YException& e) {
        EXPECT_EQ(U8(e.Message()), "Could not read the required data from stream.");
    }
    for (int32_t i = 0; i < w * rows; ++i) ASSERT_EQ(shortOne.Pixels()[i], opaque[static_cast<size_t>(i)]);

    // This strip has no alpha resource in the package, and the error must name the derived id, not
    // the strip's own.
    YBitmap lost;
    style.LoadBitmap(lost, "lost", false);
    try {
        DecodeKnobStrip(lost, 2, style, "lost");
        ADD_FAILURE() << "no error";
    } catch (const YException& e) {
        EXPECT_EQ(U8(e.Message()), "Cannot find requested resource (lostalpha).");
    }
}

TEST_F(ElementsTest, StripsWithoutFramesDecodeNothing) {
    YTexturedStyle style;
    Load(style, Minimal());
    YBitmap empty;
    DecodeKnobStrip(empty, 1, style, "none");
    DecodeKnobStrip(empty, 2, style, "none");  // no frame: the alpha resource is not even looked for
    EXPECT_TRUE(empty.IsEmpty());
    // A frame of width 3 needs 3 rows and this bitmap has 2, so neither mode 1 nor the otherwise
    // unused mode 7 may touch its pixels.
    YBitmap one({3, 2});  // shorter than one frame
    one.Fill(0x80402010);
    DecodeKnobStrip(one, 1, style, "none");
    DecodeKnobStrip(one, 7, style, "none");
    EXPECT_EQ(one.Pixel(2, 1), 0x80402010u);
}
