/*
 * Builds small texture packages in memory, loads them into a textured style and checks the caption
 * variants that come out: scaled lengths, defaults, font names, inversion and inverted colours. A
 * second fixture paints a captioned panel in a window and compares the presented picture with one
 * drawn directly through the style's font and a bitmap drawer. There CaptionStyle supplies the
 * panel and text space that a caption bar would give, and CaptionControl paints its background
 * before it asks the style for the caption. Prepare must run first in those tests, since it loads
 * the style and creates the window, control and panel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/exception.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/font/font.h"
#include "gui/caption/caption.h"
#include "gui/style/textured_style.h"
#include "tests/gui/control/control_fixture.h"
#include "tests/gui/style/solid_package.h"
#include "tests/gui/style/textured_test_util.h"

using namespace veltrane;

using namespace texturedtest;
using styletest::U8;

namespace {

class CaptionVariantTest : public styletest::StyleTest {};

// Gathers the lengths of a CaptionVariant so that a table row can state them as one list and a
// mismatch shows them together.
struct Metrics {
    int32_t height, top, image, contentTop, contentBottom, left, right;
};

// Values go to the fields by position, so this list, the fields of Metrics and the rows of the
// length table must keep one order. All fields are int32_t, so two swapped lengths would still
// compile.
Metrics Of(const CaptionVariant& v) {
    return {v.captionHeight,       v.topBorder,         v.captionImageHeight, v.contentTopBorder,
            v.contentBottomBorder, v.contentLeftBorder, v.contentRightBorder};
}

bool operator==(const Metrics& a, const Metrics& b) {
    return a.height == b.height && a.top == b.top && a.image == b.image && a.contentTop == b.contentTop &&
           a.contentBottom == b.contentBottom && a.left == b.left && a.right == b.right;
}

// GoogleTest finds this operator to print both sides of a failed EXPECT_EQ; the first table row
// prints as 30/3/24/2/2/9/7.
std::ostream& operator<<(std::ostream& out, const Metrics& m) {
    return out << m.height << "/" << m.top << "/" << m.image << "/" << m.contentTop << "/" << m.contentBottom << "/"
               << m.left << "/" << m.right;
}

}  // namespace

TEST_F(CaptionVariantTest, LengthsFollowTheScale) {
    struct Case {
        double resize;
        int32_t oversampling;  // of the background's first normal image (0: no image)
        bool resizeTopAndBottom;
        // Odd lengths lose their fraction when halved: in the last row 3, 9 and 7 become 1, 4 and
        // 3.
        Metrics expected;
    } cases[] = {
        {1.0, 0, false, {30, 3, 24, 2, 2, 9, 7}},
        // k = 24 - 2 - 2 = 20 -> 2 + 2 + 40 = 44; 44 + ScaleY(30 - 24) = 56; the left inset keeps
        // the rectangle's 1 + 2 unscaled: 3 + ScaleX(6) = 15; the right 2 - 1 = 1: 1 + 12 = 13.
        {2.0, 0, false, {56, 6, 44, 2, 2, 15, 13}},
        // The top inset is all rectangle (1 + 2 > 2) and stays; the bottom one scales.
        {2.0, 0, true, {56, 6, 44, 2, 4, 15, 13}},
        // Drawn at twice the size: every length halves at scale 1.
        {1.0, 2, false, {15, 1, 12, 1, 1, 4, 3}},
    };
    for (const Case& c : cases) {
        Package package = Minimal(c.resize);
        AddTga(package, "bg", 32, 32);
        YXmlNode& window = Element(package, "window");
        if (c.oversampling) Set(AddImage(Child(window, "image"), "bg"), "Oversampling", c.oversampling);
        YXmlNode& normal = Child(window, "normalcaption");
        Set(normal, "captionheight", 30);
        Set(normal, "topborder", 3);
        Set(normal, "captionimageheight", 24);
        Set(normal, "contenttopborder", 2);
        Set(normal, "contentbottomborder", 2);
        Set(normal, "contentleftborder", 9);
        Set(normal, "contentrightborder", 7);
        Set(normal, "rectangleofsx", 1);
        Set(normal, "rectangleborderx", 2);
        Set(normal, "rectanglebordery", 1);
        Set(normal, "rectangleofsy", 2);
        if (c.resizeTopAndBottom) {
            Set(normal, "resizetopborder", 1);
            Set(normal, "resizebottomborder", 1);
        }
        YTexturedStyle style;
        Load(style, package);
        // The first index is the content type and the second the caption type: 2 is "window" here,
        // 3 "panel" and 23 "menu" further down, while caption types 1, 2 and 3 are the small,
        // normal and large captions.
        const CaptionVariant& v = *style.GetCaptionVariant(2, 2);
        EXPECT_EQ(Of(v), c.expected) << c.resize << " o" << c.oversampling << " tb" << c.resizeTopAndBottom;
        // With false the top border counts towards the height, with true it does not: the first
        // row gives 30 + 3 = 33 and 30.
        EXPECT_EQ(style.GetCaptionHeight(2, 2, false), v.captionHeight + v.topBorder);
        EXPECT_EQ(style.GetCaptionHeight(2, 2, true), v.captionHeight);
    }
}

TEST_F(CaptionVariantTest, MissingVariantsAndDefaults) {
    Package package = Minimal();
    // Nothing but the height is given, so the other values checked on the large caption are the
    // ones the reader fills in itself.
    Set(Child(Element(package, "panel"), "largecaption"), "captionheight", 18);
    YTexturedStyle style;
    Load(style, package);
    const CaptionVariant& large = *style.GetCaptionVariant(3, 3);
    EXPECT_EQ(large.captionImageHeight, 18);  // defaults to the caption height
    EXPECT_EQ(large.textColorBW, 1);
    EXPECT_EQ(large.paintHighCaption, 1);
    EXPECT_EQ(large.centerText, 1);
    EXPECT_EQ(large.backgroundUnderCaption, 0);
    EXPECT_EQ(style.GetCaptionHeight(3, 1, false), 0);  // no "smallcaption"
    EXPECT_EQ(style.GetCaptionHeight(3, 3, false), 18);
    // 0 and 4 lie just outside the caption types 1 to 3 and give null, not the nearest variant.
    EXPECT_EQ(style.GetCaptionVariant(3, 0), nullptr);
    EXPECT_EQ(style.GetCaptionVariant(3, 4), nullptr);
    EXPECT_EQ(style.GetCaptionVariant(8, 2), nullptr);  // a button has no caption band
    EXPECT_EQ(style.GetCaptionHeight(8, 2, false), 0);
}

// Font names are matched without regard to case. An empty or unknown name such as "huge" ends at
// index 0, the same as "normal", and raises no error.
TEST_F(CaptionVariantTest, CaptionFontNames) {
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {{"large2", 5}, {"LARGE2", 5}, {"lArGe2", 5}, {"normal", 0}, {"huge", 0}, {"", 0}, {"italic", 2}};
    for (const Case& c : cases) {
        Package package = Minimal();
        SetText(Child(Element(package, "menu"), "smallcaption"), "captionfont", c.text);
        YTexturedStyle style;
        Load(style, package);
        EXPECT_EQ(style.GetCaptionVariant(23, 1)->font, c.expected) << c.text;
    }
}

TEST_F(CaptionVariantTest, InversionByMode) {
    YTexturedStyle style;
    Load(style, Minimal());
    YPlainControl parent(nullptr, "parent");
    YPlainControl control(&parent, "control");
    StateImage state;
    struct Case {
        InversionMode mode;
        uint32_t colour;
        bool parentInverted;
        bool expected;
        // What ApplyInversion returns: true in both ByParent rows and false in the others, even
        // where the flag itself gets switched on. It must not be read as the new state of the
        // flag.
        bool result;
    } cases[] = {
        {InversionMode::NotInverted, 0xFFFFFFFF, true, false, false},
        {InversionMode::Inverted, 0xFF000000, false, true, false},
        {InversionMode::ByParent, 0, true, true, true},
        {InversionMode::ByParent, 0, false, false, true},
        // AutoColorInvertLimit 128 by the physical brightness: 0x818181 reaches it, 0x808080 not.
        {InversionMode::Automatic, 0xFF818181, false, true, false},
        {InversionMode::Automatic, 0xFF808080, false, false, false},
    };
    for (const Case& c : cases) {
        state.rectangle.inversion = static_cast<int32_t>(c.mode);
        state.rectangle.color = c.colour;
        parent.styleFlags.invert = c.parentInverted;
        // Starts from the opposite of the expected flag, so a call that leaves the flag alone
        // fails the row.
        control.styleFlags.invert = !c.expected;
        EXPECT_EQ(ApplyInversion(state, control, style), c.result);
        EXPECT_EQ(control.styleFlags.invert, c.expected) << static_cast<int>(c.mode) << " " << std::hex << c.colour;
    }
    parent.styleFlags.invert = false;
}

// ---- painting ----

namespace {

// The caption bar stands in as a panel child and a fixed text space.
class CaptionStyle : public YTexturedStyle {
public:
    YControl* panel = nullptr;
    // Edges are inclusive: left 10 and right 109 make a space 100 pixels wide.
    YPixelRect space;

protected:
    // The result tells PaintCaption whether there is a caption bar. With no panel set it is false,
    // and the painting test at the end relies on that to see no text.
    bool CaptionTextSpace(YControl&, YControl*& p, YPixelRect& s) override {
        p = panel;
        s = space;
        return panel != nullptr;
    }
};

constexpr uint32_t kVariantBackground = 0xFF204060u;

// A panel with a normal caption that paints its background and then its caption text.
class CaptionControl : public controltest::SolidControl {
public:
    CaptionControl(YControl* parent, CaptionStyle& style)
        : SolidControl(parent, "captioned", kVariantBackground), style_(style) {}
    void Paint(YDrawer& drawer) override {
        SolidControl::Paint(drawer);
        // Has to follow the base class's paint, which lays down the background the text is blended
        // onto.
        style_.PaintCaption(*this, drawer);
    }

private:
    CaptionStyle& style_;
};

// The style outlives the windows that use it: the fixture's windows go first.
struct CaptionStyleHolder {
    CaptionStyle style;
};

// Bases are destroyed in reverse order, so GuiFixture, named last, goes while the style in
// CaptionStyleHolder still exists. As a member of this class the style would be destroyed before
// either base, with the windows still referring to it.
class CaptionPaintTest : public CaptionVariantTest, public CaptionStyleHolder, public controltest::GuiFixture {
protected:
    // Loads the style before a window uses it, then nests control and panel in the window. The
    // caption's inversion is Automatic, so brightCaption picks the side of the limit: 818181 leads
    // to black text, 808080 to white.
    void Prepare(bool brightCaption) {
        Package package = Minimal();
        YXmlNode& normal = Child(Element(package, "panel"), "normalcaption");
        SetText(normal, "captionfont", "bold");
        SetText(normal, "inversion", "Automatic");
        SetText(normal, "color", brightCaption ? "818181" : "808080");
        Set(normal, "captiontextoffset", 1);
        Load(style, package);
        window = MakeWindow(120, 40);
        window->SetStyle(&style);
        control = new CaptionControl(window, style);
        control->SetContentType(3);
        control->SetSize(120, 40);
        control->SetCaption("Abc", 2);
        // Together with content type 3 this selects the "normalcaption" node of "panel" filled in
        // above; another number would miss those settings.
        control->SetCaptionType(2);
        panel = new YPlainControl(control, "CaptionPanel");
        style.panel = panel;
        // The text offset of 1 moves these rows from 2..17 to 3..18, the range in which the pixel
        // check expects text.
        style.space = {10, 2, 109, 17};
    }
    // The expected band: the background, then the text in the caption font, centred in the
    // text space moved down by the text offset and clipped to it, in `colour`.
    YBitmap Expected(uint32_t colour, const YPixelRect& space) {
        YBitmap bitmap({120, 40});
        bitmap.Fill(kVariantBackground);
        YDrawerToYBitmap drawer(&style);
        drawer.SetTarget(&bitmap);
        // Index 1 has to agree with the "bold" caption font that Prepare sets, or the two pictures
        // differ in their glyphs.
        YFont& font = style.GetStdFont(1, nullptr, 0);
        YPixelRect a = space;
        a.top += 1;
        a.bottom += 1;
        // The 1 is added because both edges belong to the space. If the text were 25 pixels wide,
        // 100 - 25 = 75 would be free, and each side would move in by 75 / 2 = 37.
        const int32_t free = (space.right - space.left + 1) - font.GetTextWidth(YString("Abc"));
        if (free >= 1) {
            a.left += free / 2;
            a.right -= free / 2;
        }
        // The clip uses the full space, not the narrowed rectangle, and moves down with the text.
        // Text wider than the space is cut off here.
        drawer.SetClipRect({space.left, space.top + 1, space.right, space.bottom + 1});
        drawer.AlignedTextOut(font, a, YString("Abc"), 24, colour, BlendMode::AlphaBlend);
        return bitmap;
    }
    YBitmap Presented() { return solidtest::PresentedPicture(*this, *window); }
    static void ExpectSame(const YBitmap& shown, const YBitmap& expected) {
        solidtest::ExpectSamePicture(shown, expected);
    }

    YControl* window = nullptr;
    YControl* control = nullptr;
    YControl* panel = nullptr;
};

}  // namespace

TEST_F(CaptionPaintTest, TextIsCentredAndBlackOnABrightCaption) {
    Prepare(true);
    // Painting switches to the caption font for a while; the index taken here shows afterwards
    // that the control's own font came back.
    const int32_t font = control->FontIndexValue();
    const YBitmap painted = Presented();
    ExpectSame(painted, Expected(0xFF000000, style.space));
    // The flag is set on the panel handed out by CaptionTextSpace, and it goes together with the
    // black text.
    EXPECT_TRUE(panel->styleFlags.invert);
    EXPECT_EQ(control->FontIndexValue(), font);
    // Something was drawn, inside the text space only.
    int32_t dark = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 120; ++x)
            if ((painted.Pixel(x, y) & 0xFFFFFFu) != (kVariantBackground & 0xFFFFFFu)) {
                ++dark;
                EXPECT_TRUE(x >= 10 && x <= 109 && y >= 3 && y <= 18) << x << "," << y;
            }
    // Keeps the loop above from passing on a picture without any text.
    EXPECT_GT(dark, 0);
}


TEST_F(CaptionPaintTest, PaintingTheCaptionLaysNothingOut) {
    // The caption's font is swapped for the paint only: no arrangement runs, during the paint or
    // after it, and nothing asks for one (a layout inside the paint would, among others, clear a
    // button's press before its release arrives).
    Prepare(true);
    auto* counter = new ArrangeCounter(control);
    counter->SetContentType(YControl::kEmpty);
    counter->SetSize(10, 10);
    // Settles the layout first, so that an arrangement counted after this point can be put down to
    // the painting.
    window->LayoutWindow();
    const int32_t before = counter->arranged;
    const int32_t font = control->FontIndexValue();
    Reports().clear();
    // The hook and the report list are shared beyond this test: the list is emptied before the
    // hook is set, and the hook is removed straight after painting.
    SetErrorReportHook(&KeepReport);
    const YBitmap painted = Presented();
    SetErrorReportHook(nullptr);
    EXPECT_EQ(counter->arranged, before);
    // The message is evaluated on failure alone, when the list has an entry, so front() is not
    // called on an empty list.
    EXPECT_TRUE(Reports().empty()) << Reports().front();
    EXPECT_EQ(control->FontIndexValue(), font);
    ExpectSame(painted, Expected(0xFF000000, style.space));
}

TEST_F(CaptionPaintTest, WhiteOneStepBelowTheLimit) {
    Prepare(false);
    ExpectSame(Presented(), Expected(0xFFFFFFFF, style.space));
    EXPECT_FALSE(panel->styleFlags.invert);
}

TEST_F(CaptionPaintTest, WideTextIsClippedNotCentred) {
    Prepare(true);
    // Now 20 - 10 + 1 = 11 pixels wide. Once the text takes up all of that, Expected leaves the
    // left edge at 10 and the clip cuts the rest.
    style.space = {10, 2, 20, 17};
    ExpectSame(Presented(), Expected(0xFF000000, style.space));
}

TEST_F(CaptionPaintTest, NoCaptionBarPaintsNothing) {
    Prepare(true);
    // CaptionTextSpace now returns false. The control still has its caption "Abc", yet each pixel
    // must keep the background colour.
    style.panel = nullptr;
    const YBitmap painted = Presented();
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 120; ++x) ASSERT_EQ(painted.Pixel(x, y) & 0xFFFFFFu, kVariantBackground & 0xFFFFFFu);
}

TEST_F(CaptionVariantTest, InvertedColoursAreInvertedOnce) {
    // A caption band's colour on the variant node is inherited by its states: with InvertColors
    // on, 404040 becomes 191 in every channel, whether the state states it again or inherits it.
    Package package = Minimal();
    package.SetInt("InvertColors", 1);
    YXmlNode& normal = Child(Element(package, "window"), "normalcaption");
    SetText(normal, "color", "404040");
    // States a rectangle colour but no fill colour, so this state has to take its fill from the
    // caption node.
    SetText(Child(normal, "hl"), "rectanglecolor", "000000");
    SetText(Child(normal, "focused"), "color", "404040");
    YTexturedStyle style;
    Load(style, package);
    const StateImageSet& set = style.GetCaptionVariant(2, 2)->set;
    EXPECT_EQ(set.states[StateImageSet::kNormal].rectangle.color, 0xFFBFBFBFu);
    // 0x40 is 64 and 255 - 64 = 191, which is 0xBF. Inverting the inherited value a second time
    // would bring back 0x40.
    EXPECT_EQ(set.states[StateImageSet::kHighlighted].rectangle.color, 0xFFBFBFBFu);
    EXPECT_EQ(set.states[StateImageSet::kHighlighted].rectangle.rectanglecolor, 0xFFFFFFFFu);
    EXPECT_EQ(set.states[StateImageSet::kFocused].rectangle.color, 0xFFBFBFBFu);
}
