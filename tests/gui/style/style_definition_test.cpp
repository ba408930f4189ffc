/*
 * Checks how a textured style turns a package's definition and resources into fonts, colours,
 * bitmaps and masks, and what it reports when a part is missing or unreadable. Most tests build a
 * package, change a setting or resource, hand it to a new TestStyle through Use and read the
 * result back through the getters. The others go through saved resources, the styles folder or the
 * built-in package. The font library, the image limit and the library subsystems are shared beyond
 * one style, so the tests that touch them depend on the order of their steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/base/exception.h"
#include "core/text/sort_strings.h"
#include "graphics/font/font_library.h"
#include "io/streams/memory_stream.h"
#include "tests/gui/style/style_test_util.h"
#include "xml/module/library_subsystems.h"
#include "xml/module/module.h"
#include "xml/resources/resource_library.h"

using namespace veltrane;

using namespace styletest;
namespace fs = std::filesystem;

namespace {

// Plain gives a package with fonts, without which a definition is refused, so a test adds just the
// setting it is about.
class StyleDefinitionTest : public StyleTest {
protected:
    Package Plain() {
        Package package;
        package.AddFonts("Roboto", 12, true);
        return package;
    }
    // Returns the text of the YException that Use throws, or an empty string when the package is
    // accepted. Other exception types pass through and fail the test.
    static std::string Error(TestStyle& style, const Package& package) {
        try {
            style.Use(package);
        } catch (const YException& e) {
            return U8(e.Message());
        }
        return "";
    }
};

}  // namespace

// Font 6 is large3 and font 7 is large4. This package asks for 10, so large4 comes out at 30 in
// height and in width.
TEST_F(StyleDefinitionTest, Large4IsLarge3TimesThree) {
    Package package;
    package.AddFonts("Roboto", 10, false);
    TestStyle style;
    style.Use(package);
    EXPECT_DOUBLE_EQ(style.GetStdFont(6, nullptr, 1).Request().height, 10);
    EXPECT_DOUBLE_EQ(style.GetStdFont(7, nullptr, 1).Request().height, 30);
    EXPECT_DOUBLE_EQ(style.GetStdFont(7, nullptr, 1).Request().width, 30);
}

TEST_F(StyleDefinitionTest, ResizeOutsideItsRangeCountsAsOne) {
    // Below 0.1 as the format says; not finite or above 10 would ask for bitmaps of any size.
    for (const char* resize : {"0.05", "nan", "inf", "11", "1e300"}) {
        Package package = Plain();
        package.Set("Resize", resize);
        TestStyle style;
        style.Use(package);
        EXPECT_EQ(style.Resize(), 1.0) << resize;
        EXPECT_EQ(style.ScaleX(13), 13);
    }
}

// The largest channel V becomes 255 - V and the others keep their ratio to it. In 204060C0 (red,
// green, blue, alpha) V is 0x60 = 96, so it becomes 159 = 0x9F; red gives 32 * 159 / 96 = 53 =
// 0x35, green 64 * 159 / 96 = 106 = 0x6A, and alpha stays 0xC0. Six digits mean an opaque colour.
TEST_F(StyleDefinitionTest, InversionKeepsHueAndAlpha) {
    struct Case {
        const char* given;
        uint32_t inverted;
    } cases[] = {{"204060C0", 0xC0356A9Fu}, {"000000", 0xFFFFFFFFu}, {"FFFFFF", 0xFF000000u}};
    for (const Case& c : cases) {
        Package package = Plain();
        package.Set("MainColor0", c.given);
        package.SetInt("InvertColors", 1);
        TestStyle style;
        style.Use(package);
        EXPECT_EQ(style.MainColor(0), c.inverted) << c.given;
        // The configured colour stays as given; inversion shows in MainColor alone.
        EXPECT_NE(style.ConfiguredMainColor(0), c.inverted);
    }
}

TEST_F(StyleDefinitionTest, ColoursWithoutRedAreGrey) {
    Package package = Plain();
    package.Root().GetOrAddSubItem("colors");
    TestStyle style;
    style.Use(package);
    EXPECT_EQ(style.GetStdColor(2, nullptr, 1), 0xFFFFFFFFu);  // value T = 255 of white text
    EXPECT_EQ(style.GetStdColor(7, nullptr, 1), 0xFF808080u);
}

TEST_F(StyleDefinitionTest, TextColoursKeepTheLighterFirst) {
    Package package = Plain();
    package.SetInt("NoColor2ForTextAndShapes", 0);
    package.Set("MainColor2", "402000");
    TestStyle style;
    style.Use(package);
    // V = 0x40 < 128: the contrast colour (x 255 / 64) comes first.
    EXPECT_EQ(style.GetStdColor(0, nullptr, 1), 0xFFFF7F00u);
    // The colour as given is not lost: it moves to the second place, index 5.
    EXPECT_EQ(style.GetStdColor(5, nullptr, 1), 0xFF402000u);
}

// The definition is read in order, so the error names the first part missing: "fonts" for an empty
// package, then "bold" once "normal" is there.
TEST_F(StyleDefinitionTest, FailuresNameWhatIsMissing) {
    TestStyle style;
    EXPECT_THROW(style.GetResources(), YException);
    EXPECT_EQ(Error(style, Package()), "Could not find required subitem (fonts).");
    Package noBold;
    noBold.Root().GetOrAddSubItem("fonts")->AddChild("normal");
    EXPECT_EQ(Error(style, noBold), "Could not find required subitem (bold).");
    YMemoryStream out;
    TestStyle empty;
    try {
        empty.SaveResources(out);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(U8(e.Message()), "Style resources have not been loaded.");
    }
    YMemoryStream broken;
    broken.Write("xx", 2);
    // Writing leaves the position at the end, so without this the load would meet an empty stream
    // instead of two bad bytes.
    broken.Seek(0, 0);
    EXPECT_THROW(style.LoadResources(broken), YException);
    // Neither the refused packages nor the broken stream may leave the style with half-read
    // resources.
    EXPECT_FALSE(style.HasResources());
}

TEST_F(StyleDefinitionTest, NoFontAnywhereIsAnError) {
    // The library is released before the fonts are removed and acquired again afterwards, so that
    // it looks at the emptied folder and does not go on with fonts it already knows.
    ReleaseFontLibrary();
    fs::remove_all(fs::path(std::getenv("VELTRANE_ROOT")) / "usr/share/fonts");
    AcquireFontLibrary();
    TestStyle style;
    EXPECT_EQ(Error(style, Plain()), "No fonts are available on the system.");
}

TEST_F(StyleDefinitionTest, FacesFallBackToTheFontFileThenToRoboto) {
    Package package;
    package.AddFonts("No Such Family", 11, true);
    TestStyle style;
    style.Use(package);
    // The unknown family is replaced by Roboto in the request, while the height of 11 is kept.
    const YFont& fallback = style.GetStdFont(0, nullptr, 1);
    ASSERT_NE(fallback.Face(), nullptr);
    EXPECT_EQ(U8(fallback.Request().name), "Roboto");
    EXPECT_DOUBLE_EQ(fallback.Request().height, 11);

    std::ifstream in("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf", std::ios::binary);
    package.resources["fontfile"] = std::string(std::istreambuf_iterator<char>(in), {});
    // The package still names the unknown family. With "id" pointing to a font resource, the face
    // comes from that file, ahead of the Roboto fallback.
    YXmlNode* normal = package.Root().FindSubItem("fonts")->FindSubItem("normal");
    YVariant id;
    id.SetText("fontfile");
    YHashedName name;
    name.Set("id");
    normal->SetAttribute(name, id);
    YVariant spacing;
    spacing.SetText("0.3");
    name.Set("spacebetweenchars");
    normal->SetAttribute(name, spacing);
    TestStyle fromFile;
    fromFile.Use(package);
    const YFont& own = fromFile.GetStdFont(0, nullptr, 1);
    ASSERT_NE(own.Face(), nullptr);
    EXPECT_EQ(own.Request().name.Length(), 0);  // a private face; the request is not changed
    EXPECT_EQ(own.letterSpacing, 19);           // 0.3 x 64 = 19.2
}

TEST_F(StyleDefinitionTest, BitmapsResampleOutsideOneToOneAndAHalf) {
    struct Case {
        const char* resize;
        int32_t width;
    } cases[] = {{"1", 20}, {"1.25", 20}, {"1.4999", 20}, {"1.5", 30}, {"0.75", 15}};
    for (const Case& c : cases) {
        Package package = Plain();
        package.Set("Resize", c.resize);
        package.resources["bitmapyes"] = Tga(20, 10, 0xFF00FF00);
        TestStyle style;
        style.Use(package);
        EXPECT_EQ(style.GetStdBitmap(0, nullptr, 1).Width(), c.width) << c.resize;
        EXPECT_EQ(style.GetStdBitmap(1, nullptr, 1).Width(), std::max(1, style.ScaleX(1)));  // missing: 1 x 1
    }
    Package inverted = Plain();
    inverted.resources["bitmapyes"] = Tga(2, 2, 0xFF00FF00);
    inverted.SetInt("invertbitmaps", 1);
    TestStyle style;
    style.Use(inverted);
    // Inversion turns green into magenta and leaves alpha at 0xFF.
    EXPECT_EQ(style.GetStdBitmap(0, nullptr, 1).Row(0)[0], 0xFFFF00FFu);
    EXPECT_EQ(style.GetStdBitmap(4, nullptr, 1).Row(0)[0] & 0xFFFFFF, 0xFFFFFFu);

    // A bitmap within the image limit that scaling would take past it fails as an image error.
    SetImagePixelLimit(40 * 40);
    // The image has 400 pixels, within the limit of 1600, but a factor of 3 would make it 60 x 60
    // = 3600.
    Package large = Plain();
    large.Set("Resize", "3");
    large.resources["bitmapyes"] = Tga(20, 20, 0xFF00FF00);
    TestStyle tooLarge;
    EXPECT_EQ(Error(tooLarge, large), "The style image is too large.");
    // The limit is not tied to one style, so the small value must not stay in force for what
    // follows.
    SetImagePixelLimit(0);

    Package broken = Plain();
    broken.resources["bitmapno"] = "neither TGA nor JPEG";
    TestStyle failing;
    EXPECT_THROW(failing.Use(broken), YException);
}

TEST_F(StyleDefinitionTest, MasksLoadScaleAndClear) {
    Package package = Plain();
    package.Set("Resize", "2");
    package.resources["m"] = Mask(4, 3, 9);
    package.resources["bad"] = "MASKxx";
    TestStyle style;
    style.Use(package);
    // One mask is used for the three loads, so the later calls show what happens to earlier
    // content: an unreadable resource leaves the 8 x 6 mask alone, a missing one empties it.
    YAlphaMask mask;
    style.LoadMask(mask, "m", true);
    EXPECT_EQ(mask.Width(), 8);
    EXPECT_EQ(mask.Height(), 6);
    style.LoadMask(mask, "bad", false);  // a read error keeps what was there
    EXPECT_EQ(mask.Width(), 8);
    style.LoadMask(mask, "missing", false);
    EXPECT_EQ(mask.Width(), 0);
}

TEST_F(StyleDefinitionTest, TextShadowAlphasByContentType) {
    Package package = Plain();
    YXmlNode* button = package.Root().GetOrAddSubItem("contentrendering")->AddChild("button");
    YVariant v;
    v.SetInt32(300);
    YHashedName name;
    name.Set("textshadowalpha");
    button->SetAttribute(name, v);
    TestStyle style;
    style.Use(package);
    // Only the low byte of the alpha is kept: 300 becomes 44. Content type 8 takes the "button"
    // entry, and type 7, which has no entry, gives 0.
    EXPECT_EQ(style.TextShadowFor(8), 300 & 255);
    EXPECT_EQ(style.TextShadowFor(7), 0);
}

TEST_F(StyleDefinitionTest, ResourcesSaveAndLoadBack) {
    Package package = Plain();
    package.resources["bitmapyes"] = Tga(3, 3, 0xFF112233);
    TestStyle style;
    style.Use(package);
    YMemoryStream saved;
    style.SaveResources(saved);
    saved.Seek(0, 0);
    TestStyle again;
    again.LoadResources(saved);
    // LoadResources brings back the resources alone; the definition has to be read from them
    // before the getters have anything to return.
    again.ReadDefinition(nullptr);
    EXPECT_EQ(again.GetStdBitmap(0, nullptr, 1).Row(0)[0], 0xFF112233u);
    auto library = std::make_unique<YResourceLibrary>();
    again.SetResources(std::move(library));
    EXPECT_TRUE(again.FixedResources());
}

// The list gives bare names but is ordered by path: "A/beta" comes before "alpha", and "b/Zed"
// last. Ordering by name would put alpha first. The extension matches in any case, and
// "c.ystyle.bak" is left out because it does not end in it.
TEST_F(StyleDefinitionTest, ListStylesSortsNestedFilesByPath) {
    const fs::path folder = fs::path(std::getenv("VELTRANE_ROOT")) / "styles-list";
    fs::create_directories(folder / "b");
    fs::create_directories(folder / "A");
    for (const char* file : {"b/Zed.ystyle", "A/beta.YSTYLE", "alpha.ystyle", "notes.txt", "c.ystyle.bak"})
        std::ofstream(folder / file) << "x";
    TestStyle style;
    style.stylesFolderOverride = Y(folder.string());
    EXPECT_EQ(U8(style.GetStylesFolder()), folder.string());
    YArray<YString> names;
    style.ListStyles(names);
    ASSERT_EQ(names.Count(), 3);
    EXPECT_EQ(U8(names[0]), "beta");
    EXPECT_EQ(U8(names[1]), "alpha");
    EXPECT_EQ(U8(names[2]), "Zed");
}

TEST_F(StyleDefinitionTest, StylesFolderIsTheOverrideElseAllUsers) {
    TestStyle style;
    // The all-users data path is made when asked for, so it is the folder whenever it can be.
    EXPECT_EQ(U8(style.GetStylesFolder()), U8(YModule::GetDataPath_Global("YTexturedStyles")));
    style.stylesFolderOverride = "/elsewhere";
    EXPECT_EQ(U8(style.GetStylesFolder()), "/elsewhere");
}

TEST_F(StyleDefinitionTest, TheBuiltInPackageReadsWhole) {
    // Remembers whether the library was already running, so that the last line shuts it down only
    // if this test started it.
    const bool started = LibraryStarted();
    LoadEmbeddedResources();
    TestStyle style;
    style.ReadDefinition(nullptr);  // no library yet: the pack's "ystyle"
    ASSERT_TRUE(style.HasResources());
    // Each standard font must have a face, since text drawn with a font index relies on one.
    for (int32_t i = 0; i < YBaseStyle::kFontCount; ++i) {
        ASSERT_NE(style.GetStdFont(i, nullptr, 1).Face(), nullptr) << i;
    }
    EXPECT_EQ(U8(style.GetStdFont(0, nullptr, 1).Request().name), "Roboto");
    EXPECT_DOUBLE_EQ(style.GetStdFont(7, nullptr, 1).Request().height, 78);  // large3 x 3
    EXPECT_EQ(style.GetStdBitmap(0, nullptr, 1).Width(), 32);
    EXPECT_EQ(style.GetStdColor(0, nullptr, 1), 0xFFE8EBF0u);
    EXPECT_EQ(style.TextShadowFor(8), 96);
    YAlphaMask box;
    style.LoadMask(box, "controlcheckboxon", false);
    EXPECT_EQ(box.Width(), 16);
    if (!started) LibrarySubsystems::Instance().Shutdown();
}
