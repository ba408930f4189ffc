/*
 * Checks the shared style base through TestStyle: scaling, colours, borders, fonts, named sizes,
 * icons and cursors. Each test builds a Package of settings, hands it to a style with Use and then
 * asks the style for values, so settings have to be in the package before that call. Where several
 * settings are compared, every case gets a style of its own, because scaled results and loaded
 * images stay with the style that made them. Controls are created without a parent and only supply
 * the flags and types that the style looks at.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/base/exception.h"
#include "gui/control/control.h"
#include "io/streams/memory_stream.h"
#include "tests/gui/style/style_test_util.h"

using namespace veltrane;

using namespace styletest;

namespace {

class BaseStyleTest : public StyleTest {
protected:
    // The smallest package the tests work with, one font entry and no settings; tests add what
    // they need to the returned value.
    Package Plain() {
        Package package;
        package.AddFonts("Roboto", 12, true);
        return package;
    }
    void Use(Package& package) { style.Use(package); }
    TestStyle style;
};

// Drops the alpha byte and pads to six digits, the form in which colours stand in a package:
// 0xFF0000FF gives 0000FF.
YString Hex(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour & 0xFFFFFF);
    return YString::FromLatin1(text);
}

}  // namespace

TEST_F(BaseStyleTest, ScaleRoundsHalvesAwayFromZeroAndSaturates) {
    // 7 x 1.5 = 10.5 goes to 11 and -10.5 to -11, so positive and negative sizes mirror each
    // other. The last two products exceed 32 bits and stay at the limits instead of wrapping
    // around.
    struct Case {
        const char* resize;
        int32_t in;
        int32_t out;
    } cases[] = {{"1.005", 7, 7},
                 {"1.5", 7, 11},
                 {"1.5", -7, -11},
                 {"2", 13, 26},
                 {"10", std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
                 {"10", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()}};
    for (const Case& c : cases) {
        Package package = Plain();
        package.Set("Resize", c.resize);
        TestStyle scaled;
        scaled.Use(package);
        EXPECT_EQ(scaled.ScaleX(c.in), c.out) << c.resize << " " << c.in;
        EXPECT_EQ(scaled.ScaleY(c.in), c.out);
    }
}

TEST_F(BaseStyleTest, StateFactorsScaleTheAlphaOnlyForControls) {
    Package package = Plain();
    // The state factors are attributes of the colors item inside the package, so they are written
    // to that item directly.
    YXmlNode* colors = package.Root().GetOrAddSubItem("colors");
    YVariant v;
    v.SetText("0.5");
    YHashedName name;
    name.Set("disabledalpha");
    colors->SetAttribute(name, v);
    v.SetText("0.8");
    name.Set("highlightedalpha");
    colors->SetAttribute(name, v);
    Use(package);
    YPlainControl control(nullptr, "c");
    // Not enabled, highlighted: 255 x 0.5 x 0.8 = 102.
    EXPECT_EQ(style.GetStdColor(0, &control, 4) >> 24, 102u);
    // State 1 applies neither factor, and without a control no factor applies in any state, as the
    // next two checks show.
    EXPECT_EQ(style.GetStdColor(0, &control, 1) >> 24, 255u);
    EXPECT_EQ(style.GetStdColor(0, nullptr, 4), style.GetStdColor(0, nullptr, 1));
    EXPECT_EQ(style.GetStdColor(0, nullptr, 4) >> 24, 255u);
}

TEST_F(BaseStyleTest, AdjustColorLiftsOnlyFarColours) {
    Package package = Plain();
    Use(package);
    YPlainControl control(nullptr, "c");
    control.styleFlags.invert = true;  // white shapes, second colour set: the target is 0
    // These two values enclose the limit: 0x8B is 139 away from the target 0 and stays, while 0x8C
    // at 140 is changed to 0x60.
    EXPECT_EQ(style.AdjustColor(0xFF8B8B8B, &control, 1), 0xFF8B8B8Bu);
    EXPECT_EQ(style.AdjustColor(0xFF8C8C8C, &control, 1), 0xFF606060u);
    // Without the second set the target is 255: a dark colour becomes value 255.
    EXPECT_EQ(style.AdjustColor(0xFF000000, nullptr, 1), 0xFFFFFFFFu);
}

TEST_F(BaseStyleTest, BordersOverflowAndOuterSizes) {
    Package package = Plain();
    Use(package);
    // Negative borders let the content reach beyond the control. Both sides count, so -2 and -1
    // give an overflow of 4 and 2.
    style.borders[{3, 0}] = {-2, -1};
    YPlainControl panel(nullptr, "p");
    panel.SetContentType(3);
    EXPECT_EQ(style.GetBorderOverflow(panel), (YPixelPoint{4, 2}));
    panel.SetContentType(25);
    EXPECT_EQ(style.GetBorderOverflow(panel), (YPixelPoint{0, 0}));

    YPlainControl control(nullptr, "c");
    control.SetContentType(4);  // borders (2, 3)
    // The flag selects the direction, false for horizontal. Both sides are added or removed: 10 +
    // 2 x 2 = 14 across and 10 - 2 x 3 = 4 down.
    EXPECT_EQ(style.AddBorders(control, false, 10), 14);
    EXPECT_EQ(style.RemoveBorders(control, true, 10), 4);
    EXPECT_EQ(style.GetOuterSize(control, {10, 10}, false), (YPixelSize{14, 16}));
    control.SetCaptionType(2);  // caption height 20
    // The caption takes the place of the top border and is not added to it: 10 + 20 + 3 = 33.
    EXPECT_EQ(style.GetOuterSize(control, {10, 10}, false), (YPixelSize{14, 33}));
    // With a height of 20 the caption covers the rows 0 to 19, so 20 is the first one outside.
    EXPECT_TRUE(style.HitTestCaption(control, {5, 19}));
    EXPECT_FALSE(style.HitTestCaption(control, {5, 20}));
    control.styleFlags.frameBorder = true;  // the window border sizes, 3 and 3 at scale 1
    EXPECT_EQ(style.AddBorders(control, false, 10), 16);
}

TEST_F(BaseStyleTest, OverlayAlphaAndCloneMessage) {
    Package package = Plain();
    package.Set("MainColor4", "10203040");
    Use(package);
    // The package text has its alpha last, the result has it on top; the colour 102030 itself is
    // unchanged.
    EXPECT_EQ(style.GetInactiveOverlayColor(), 0x20102030u);  // (0x40 x 128 + 128) >> 8 = 0x20
    // Caught by hand because the message is compared as well; FAIL covers the case that nothing is
    // thrown.
    try {
        style.Clone();
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(U8(e.Message()), "Service \"Clone style\" is not implemented.");
    }
}

TEST_F(BaseStyleTest, NamedSizesTakeDefaultsAndScale) {
    Package package = Plain();
    package.Set("Resize", "2");
    package.SetInt("AutoColorInvertLimit", 0);
    package.SetInt("LabelSpace", 5);
    Use(package);
    struct Case {
        int32_t index;
        int32_t value;
    } cases[] = {{0, 8}, {1, 2}, {4, 3}, {7, 10}, {8, 14}, {19, 32}, {22, 12}, {27, 128}, {35, 200}, {49, 0}};
    for (const Case& c : cases) EXPECT_EQ(style.GetStdMetric(c.index), c.value) << c.index;
    // An index beyond either end of the list answers 0 and does not throw.
    EXPECT_EQ(style.GetStdMetric(50), 0);
    EXPECT_EQ(style.GetStdMetric(-1), 0);
}

TEST_F(BaseStyleTest, FontsTakeTheUpperCaseSwitch) {
    Package package = Plain();
    Use(package);
    YPlainControl control(nullptr, "c");
    // Capitals need both the control's flag and the package's EnableUpperCase; the checks below
    // turn off one at a time.
    EXPECT_EQ(style.GetStdFont(0, &control, 1).allCapitals, 1);
    control.styleFlags.upperCase = false;
    EXPECT_EQ(style.GetStdFont(0, &control, 1).allCapitals, 0);
    Package off = Plain();
    off.SetInt("EnableUpperCase", 0);
    TestStyle lower;
    lower.Use(off);
    control.styleFlags.upperCase = true;
    EXPECT_EQ(lower.GetStdFont(0, &control, 1).allCapitals, 0);
    // Compares addresses: an unknown font index yields the very same object as font 0.
    EXPECT_EQ(&lower.GetStdFont(9, nullptr, 1), &lower.GetStdFont(0, nullptr, 1));
}

TEST_F(BaseStyleTest, IconsAndCursorsLoadFromTheTablesOnFirstUse) {
    // The image tables hold raw pointers into these strings, so the strings are static and stay
    // valid for the rest of the run.
    static std::string large = Deflate(Mask(26, 26, 200));
    static std::string small = Deflate(Mask(13, 13, 100));
    static std::string cursor = Deflate(Tga(64, 64, 0x80FF0000));
    static std::string broken = "not zlib";
    // Only the bare data pointers are passed on, without lengths, so each vector needs its full
    // number of entries even though most stay empty.
    std::vector<YStyleImageData> larges(138), smalls(138), cursors(16);
    larges[0] = {reinterpret_cast<const uint8_t*>(large.data()), static_cast<int32_t>(large.size())};
    smalls[0] = {reinterpret_cast<const uint8_t*>(small.data()), static_cast<int32_t>(small.size())};
    smalls[1] = {reinterpret_cast<const uint8_t*>(broken.data()), static_cast<int32_t>(broken.size())};
    cursors[9] = {reinterpret_cast<const uint8_t*>(cursor.data()), static_cast<int32_t>(cursor.size())};
    // Declared after the vectors, so it is destroyed before them and the tables are not left
    // pointing to freed entries.
    StyleImageTablesScope restore;
    SetStyleImageTables({larges.data(), smalls.data(), cursors.data()});

    // The small 13 pixel icon serves up to 1.3, where 13 x 1.3 = 16.9 gives 17. From 1.4 on the 26
    // pixel icon is used at half the factor: 26 x 0.7 = 18.2 gives 18.
    struct Case {
        const char* resize;
        bool large;
        int32_t size;
    } cases[] = {{"1", false, 13}, {"1.3", false, 17}, {"1.4", true, 18}, {"2", true, 26}};
    for (const Case& c : cases) {
        Package package = Plain();
        package.Set("Resize", c.resize);
        TestStyle scaled;
        scaled.Use(package);
        EXPECT_EQ(scaled.LargeIcons(), c.large) << c.resize;
        YAlphaMask& icon = scaled.GetStdIcon(0, nullptr, 1);
        EXPECT_EQ(icon.Width(), c.size);
        EXPECT_EQ(icon.Height(), c.size);
    }
    Package plain = Plain();
    Use(plain);
    EXPECT_EQ(style.GetStdIcon(1, nullptr, 1).Width(), 0);  // unreadable: empty, no throw
    EXPECT_EQ(style.GetStdIcon(2, nullptr, 1).Width(), 0);  // no data
    EXPECT_EQ(style.GetStdIcon(500, nullptr, 1).Width(), 0);

    YStdCursor* move = style.GetStdCursor(9);
    ASSERT_NE(move->bitmap, nullptr);
    EXPECT_EQ(move->bitmap->Width(), 64);
    EXPECT_EQ(move->hotSpotX, 35);
    EXPECT_EQ(move->hotSpotY, 33);
    EXPECT_EQ(move->alphaThreshold, 50);
    EXPECT_EQ(move->slots[3].tag, YStdCursor::kScriptTag);
    EXPECT_EQ(move->slots[3].value, 9);
    EXPECT_EQ(move->slots[3].kind, 1);
    EXPECT_FALSE(move->slots[3].owned);
    // A second request returns the same object, so a cursor is loaded once and its pointer can be
    // kept.
    EXPECT_EQ(style.GetStdCursor(9), move);
    // A valid index without image data still gives a cursor, only with no bitmap; an index past
    // the table gives null.
    EXPECT_EQ(style.GetStdCursor(0)->bitmap, nullptr);
    EXPECT_EQ(style.GetStdCursor(16), nullptr);
}

TEST(StdCursor, ScriptSlotSearchStartsAtThreeAndWraps) {
    YStdCursor cursor;
    // Fills slots 3 to 7, so the search has to wrap round to 0, the next free one. A tag of -1
    // marks a free slot.
    for (int i = 3; i < 8; ++i) cursor.slots[i].tag = 100 + i;
    EXPECT_EQ(cursor.FindSlotFor(YStdCursor::kScriptTag), 0);
    cursor.slots[1].tag = YStdCursor::kScriptTag;
    cursor.slots[0].tag = 7;
    // Slot 0 now belongs to another tag, and the search goes on to slot 1, which already carries
    // the wanted one.
    EXPECT_EQ(cursor.FindSlotFor(YStdCursor::kScriptTag), 1);
    cursor.slots[1].tag = 8;
    cursor.slots[2].tag = 9;
    // All eight slots now hold other tags, so there is nothing to reuse and the answer is -1.
    EXPECT_EQ(cursor.FindSlotFor(YStdCursor::kScriptTag), -1);
    cursor.Clear();
    EXPECT_EQ(cursor.slots[5].tag, -1);
}

TEST_F(BaseStyleTest, ValueControlColourTintsWithHighlights) {
    Package package = Plain();
    package.Set("MainColor2", Hex(0x808080));  // grey text and shapes
    package.Set("MainColor3", "FF0000");
    package.SetInt("NoColor2ForTextAndShapes", 0);
    Use(package);
    YPlainControl control(nullptr, "c");
    control.SetStyle(&style);
    const uint32_t plain = style.GetValueControlColor(control);
    EXPECT_EQ(plain, style.GetStdColor(1, &control, control.GetDrawState()));  // alpha 0: unchanged
    // Here -1 stands for the package's own value, while 0 above left the colour unchanged.
    control.styleFlags.valueAlpha = -1;
    EXPECT_EQ(style.GetValueControlColor(control) >> 24, (50u * 256) >> 8);  // "ValueButtonAlpha" 50
    control.styleFlags.valueColorize = 255;
    control.styleFlags.valueAlpha = 0;
    const uint32_t red = style.GetValueControlColor(control);
    // Full colorizing pulls the grey towards the red highlight colour, so red must exceed green,
    // while a value alpha of 0 keeps the result opaque.
    EXPECT_GT((red >> 16) & 255, (red >> 8) & 255);
    EXPECT_EQ(red >> 24, 255u);
    control.styleFlags.selectorAlpha = 0;
    EXPECT_EQ(style.GetSelectorColor(control) >> 24, 0u);  // the selector always applies its alpha
    // Detaches the control, so that it no longer refers to the fixture's style when it is
    // destroyed.
    control.SetStyle(nullptr);
}
