/*
 * Reads element descriptions written as XML into sets of state images and checks what becomes of
 * them: inherited settings, fitting to the scale, rotation, film strip decoding, colour changes,
 * copying and emptying. Each style gets a package held in memory, so the sizes and pixels of its
 * images are known exactly. Most tests parse a node, pass it to ReadStateImageSet and inspect the
 * set. The last test loads single images and compares them with the same steps carried out by
 * hand, to show that images kept from earlier reads are reused for equal input and not for
 * different input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/exception.h"
#include "gui/style/element_image.h"
#include "gui/style/knob_strip.h"
#include "gui/style/style_attributes.h"
#include "tests/gui/style/element_test_util.h"

using namespace veltrane;

using namespace styletest;

namespace {

class ElementImageTest : public StyleTest {
protected:
    static Package WithImages() {
        // The sizes matter to the tests: the scaling table works from 100 x 40, the sharpness and
        // copy tests from 10 x 10. One flat grey makes a changed pixel easy to tell.
        Package package;
        package.resources["img"] = Tga(100, 40, 0xFF808080u);
        package.resources["small"] = Tga(10, 10, 0xFF808080u);
        return package;
    }

    /// Reads the element text into `set`; the node stays for inspection.
    std::unique_ptr<YXmlNode> Read(StateImageSet& set, YBaseStyle& style, const char* xml,
                                   ScaleMode mode = ScaleMode::OversampledOnly) {
        // Reading may add to the node, such as a missing "normal" child, which is why the node is
        // returned and not dropped here.
        auto node = ParseNode(xml);
        ReadStateImageSet(set, *node, style, mode);
        return node;
    }

    // Gives the message of the YException, or an empty string if reading succeeds. The set belongs
    // to the caller, so what was read before the failure can still be examined.
    static std::string ErrorOf(YBaseStyle& style, const char* xml, StateImageSet& set) {
        auto node = ParseNode(xml);
        try {
            ReadStateImageSet(set, *node, style, ScaleMode::OversampledOnly);
        } catch (const YException& e) {
            return U8(e.Message());
        }
        return "";
    }
};

/// A strip of square frames of width w, each pixel a function of its place.
std::vector<uint32_t> Strip(int32_t w, int32_t h) {
    std::vector<uint32_t> pixels;
    // The top byte, the alpha, comes from the first term. The product wraps at 32 bits and its
    // shift by 8 leaves 24 bits, so the colour part cannot spill into the alpha. Equal sizes give
    // equal strips, which the read-again cases need.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            pixels.push_back(static_cast<uint32_t>((y * 37 + x * 11) & 255) << 24 |
                             static_cast<uint32_t>(y * 91 + x) * 2654435761u >> 8);
    return pixels;
}

}  // namespace

TEST_F(ElementImageTest, MissingNormalIsAppendedAndOnlyItLoads) {
    ElementStyle s(WithImages());
    StateImageSet set;
    auto node = Read(set, s.style, R"(<button width="7" linewidth="3" borderx="5" HLalpha="9"/>)");
    // The element has no "normal" child in the text; the reader appended it to the node itself.
    ASSERT_NE(node->FindSubItem(YString("normal")), nullptr);
    EXPECT_EQ(set.states[0].loaded, 1);
    EXPECT_TRUE(set.states[0].images.empty());
    // Width and line width stand on the element and still reach the appended normal state.
    EXPECT_EQ(set.states[0].rectangle.width, 7);
    EXPECT_EQ(set.states[0].rectangle.linewidth, 3);
    // States without a node of their own stay unloaded, even though the element's attributes could
    // apply to them.
    for (int32_t i = 1; i < StateImageSet::kStateCount; ++i) EXPECT_EQ(set.states[i].loaded, 0) << i;
    EXPECT_EQ(set.borderx, 5);
    // Not given in the text, so this is the default; likewise the 255 below, as only the
    // highlighted alpha was set.
    EXPECT_EQ(set.bordery, 2);
    EXPECT_EQ(set.alphas[StateImageSet::kHighlighted], 9);
    EXPECT_EQ(set.alphas[StateImageSet::kClicked], 255);
}

TEST_F(ElementImageTest, ImageSettingsInheritAndTheCornersRaiseMinimumSizes) {
    ElementStyle s(WithImages());
    StateImageSet set;
    Read(set, s.style,
         R"(<e hfill="Pattern" vcorner="3" Oversampling="4"><normal fill="vpattern"><image id="img" hcorner="10" minw="15"/>)"
         R"(<image id="nothing" vfill="Sideways" fill="" minh="9"/></normal><hl/></e>)",
         ScaleMode::Never);
    const StateImage& normal = set.states[0];
    ASSERT_EQ(normal.images.size(), 2u);
    const ImageSettings& first = normal.images[0]->settings;
    // Corners of 10 on both sides need 20 pixels, and one more is added for the middle: 21. The
    // stated 15 is less and gives way. The same sum on the inherited vertical corner gives 2 x 3 +
    // 1 = 7.
    EXPECT_EQ(first.minw, 21);  // 2 x 10 >= 15
    EXPECT_EQ(first.minh, 7);   // 2 x 3 >= 0
    EXPECT_EQ(first.hfill, FillMode::Pattern);
    // Written "vpattern" on the normal node: the name is matched without regard to case and passed
    // down to its images.
    EXPECT_EQ(first.fill, FillMode::VPattern);
    EXPECT_EQ(first.oversampling, 1);  // never inherited
    const ImageSettings& second = normal.images[1]->settings;
    EXPECT_EQ(second.vfill, FillMode::Stretch);  // unknown name
    EXPECT_EQ(second.fill, FillMode::VPattern);  // empty counts as missing
    // The inherited corner of 3 needs less than the stated 9, so the stated value is kept.
    EXPECT_EQ(second.minh, 9);
    // An id the package does not hold gives one pixel of colour 0.
    EXPECT_EQ(normal.images[1]->bitmap.Size(), (YPixelSize{1, 1}));
    EXPECT_EQ(normal.images[1]->bitmap.Pixel(0, 0), 0u);
    // Taken from "img", the first image of the state; the placeholder pixel of the second has no
    // part in it.
    EXPECT_EQ(normal.firstImageSize, (YPixelSize{100, 40}));
    // An empty <hl/> is enough for the state to count as loaded.
    EXPECT_EQ(set.states[StateImageSet::kHighlighted].loaded, 1);
}

TEST_F(ElementImageTest, FittingToTheScale) {
    struct Case {
        // The image factor is scale divided by oversampling. In the first row 1.5 / 2 = 0.75, so
        // 100 x 40 becomes 75 x 30, the corner 8 becomes 6 and the border 4 becomes 3.
        double scale;
        const char* oversampling;
        ScaleMode mode;
        YPixelSize size;
        // The last length follows the style's scale whatever the mode or oversampling: 4 x 1.5 = 6
        // in the first four rows. The rectangle width grows to 150 with oversampling 2 even in
        // mode Never, where the image keeps its size.
        int32_t hcorner, rectWidth, borderx, deflayout;
    } cases[] = {
        {1.5, "2", ScaleMode::OversampledOnly, {75, 30}, 6, 150, 3, 6},
        {1.5, "1", ScaleMode::OversampledOnly, {100, 40}, 8, 100, 4, 6},
        {1.5, "1", ScaleMode::Always, {150, 60}, 12, 150, 4, 6},
        {1.5, "2", ScaleMode::Never, {100, 40}, 8, 150, 4, 6},
        {1.0, "2", ScaleMode::OversampledOnly, {50, 20}, 4, 100, 2, 4},
        {1.005, "1", ScaleMode::Always, {100, 40}, 8, 100, 4, 4},  // within 0.01 of 1: unchanged
        {1.005, "0", ScaleMode::Always, {100, 40}, 8, 100, 4, 4},  // 0 counts as 1
    };
    for (const Case& c : cases) {
        ElementStyle s(WithImages(), c.scale);
        std::string xml =
            R"(<e borderx="4" deflayoutborderx="4" width="100"><normal><image id="img" hcorner="8" Oversampling=")";
        xml += c.oversampling;
        xml += R"("/></normal></e>)";
        StateImageSet set;
        auto node = ParseNode(xml);
        ReadStateImageSet(set, *node, s.style, c.mode);
        const StateImage& normal = set.states[0];
        const std::string where = std::to_string(c.scale) + " " + c.oversampling + " " +
                                  std::to_string(static_cast<int>(c.mode));
        ASSERT_EQ(normal.images.size(), 1u) << where;
        EXPECT_EQ(normal.images[0]->bitmap.Size(), c.size) << where;
        EXPECT_EQ(normal.images[0]->settings.hcorner, c.hcorner) << where;
        // 2 x 8 + 1 = 17, worked out from the corner as read. Fitting changes the corner
        // afterwards, to 6 in the first row, without working out the minimum again.
        EXPECT_EQ(normal.images[0]->settings.minw, 17) << where;  // minw stays as read
        EXPECT_EQ(normal.rectangle.width, c.rectWidth) << where;
        EXPECT_EQ(set.borderx, c.borderx) << where;
        EXPECT_EQ(set.deflayoutborderx, c.deflayout) << where;
    }
}

TEST_F(ElementImageTest, NaturalSizeFromTheCorners) {
    ElementStyle s(WithImages());
    StateImageSet set;
    Read(set, s.style,
         R"(<e minimalsizebycorners="1" width="500"><normal><image id="small" hcorner="10"/>)"
         R"(<image id="small" minw="41" minh="5"/></normal></e>)");
    // The images' minimum sizes replace the stated width of 500. The first image needs 2 x 10 + 1
    // = 21 and the second asks for 41; the larger wins.
    EXPECT_EQ(set.states[0].rectangle.width, 41);
    EXPECT_EQ(set.states[0].rectangle.height, 5);
    EXPECT_EQ(set.states[0].images[0]->settings.minw, 21);
}

TEST_F(ElementImageTest, NearestNeighbourOnlyForOneStretchedImageAtLargeScaleSteps) {
    struct Case {
        double scale;
        const char* normal;
        // Whether the bitmap is marked sharp. The rows put the change between scale 1.1 and 1.25;
        // at 1.25 a second image, a corner or a pattern fill each switches it off.
        bool sharp;
    } cases[] = {
        {1.25, R"(<image id="small"/>)", true},
        {0.75, R"(<image id="small"/>)", true},
        {1.0, R"(<image id="small"/>)", false},
        {1.1, R"(<image id="small"/>)", false},
        {1.25, R"(<image id="small"/><image id="small"/>)", false},
        {1.25, R"(<image id="small" vcorner="1"/>)", false},
        {1.25, R"(<image id="small" fill="Pattern"/>)", false},
    };
    for (const Case& c : cases) {
        ElementStyle s(WithImages(), c.scale);
        StateImageSet set;
        const std::string xml = std::string("<e><normal>") + c.normal + "</normal></e>";
        auto node = ParseNode(xml);
        ReadStateImageSet(set, *node, s.style, ScaleMode::Never);
        EXPECT_EQ(set.states[0].images[0]->bitmap.IsSharp(), c.sharp) << c.scale << " " << c.normal;
        // The mark is part of the bitmap's state, so a copied set must carry it or it would be
        // drawn differently from its source.
        StateImageSet copy;
        CopyStateImageSet(copy, set);
        EXPECT_EQ(copy.states[0].images[0]->bitmap.IsSharp(), c.sharp) << "copied";
    }
}

TEST_F(ElementImageTest, RotatingTwiceTurnsTheBitmapsHalfWay) {
    // Three wide and two high, numbered row by row: 1 2 3 above 4 5 6. A clockwise turn gives the
    // rows 4 1, 5 2 and 6 3.
    Package package = WithImages();
    package.resources["strip"] = TgaOf(3, 2, {1, 2, 3, 4, 5, 6});
    ElementStyle s(std::move(package));
    StateImageSet set;
    Read(set, s.style,
         R"(<e borderx="4" bordery="5" contentoffsetx="6" deflayoutbordery="7" width="30" rectangleborderx="2" )"
         R"(rectangleofsy="3"><normal hfill="Pattern" minw="40"><image id="strip" hcorner="1" minh="9"/></normal></e>)");
    RotateStateImageSet(set);
    const StateImage& once = set.states[0];
    EXPECT_EQ(once.images[0]->bitmap.Size(), (YPixelSize{2, 3}));
    EXPECT_EQ(once.images[0]->bitmap.Pixel(0, 0), 4u);  // clockwise: the bottom-left comes to the top-left
    // Horizontal and vertical settings trade places with the turn: the corner moves from h to v,
    // and the minimum height 9 becomes the minimum width.
    EXPECT_EQ(once.images[0]->settings.vcorner, 1);
    EXPECT_EQ(once.images[0]->settings.minw, 9);
    EXPECT_EQ(once.settings.vfill, FillMode::Pattern);
    // The state's own settings are turned as well as those of its images, here from minw="40" on
    // the normal node.
    EXPECT_EQ(once.settings.minh, 40);
    EXPECT_EQ(once.rectangle.height, 30);
    EXPECT_EQ(once.rectangle.rectanglebordery, 2);
    EXPECT_EQ(once.rectangle.rectangleofsx, 3);
    EXPECT_EQ(set.bordery, 4);
    EXPECT_EQ(set.borderx, 5);
    EXPECT_EQ(set.contentoffsety, 6);
    EXPECT_EQ(set.deflayoutborderx, 7);
    EXPECT_EQ(once.firstImageSize, (YPixelSize{3, 2}));  // not touched

    RotateStateImageSet(set);
    // The set is turned in place, so this is the same object as `once`; the checks of the first
    // turn have to come before the second call.
    const StateImage& twice = set.states[0];
    EXPECT_EQ(twice.images[0]->bitmap.Size(), (YPixelSize{3, 2}));
    const uint32_t turned[] = {6, 5, 4, 3, 2, 1};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(twice.images[0]->bitmap.Pixel(i % 3, i / 3), turned[i]) << i;
    // The swaps undo each other after two turns, so the settings are back as read while the pixels
    // stand in reverse order.
    EXPECT_EQ(twice.images[0]->settings.hcorner, 1);
    EXPECT_EQ(twice.settings.hfill, FillMode::Pattern);
    EXPECT_EQ(twice.rectangle.width, 30);
    EXPECT_EQ(twice.rectangle.rectangleofsy, 3);
    EXPECT_EQ(set.borderx, 4);
    EXPECT_EQ(set.deflayoutbordery, 7);
}

TEST_F(ElementImageTest, FilmStripsDecodeToWhatWasEncoded) {
    // 4 wide and 10 high: two whole frames and a partial third.
    const int32_t w = 4, h = 10;
    const std::vector<uint32_t> original = Strip(w, h);
    // Form 1: the first frame is kept as it is, and later bytes hold the difference from the same
    // place one frame earlier, plus 128, modulo 256. A byte going from 10 to 13 is stored as 131,
    // and 10 + 131 - 128 gives 13 again.
    std::vector<uint32_t> deltas = original;
    for (size_t i = static_cast<size_t>(w * w); i < original.size(); ++i)
        for (int b = 0; b < 32; b += 8) {
            // The shifted values still carry higher bytes; the mask drops them, so each channel
            // wraps on its own with no borrow from its neighbour.
            const uint32_t d = (((original[i] >> b) - (original[i - w * w] >> b) + 128) & 255u) << b;
            deltas[i] = (deltas[i] & ~(255u << b)) | d;
        }
    // Form 2: the picture is stored opaque and its alpha goes into a resource of its own, one byte
    // per pixel.
    std::vector<uint32_t> opaque = original;
    std::string alpha;
    for (size_t i = 0; i < original.size(); ++i) {
        opaque[i] |= 0xFF000000u;
        // Unlike form 1, alpha is measured against the first frame and not the one before. First
        // 200 and now 100 are stored as 100 - 200 + 128 = 28.
        const uint32_t a = original[i] >> 24, first = original[i % static_cast<size_t>(w * w)] >> 24;
        alpha += static_cast<char>(i < static_cast<size_t>(w * w) ? a : (a - first + 128) & 255u);
    }
    // The alpha resource is found under the image's id with "alpha" added. "shortalpha" holds 20
    // of the 40 bytes needed, and "deltas" has no such partner; both serve the error checks below.
    Package package;
    package.resources["deltas"] = TgaOf(w, h, deltas);
    package.resources["split"] = TgaOf(w, h, opaque);
    package.resources["splitalpha"] = Deflate(alpha);
    package.resources["short"] = TgaOf(w, h, opaque);
    package.resources["shortalpha"] = Deflate(alpha.substr(0, 20));
    ElementStyle s(std::move(package));

    StateImageSet set;
    Read(set, s.style,
         R"(<e><normal><image id="deltas" knobcompression="1"/><image id="split" knobcompression="2"/>)"
         R"(<image id="split" knobcompression="7"/></normal></e>)");
    const auto& images = set.states[0].images;
    for (int32_t i = 0; i < w * h; ++i) {
        EXPECT_EQ(images[0]->bitmap.Pixels()[i], original[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(images[1]->bitmap.Pixels()[i], original[static_cast<size_t>(i)]) << i;
        // 7 is not a known form, so the pixels stay as stored, with full alpha.
        EXPECT_EQ(images[2]->bitmap.Pixels()[i], opaque[static_cast<size_t>(i)]) << i;
    }

    // The resource errors; what was read before the failure stays.
    StateImageSet failed;
    EXPECT_EQ(ErrorOf(s.style, R"(<e><normal><image id="deltas"/><image id="short" knobcompression="2"/></normal></e>)",
                      failed),
              "Could not read the required data from stream.");
    // The image that failed is already in the list, next to the one read before it.
    EXPECT_EQ(failed.states[0].images.size(), 2u);
    EXPECT_EQ(ErrorOf(s.style, R"(<e><normal><image id="deltas" knobcompression="2"/></normal></e>)", failed),
              "Cannot find requested resource (deltasalpha).");
    // The id is required; a file attribute does not stand in for it.
    EXPECT_EQ(ErrorOf(s.style, R"(<e><normal><image file="x"/></normal></e>)", failed),
              "Could not find required attribute (id).");
}

TEST_F(ElementImageTest, WithoutResourcesTheReaderSaysSo) {
    // No package was given to this style, so the read ends in an error and not in the one-pixel
    // placeholder used for an unknown id.
    TestStyle bare;
    StateImageSet set;
    EXPECT_EQ(ErrorOf(bare, R"(<e><normal><image id="x"/></normal></e>)", set), "Style resources have not been loaded.");
}

TEST_F(ElementImageTest, InversionAndLoadAdjustmentsApplyInOrder) {
    Package package;
    package.resources["grey"] = Tga(2, 2, 0xFF404040u);
    package.Set("MainColor1", YString("FF0000"));
    ElementStyle s(std::move(package), 1.0, true);
    StateImageSet set;
    Read(set, s.style,
         R"(<e><normal color="404040" changecolortomain1="255" colorizewithbrightness="0">)"
         R"(<image id="grey" changecontrast="2"/></normal></e>)");
    // 0x40 inverted is 0xBF, contrast 2 gives 255; then hue and saturation of the inverted main
    // colour 1 (FF0000 inverts to black: no hue, saturation 0), the value kept.
    EXPECT_EQ(set.states[0].images[0]->bitmap.Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_TRUE(set.states[0].images[0]->bitmap.IsChanged());
    // The fill colour: inverted when read, then recoloured by the same weights.
    EXPECT_EQ(set.states[0].rectangle.color, 0xFFBFBFBFu);
}

TEST_F(ElementImageTest, CopiesAreDeepAndEmptyingKeepsAlphasAndRectangles) {
    ElementStyle s(WithImages());
    StateImageSet source;
    Read(source, s.style,
         R"(<e borderx="3" invertclicked="1" Clickedalpha="40"><normal width="12"><image id="small"/></normal>)"
         R"(<clicked><image id="small"/><image id="img"/></clicked></e>)");
    auto extra = std::make_unique<YBitmap>(YPixelSize{2, 2});
    // A recoloured version is put in by hand, so the copy can be checked for duplicating these
    // bitmaps too.
    source.states[0].images[0]->colorized.push_back({0xFF00FF00u, std::move(extra)});

    StateImageSet copy;
    // Gives the target a focused image that the source lacks; copying has to remove it, not merge
    // the two sets.
    Read(copy, s.style, R"(<e><focused><image id="img"/></focused></e>)");
    CopyStateImageSet(copy, source);
    EXPECT_EQ(copy.states[StateImageSet::kFocused].loaded, 0);
    EXPECT_TRUE(copy.states[StateImageSet::kFocused].images.empty());
    ASSERT_EQ(copy.states[StateImageSet::kClicked].images.size(), 2u);
    EXPECT_NE(copy.states[0].images[0].get(), source.states[0].images[0].get());
    // Painting over the source after the copy would show through if both sets shared one bitmap.
    source.states[0].images[0]->bitmap.Fill(0xFF123456u);
    EXPECT_EQ(copy.states[0].images[0]->bitmap.Pixel(0, 0), 0xFF808080u);
    EXPECT_TRUE(copy.states[0].images[0]->bitmap.IsChanged());
    ASSERT_EQ(copy.states[0].images[0]->colorized.size(), 1u);
    EXPECT_EQ(copy.states[0].images[0]->colorized[0].key, 0xFF00FF00u);
    EXPECT_NE(copy.states[0].images[0]->colorized[0].bitmap.get(), source.states[0].images[0]->colorized[0].bitmap.get());
    EXPECT_EQ(copy.borderx, 3);

    // Clears images, loaded marks, borders and the clicked inversion. Alphas and rectangles stay,
    // so code that refills an emptied set must not expect defaults there.
    copy.Empty();
    for (const StateImage& state : copy.states) {
        EXPECT_TRUE(state.images.empty());
        EXPECT_EQ(state.loaded, 0);
    }
    EXPECT_EQ(copy.borderx, 0);
    EXPECT_EQ(copy.bordery, 0);
    EXPECT_EQ(copy.invertclicked, 0);
    EXPECT_EQ(copy.alphas[StateImageSet::kClicked], 40);
    EXPECT_EQ(copy.states[0].rectangle.width, 12);
    // The source is untouched by emptying the copy.
    EXPECT_EQ(source.states[StateImageSet::kClicked].images.size(), 2u);

    ElementImageList borrowed;
    // For a moment two unique_ptrs hold the same image. ClearImageList has to release this one, or
    // the image would be deleted a second time when the source goes.
    borrowed.push_back(std::unique_ptr<ElementImage>(source.states[0].images[0].get()));
    ClearImageList(borrowed, true, true);  // detached, not deleted: the source still owns it
    EXPECT_TRUE(borrowed.empty());
    EXPECT_EQ(source.states[0].images[0]->bitmap.Width(), 10);
}

namespace {

/// An image node read by its steps, one after the other, with no stored image: what every read
/// of a style made before images were kept.
YBitmap ReadByTheSteps(YBaseStyle& style, YXmlNode& node) {
    ImageSettings settings;
    ReadImageSettings(settings, node, ImageSettings());
    const YString id = style_attributes::Text(node, YString("id"));
    YBitmap bitmap;
    style.LoadBitmap(bitmap, id, false);
    // Decoding works on the stored bytes, so it comes before inversion and colour changes;
    // differences between altered bytes would no longer add up to the frames.
    DecodeKnobStrip(bitmap, style_attributes::Int(node, YString("knobcompression"), 0), style, id);
    if (style.InvertColors()) bitmap.InvertValue();
    ImageAdjustments adjustments;
    ReadImageAdjustments(adjustments, node);
    uint32_t mainColors[ColorizeSettings::kMainColorCount];
    for (int32_t i = 0; i < ColorizeSettings::kMainColorCount; ++i) mainColors[i] = style.MainColor(i);
    AdjustElementBitmap(bitmap, adjustments, settings.colorize, mainColors);
    return bitmap;
}

bool SamePixels(const YBitmap& a, const YBitmap& b) {
    // Sizes are compared first, so the loops below do not ask `b` for pixels it does not have.
    if (a.Size() != b.Size()) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
}

}  // namespace

TEST_F(ElementImageTest, AKnobReadAgainIsTheRecolouringItsBytesAndColoursGive) {
    // Loaded images are kept beyond a single style; emptying the store makes the first row a true
    // first read, whichever tests ran before.
    ForgetLoadedElementImages();
    const int32_t w = 6, h = 30;
    struct Case {
        const char* what;
        int32_t compression;
        const char* mainColour;
        uint32_t salt;  // changes the strip's bytes (compression 1) or its alpha's (2)
        bool invert;
    } cases[] = {
        {"first read", 1, "FF0000", 0, false},          {"read again", 1, "FF0000", 0, false},
        {"another main colour", 1, "00C040", 0, false}, {"other bytes under the same id", 1, "FF0000", 7, false},
        {"inverted colours", 1, "FF0000", 0, true},     {"alpha frames", 2, "FF0000", 0, false},
        {"alpha frames again", 2, "FF0000", 0, false},  {"other alpha bytes", 2, "FF0000", 9, false},
    };
    std::vector<YBitmap> read;
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels = Strip(w, h);
        // For frames after the first, 0x80 means no difference, so they repeat the first frame's
        // alpha: 128, apart from the first pixel, which the salt sets.
        std::string alpha(static_cast<size_t>(w * h), '\x80');
        alpha[0] = static_cast<char>(c.salt);
        if (c.compression == 1) pixels[3] ^= c.salt;
        Package package;
        package.resources["knob"] = TgaOf(w, h, pixels);
        package.resources["knobalpha"] = Deflate(alpha);
        package.Set("MainColor1", YString(c.mainColour));
        // A new style each time, but with the same id "knob", so neither the id nor the style can
        // tell the rows apart; bytes, colour and inversion must.
        ElementStyle s(std::move(package), 1.0, c.invert);
        const std::string xml = "<image id=\"knob\" knobcompression=\"" + std::to_string(c.compression) +
                                "\" changecolortomain1=\"200\" changecontrast=\"1.5\" changesaturation=\"10\"/>";
        auto node = ParseNode(xml);
        ElementImage image;
        LoadElementImage(image, *node, s.style, ImageSettings());
        EXPECT_TRUE(SamePixels(image.bitmap, ReadByTheSteps(s.style, *node))) << c.what;
        EXPECT_TRUE(image.bitmap.IsChanged()) << c.what;
        // Kept in table order, because the comparisons after the loop address the rows by number.
        read.push_back(image.bitmap);
    }
    EXPECT_TRUE(SamePixels(read[1], read[0]));
    EXPECT_TRUE(SamePixels(read[6], read[5]));
    // Shows that these inputs really give different pictures. If they did not, a wrongly reused
    // image would pass the comparison inside the loop.
    for (const size_t other : {2, 3, 4, 5}) EXPECT_FALSE(SamePixels(read[other], read[0])) << cases[other].what;
    EXPECT_FALSE(SamePixels(read[7], read[5]));
}
