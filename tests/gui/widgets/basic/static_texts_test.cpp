/*
 * Exercises text-bearing controls on a test window: contrast colours, caption sharing, content
 * sizes, colour boxes and panel clicks. Several tests build two controls from one caption handle,
 * change one of them and read the other back, which shows whether the writer split off a caption
 * of its own. The size tests compare two controls with the same text, or preset the outputs, so
 * that no font measure has to be written down. Controls are created under the window and the tests
 * do not delete them.
 */
#include "gui/widgets/basic/static_texts.h"

#include <gtest/gtest.h>

#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "gui/widgets/basic/button.h"
#include "gui/control/style_services.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using widgettest::CaptionText;
using widgettest::WidgetTest;

// Alpha passes through unchanged. In the first case the factor is 255 / 96, taken from the largest
// channel 0x60: 0x20 becomes 85 (0x55), 0x40 becomes 170 (0xAA) and 0x60 becomes 255. Black has no
// channel that could be scaled up, so white is expected for it.
TEST(StaticContrast, OppositeLightnessKeepsAlpha) {
    struct Case {
        uint32_t in, out;
    } cases[] = {
        {0x80204060, 0x8055AAFF},  // dark: full brightness of the same hue
        {0xFF808080, 0xFF000000},  // 128 or more: black
        {0x40000000, 0x40FFFFFF},  // black: white
    };
    for (const Case& c : cases) EXPECT_EQ(StaticContrastColour(c.in), c.out) << std::hex << c.in;
}

// Both controls start from the same handle. ReadXml on the first must write to a caption of its
// own, or "B" would also show in the second control and in the handle kept by the test.
TEST_F(WidgetTest, LoadXmlOnASharedCaptionChangesOnlyTheCallers) {
    YControl* window = MakeWindow(200, 100);
    YCaptionRef shared(YString("A"), 24);
    auto* first = new YStaticText(window, "first", shared);
    auto* second = new YStaticText(window, "second", shared);
    YXmlNode element("static");
    element.SetAttribute(YHashedName::FromLiteral("text"), [] {
        YVariant v;
        v.SetText(YString("B"));
        return v;
    }());
    first->ReadXml(element);
    EXPECT_EQ(CaptionText(*first->GetCaptionRef()), YString("B"));
    EXPECT_EQ(CaptionText(*second->GetCaptionRef()), YString("A"));
    EXPECT_EQ(CaptionText(shared), YString("A"));
}

TEST_F(WidgetTest, CaptionSetterTakesItsOwnHandleAndRepaints) {
    YControl* window = MakeWindow(200, 100);
    auto* text = new YStaticText(window, "text", YCaptionRef(YString("keep"), 24));
    text->SetSize(50, 20);
    // Painted once beforehand, so that the dirty flag checked below comes from SetCaption and not
    // from construction or sizing.
    Repaint(window);
    // The argument refers to the control's own handle. A setter that let go of the old caption
    // before taking the new one would lose "keep" here.
    text->SetCaption(*text->GetCaptionRef());
    EXPECT_EQ(CaptionText(*text->GetCaptionRef()), YString("keep"));
    EXPECT_TRUE(text->DirtyFlag());
    text->SetText("other");
    EXPECT_EQ(CaptionText(*text->GetCaptionRef()), YString("other"));
    // SetText replaces the text and leaves the layout flags at 24; SetFullWidthText then turns
    // them into 25 and leaves the text.
    EXPECT_EQ(text->GetCaptionRef()->Get()->textLayout, 24);
    text->SetFullWidthText();
    EXPECT_EQ(text->GetCaptionRef()->Get()->textLayout, 25);
    EXPECT_EQ(text->layoutRatioX, 100);
    EXPECT_EQ(CaptionText(*text->GetCaptionRef()), YString("other"));
}

// The centred single line: the whole width, "center,center", and flags 25 on a caption of the
// control's own, so that a control sharing the caption keeps its layout; the placement read from
// a definition's "center,center" is the same value.
TEST_F(WidgetTest, CentredSingleLineMakesTheCaptionPrivateAndCentresIt) {
    YControl* window = MakeWindow(200, 100);
    const YCaptionRef shared(YString("mid"), 8);
    auto* label = new YLabel(window, "label", shared);
    auto* other = new YStatic(window, "other", shared);
    // The test rests on this: if the two did not share one caption object at the start, the
    // inequality after the call would prove nothing.
    ASSERT_EQ(label->GetCaptionRef()->Get(), other->GetCaptionRef()->Get());
    label->SetCentredSingleLine();
    EXPECT_EQ(label->layoutRatioX, 100);
    EXPECT_EQ(label->layoutRatioY, 0);  // the other axis stays the label's
    EXPECT_NE(label->GetCaptionRef()->Get(), other->GetCaptionRef()->Get());
    EXPECT_EQ(label->GetCaptionRef()->Get()->textLayout, 25);
    EXPECT_EQ(CaptionText(*label->GetCaptionRef()), YString("mid"));
    EXPECT_EQ(other->GetCaptionRef()->Get()->textLayout, 8);

    auto* placed = new YStatic(window, "placed", YCaptionRef());
    YXmlNode element(YString("static"));
    YVariant placement;
    placement.SetText(YString("center,center"));
    element.SetAttribute(YHashedName::FromLiteral("layoutplacement"), placement);
    // Both controls are set to kRight before their placement is written, so a call that left the
    // value alone could not pass the comparison at the end.
    placed->layoutPlacement = YControl::kRight;
    placed->ReadXml(element);
    const int32_t centreCentre = placed->layoutPlacement;
    label->layoutPlacement = YControl::kRight;
    label->SetCentredSingleLine();
    EXPECT_EQ(label->layoutPlacement, centreCentre);
    EXPECT_NE(centreCentre, YControl::kRight);
}

TEST_F(WidgetTest, AutoSizeBitsChooseTheAxesWritten) {
    YControl* window = MakeWindow(200, 100);
    auto* text = new YStaticText(window, "text", YCaptionRef(YString("size"), 24));
    // The value -5 marks an output that was not written. Without bits both keep it; with
    // kAutoHeight alone h is replaced and w still holds it.
    int32_t w = -5, h = -5;
    text->autoSize = 0;
    text->GetContentSize(w, h);
    EXPECT_EQ(w, -5);
    EXPECT_EQ(h, -5);
    text->autoSize = YStatic::kAutoHeight;
    text->GetContentSize(w, h);
    EXPECT_EQ(w, -5);
    EXPECT_NE(h, -5);
}

TEST_F(WidgetTest, LabelAddsLabelSpaceAndConstructionSettings) {
    YControl* window = MakeWindow(200, 100);
    auto* label = new YLabel(window, "label", YCaptionRef(YString("Name"), 24));
    auto* plain = new YStatic(window, "plain", YCaptionRef(YString("Name"), 24));
    int32_t lw = 0, lh = 0, pw = 0, ph = 0;
    label->GetContentSize(lw, lh);
    plain->GetContentSize(pw, ph);
    // Both controls carry the same text and flags, so the text width cancels out and the
    // difference is the space the label adds.
    EXPECT_EQ(lw - pw, label->StyleInstance().GetStdMetric(7));
    EXPECT_EQ(lh, ph);
    EXPECT_EQ(label->layoutRatioX, 0);
    EXPECT_EQ(label->layoutRatioY, 0);
    EXPECT_FALSE(label->tabStop);
    EXPECT_EQ(label->captionAlpha, 230);
    EXPECT_EQ(label->ContentType(), YControl::kStatic);

    // The last argument asks for the full width at construction, which gives the ratio 100 instead
    // of a later call to SetFullWidthText.
    auto* keep = new YStaticText(window, "keep", YCaptionRef(), true);
    EXPECT_EQ(keep->layoutRatioX, 100);
    YStatic* multi = MakeMultiLineStatic(window, "multi");
    EXPECT_EQ(multi->GetCaptionRef()->Get()->textLayout, 8);
}

TEST_F(WidgetTest, ColorBoxWithoutTextIsOnePixelAndPaintsTheStyleColour) {
    YControl* window = MakeWindow(200, 100);
    auto* box = new YColorBoxStatic(window, "box");
    int32_t w = 0, h = 0;
    box->GetContentSize(w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);

    YBitmap target;
    target.SetSize({8, 8});
    target.Fill(0xFF000000);
    YDrawerToYBitmap drawer(*box);
    drawer.SetTarget(&target);
    box->ownColour = 0x00FF0000;  // alpha 0: the style colour of the index
    const uint32_t style = drawer.GetStdColor(1);
    // The alpha of ownColour chooses the source: 0x00FF0000 is passed over for style colour 1,
    // while 0xFFFF0000 is used itself. The masks leave the alpha of the result out of the
    // comparison.
    EXPECT_EQ(box->BoxColour(drawer) & 0x00FFFFFF, style & 0x00FFFFFF);
    box->ownColour = 0xFFFF0000;
    EXPECT_EQ(box->BoxColour(drawer) & 0x00FFFFFF, 0xFF0000u);
}

TEST_F(WidgetTest, HighlightPanelClicks) {
    YControl* window = MakeWindow(200, 100);
    auto* tile = new YHighlightPanel(window, "tile", false);
    // Static, so that the handler can count without capturing anything. It is set to 0 again below
    // because a static keeps its value when the test is repeated in one process.
    static int selects = 0;
    selects = 0;
    tile->hoverSensitive = true;
    tile->SelectHandler = [](YHighlightPanel&, InputEvent*) { ++selects; };
    struct Step {
        bool select, selected;
        uint8_t alpha;
        int32_t index;
    } steps[] = {{false, true, 55, 3}, {false, false, 16, 1}, {true, true, 55, 3}, {true, true, 55, 3}};
    // OnClick(false) toggles: the first step selects (55, 3), the second deselects (16, 1).
    // OnClick(true) selects, and a second one keeps the panel selected.
    for (const Step& s : steps) {
        tile->OnClick(s.select);
        EXPECT_EQ(tile->selected, s.selected);
        EXPECT_EQ(tile->fillAlpha, s.alpha);
        EXPECT_EQ(tile->fillColourIndex, s.index);
    }
    // The handler runs for the fourth step too, although that click changes no state.
    EXPECT_EQ(selects, 4);

    auto* plain = new YHighlightPanel(window, "plain", false);
    plain->OnClick(false);  // no text handler: ignored
    static YString got;
    plain->text = "Plug-in";
    plain->TextHandler = [](YString text) { got = text; };
    InputEvent press;
    press.kind = InputEvent::kLeftDown;
    // The press alone delivers the text, with no release needed, and a panel used this way does
    // not become selected.
    EXPECT_TRUE(plain->OnEvent(press));
    EXPECT_EQ(got, YString("Plug-in"));
    EXPECT_FALSE(plain->selected);
}

TEST_F(WidgetTest, HighlightPanelWithHelpButtonAndPanels) {
    YControl* window = MakeWindow(200, 100);
    // Asking for the help button also gives the panel one layout and turns useParentHelp off,
    // whereas the YPanel below keeps it on.
    auto* tile = new YHighlightPanel(window, "tile", true);
    ASSERT_NE(tile->helpButton, nullptr);
    EXPECT_EQ(tile->helpButton->Name(), YString("Help"));
    EXPECT_EQ(tile->Layouts().size(), 1u);
    EXPECT_FALSE(tile->useParentHelp);

    auto* panel = new YPanel(window, "panel", true);
    EXPECT_EQ(panel->ContentType(), YControl::kPanel);
    panel->SetBackground(false);
    EXPECT_EQ(panel->ContentType(), YControl::kEmpty);
    EXPECT_TRUE(panel->useParentHelp);
}

TEST_F(WidgetTest, VerticalTextBecomesTheCaptionOnlyWhenGiven) {
    YControl* window = MakeWindow(200, 100);
    auto* text = new YStaticText(window, "text", YCaptionRef(YString("plain"), 24));
    int32_t w = 0, h = 0;
    // An empty vertical text must leave the plain caption alone, even after the size has been
    // queried.
    text->SetVerticalText(YString(), 1);
    text->GetContentSize(w, h);
    EXPECT_EQ(CaptionText(*text->GetCaptionRef()), YString("plain"));
    text->SetVerticalText("Up", 1);
    text->GetContentSize(w, h);
    const YCaption* caption = AsCaption(*text->GetCaptionRef());
    // AsCaption can yield null, so this stops the test before the pointer is used.
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Image(), YCaption::kMaskImage);
}
