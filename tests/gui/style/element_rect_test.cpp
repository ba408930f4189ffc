/*
 * Checks how the attributes of an XML element node and its state child become an ElementRectangle,
 * and how that record becomes a StyleShape and painted pixels. The reading tests go through
 * ReadPair, which hands the element's result to the child as its fallback, so a table row can tell
 * inheritance from a fixed default. The shape and painting tests skip the XML and fill the record
 * by hand.
 */
#include <gtest/gtest.h>

#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/style/base_style.h"
#include "gui/style/element_rect.h"
#include "tests/gui/style/element_test_util.h"

using namespace veltrane;

using namespace styletest;

namespace {

class ElementRectTest : public StyleTest {
protected:
    /// The state node's rectangle read over the element node's, as the state reader does.
    ElementRectangle ReadPair(YBaseStyle& style, const char* xml) {
        auto element = ParseNode(xml);
        ElementRectangle outer, inner;
        ReadElementRectangle(outer, *element, style, ElementRectangle());
        YXmlNode* state = element->FirstChild();
        // A row without a state child tests the element's own reading, with a default record as
        // its fallback.
        if (!state) return outer;
        ReadElementRectangle(inner, *state, style, outer);
        return inner;
    }
};

}  // namespace

TEST_F(ElementRectTest, DefaultsAndFixedFallbacks) {
    ElementStyle s;
    const ElementRectangle defaults = ReadPair(s.style, "<e/>");
    EXPECT_EQ(defaults.linewidth, 1);
    EXPECT_EQ(defaults.op, 1);
    EXPECT_EQ(defaults.alpha, 255);
    EXPECT_EQ(defaults.gradient, 16);
    EXPECT_EQ(defaults.gradienttype, 2);
    EXPECT_EQ(defaults.cornertype, 1);
    EXPECT_EQ(defaults.inversion, 3);
    EXPECT_EQ(defaults.color, 0u);

    // Names match in any letter case. In the third row the element's horizontal gradient (4) must
    // not survive the state's unknown "Diagonal", so the result is 2.
    struct Case {
        const char* xml;
        int32_t gradientType, cornerType, inversion;
    } cases[] = {
        // Missing: inherited. Empty or unknown: the fixed fallback, not the inherited value.
        {R"(<e cornertype="Triangle" gradienttype="horizontal" inversion="inverted"><s/></e>)", 4, 9, 1},
        {R"(<e cornertype="Triangle"><s cornertype=""/></e>)", 2, 1, 3},
        {R"(<e gradienttype="Horizontal"><s gradienttype="Diagonal" inversion="sideways"/></e>)", 2, 1, 3},
        {R"(<e><s cornertype="round LEFT &amp; right line" inversion="By the parent"/></e>)", 2, 5, 2},
    };
    for (const Case& c : cases) {
        const ElementRectangle r = ReadPair(s.style, c.xml);
        EXPECT_EQ(r.gradienttype, c.gradientType) << c.xml;
        EXPECT_EQ(r.cornertype, c.cornerType) << c.xml;
        EXPECT_EQ(r.inversion, c.inversion) << c.xml;
    }
}

TEST_F(ElementRectTest, BlendModeNames) {
    ElementStyle s;
    // An empty op inherits, here 15 from the element, whereas an empty cornertype drops to its
    // fixed fallback. An unknown op gives 1 under an element that sets none.
    struct Case {
        const char* xml;
        int32_t op;
    } cases[] = {
        {R"(<e><s op="alphablend"/></e>)", 1}, {R"(<e><s op="Painter"/></e>)", 1},  // no such mode
        {R"(<e op="Add"><s/></e>)", 15},                                            // inherited
        {R"(<e op="Add"><s op=""/></e>)", 15}, {R"(<e><s op="darkenbycontrast"/></e>)", 26},
        {R"(<e><s op="NONE"/></e>)", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadPair(s.style, c.xml).op, c.op) << c.xml;
    EXPECT_EQ(BlendModeNames::Find(YString("copy")), 12);
    EXPECT_EQ(BlendModeNames::Find(YString("")), -1);
}

TEST_F(ElementRectTest, InvertedColours) {
    // Inversion turns the HSV value v into 255 - v and keeps hue and saturation. For 20406080 the
    // last pair is the alpha, 80; the largest channel 0x60 (96) becomes 159 (0x9F), and the others
    // keep their ratios of 1/3 and 2/3, giving 0x35 and 0x6A. A pure FF8000 has value 255 and so
    // turns black.
    struct Case {
        const char* xml;
        bool invert;
        uint32_t color, rectangleColor;
    } cases[] = {
        {R"(<e color="FF8000" rectanglecolor="404040"/>)", true, 0xFF000000u, 0xFFBFBFBFu},
        {R"(<e color="000000" rectanglecolor="20406080"/>)", true, 0xFFFFFFFFu, 0x80356A9Fu},
        {R"(<e color="20406080" rectanglecolor="xyz"/>)", false, 0x80204060u, 0xFF000000u},
        // A state without colours of its own keeps the element's, inverted once.
        {R"(<e color="404040" rectanglecolor="FF8000"><s/></e>)", true, 0xFFBFBFBFu, 0xFF000000u},
        {R"(<e color="404040"><s color="" rectanglecolor="000000"/></e>)", true, 0xFFBFBFBFu, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        ElementStyle s(Package(), 1.0, c.invert);
        const ElementRectangle r = ReadPair(s.style, c.xml);
        EXPECT_EQ(r.color, c.color) << c.xml;
        EXPECT_EQ(r.rectanglecolor, c.rectangleColor) << c.xml;
    }
}

TEST_F(ElementRectTest, ShapeOfAState) {
    ElementRectangle r;
    r.rectangleborderx = 2;
    r.rectanglebordery = 1;
    r.rectangleofsx = 3;
    r.alpha = 127;
    r.gradient = 16;
    r.op = static_cast<int32_t>(BlendMode::Copy);
    // The border insets both sides and the offset then shifts them: left 0 + 2 + 3 = 5, right 19 -
    // 2 + 3 = 20, top 0 + 1 = 1, bottom 9 - 1 = 8. Corner and gradient type come from the record's
    // defaults.
    const StyleShape shape = MakeElementShape(r, {0, 0, 19, 9}, 0xFFC80000u, 0x80000000u, 255, true);
    EXPECT_EQ(shape.rect, (YPixelRect{5, 1, 20, 8}));
    EXPECT_EQ(shape.fillColour, 0x7FC80000u);          // (128 x 255) >> 8 = 127
    EXPECT_EQ(shape.borderColour, 0x3F000000u);        // (129 x 127) >> 8
    EXPECT_EQ(shape.fillColour2, 0x7FB80000u);         // value 200 - 16
    EXPECT_EQ(shape.fillMode, BlendMode::AlphaBlend);  // Copy over images only when opaque
    EXPECT_EQ(shape.corner, CornerType::Round);
    EXPECT_EQ(shape.gradient, GradientType::VerticalDouble);

    // A dark fill gets a lighter end and a bright one a darker end: value 100 rises to 116 here,
    // while 200 fell to 184 above. Zero and negative gradients leave the fill unchanged, and 300
    // stops at black instead of wrapping.
    struct Case {
        uint32_t fill;
        int32_t gradient;
        uint32_t end;
    } ends[] = {{0xFF646464u, 16, 0xFF747474u},
                {0xFF000000u, 20, 0xFF141414u},
                {0xFFC86400u, 0, 0xFFC86400u},
                {0xFF0A0A0Au, -3, 0xFF0A0A0Au},
                {0xFFFFFFFFu, 300, 0xFF000000u}};
    for (const Case& c : ends) EXPECT_EQ(GradientEndColor(c.fill, c.gradient), c.end) << std::hex << c.fill;
}

TEST_F(ElementRectTest, PaintsOnlyWhatIsVisible) {
    ElementRectangle r;
    r.cornertype = static_cast<int32_t>(CornerType::Normal);
    r.gradient = 0;
    r.linewidth = 0;
    YBitmap target(YPixelSize{8, 8});
    target.Fill(0xFF000000u);
    YDrawerToYBitmap drawer;
    drawer.SetTarget(&target);
    // The transparent colours carry white channels, so a painter that ignored alpha would turn the
    // black pixel white. The second call compares colour channels and leaves the target's alpha
    // open.
    PaintElementRectangle(drawer, r, {0, 0, 7, 7}, 0x00FFFFFFu, 0x00FFFFFFu, 255, false);
    EXPECT_EQ(target.Pixel(3, 3), 0xFF000000u);
    PaintElementRectangle(drawer, r, {0, 0, 7, 7}, 0xFF00FF00u, 0x00000000u, 255, false);
    EXPECT_EQ(target.Pixel(3, 3) & 0x00FFFFFFu, 0x0000FF00u);
}
