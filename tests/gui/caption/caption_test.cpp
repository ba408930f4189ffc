/*
 * Builds captions from text, icons, bitmaps and mark-up, then measures, paints, copies and loads
 * them from XML. Expected text sizes come from the same drawer that the captions measure with, so
 * the checks hold for whatever font the fixture supplies. Paint results are read back as pixels of
 * the fixture's bitmap, which has to be white beforehand for untouched pixels to be told from
 * painted ones. The caption factory is global state, so the fixture clears it after each test,
 * before the base class takes down its own part.
 */
#include "gui/caption/caption.h"

#include <gtest/gtest.h>

#include <memory>

#include "graphics/bitmap/bitmap.h"
#include "gui/markup/stml_document.h"
#include "gui/markup/stml_paragraph.h"
#include "gui/values/keyword_lists.h"
#include "gui/values/standard_name_lists.h"
#include "xml/dom/xml_node.h"
#include "tests/gui/markup/markup_test_drawer.h"

using namespace veltrane;

namespace {

class CaptionTest : public markuptest::DrawingTest {
protected:
    void TearDown() override {
        SetCaptionFactory(nullptr);
        DrawingTest::TearDown();
    }
    // Font -1 is also a caption's default fontIndex, so this width matches a caption whose font
    // was not set.
    int32_t TextWidth(const char* text) { return drawer->GetStdFont(-1).GetTextWidth(text); }
};

// A bitmap that counts how many of its kind are alive.
class CountedBitmap : public YBitmap {
public:
    explicit CountedBitmap(YPixelSize size) : YBitmap(size) { ++g_alive; }
    ~CountedBitmap() override { --g_alive; }
    // A leaked bitmap leaves this count too high and a double free leaves it too low, so exact
    // values catch both.
    static inline int g_alive = 0;
};

TEST_F(CaptionTest, Defaults) {
    YCaption caption;
    EXPECT_EQ(caption.textLayout, 8);
    EXPECT_EQ(caption.alignment, 5);
    EXPECT_EQ(caption.colorIndex, -1);
    EXPECT_EQ(caption.fontIndex, -1);
    EXPECT_EQ(caption.textBlend, BlendMode::AlphaBlend);
    EXPECT_EQ(caption.Image(), YCaption::kNoImage);
}

TEST_F(CaptionTest, NaturalSizeWithImageSides) {
    YCaption caption;
    caption.SetText("Hello");
    caption.spaceBetween = 3;
    const int32_t w = TextWidth("Hello");
    // The gap of 3 is already set here, yet adds nothing while there is no image to separate from
    // the text.
    EXPECT_EQ(caption.GetNaturalSize(*drawer), (YPixelSize{w, LineHeight()}));
    caption.SetStdIcon(4);  // a 20 x 20 icon
    // Beside the text, the widths and the gap add up and the greater height counts; above or
    // below, the heights and the gap add up and the greater width counts. With text of 30 x 13,
    // the icon at the side gives 53 x 20 and the icon below gives 30 x 36.
    struct Case {
        uint8_t side;
        YPixelSize size;
    } cases[] = {
        {YCaption::kImageRight, {w + 3 + 20, std::max(20, LineHeight())}},
        {YCaption::kImageLeft, {w + 3 + 20, std::max(20, LineHeight())}},
        {YCaption::kImageBelow, {std::max(w, 20), LineHeight() + 3 + 20}},
        {YCaption::kImageAbove, {std::max(w, 20), LineHeight() + 3 + 20}},
    };
    for (const auto& c : cases) {
        caption.imageSide = c.side;
        EXPECT_EQ(caption.GetNaturalSize(*drawer), c.size) << int(c.side);
    }
    // A border counts on both sides: 2 adds 4 to the width and 5 adds 10 to the height.
    caption.SetBorders(2, 5);
    caption.imageSide = YCaption::kImageLeft;
    EXPECT_EQ(caption.GetNaturalSize(*drawer), (YPixelSize{w + 3 + 20 + 4, std::max(20, LineHeight()) + 10}));
    EXPECT_EQ(caption.GetBorderX(*drawer), 2);
    // A caption without a border of its own takes the style's metric 2 instead of zero.
    EXPECT_EQ(YCaption().GetBorderX(*drawer), style->GetStdMetric(2));
}

TEST_F(CaptionTest, HeightForWidthAndWrapping) {
    YCaption caption;
    caption.SetText("one two three four");
    EXPECT_TRUE(caption.CanWrap());
    const YPixelSize natural = caption.GetNaturalSize(*drawer);
    int32_t used = 0;
    // The natural width is just enough for one line, and the width really used is reported through
    // the last argument, which may be null.
    EXPECT_EQ(caption.GetHeightForWidth(*drawer, natural.width, &used), LineHeight());
    EXPECT_EQ(used, natural.width);
    const int32_t narrow = caption.GetMinimumWidth(*drawer);
    EXPECT_LT(narrow, natural.width);
    EXPECT_GT(caption.GetHeightForWidth(*drawer, narrow, nullptr), LineHeight());
    // GetHeight takes no width and so gives the unwrapped height, even for a text that can wrap.
    EXPECT_EQ(caption.GetHeight(*drawer), LineHeight());
    // The result has to be the smallest width that fits: two lines hold at this width, and one
    // pixel less already needs a third.
    const int32_t twoLines = caption.GetWidthForHeight(*drawer, 2 * LineHeight());
    EXPECT_LE(caption.GetHeightForWidth(*drawer, twoLines, nullptr), 2 * LineHeight());
    EXPECT_GT(caption.GetHeightForWidth(*drawer, twoLines - 1, nullptr), 2 * LineHeight());

    // Layout 24 turns wrapping off, so even the minimum width measured above now gives one line.
    caption.textLayout = 24;
    EXPECT_FALSE(caption.CanWrap());
    EXPECT_EQ(caption.GetHeightForWidth(*drawer, narrow, nullptr), LineHeight());
}

TEST_F(CaptionTest, MarkupCaption) {
    YCaption caption;
    caption.textLayout = 24;  // single line: the document's paragraphs are too
    caption.SetMarkup("<b>bold</b> text<p>next");
    ASSERT_NE(caption.Document(), nullptr);
    EXPECT_TRUE(caption.flags & YCaptionContent::kHasDocument);
    EXPECT_EQ(static_cast<StmlParagraph&>(*caption.Document()->children[0]).flags & 0x10, 0x10);
    // A document can wrap even under layout 24, where a plain text cannot.
    EXPECT_TRUE(caption.CanWrap());
    // The <p> starts a second paragraph, so two lines are needed although each paragraph stays on
    // one.
    EXPECT_EQ(caption.GetNaturalSize(*drawer).height, 2 * LineHeight());
    const StmlContext context = caption.MakeContext(*drawer);
    // The caption's fontIndex is still -1 here; the context carries the resolved index 0.
    EXPECT_EQ(context.fontIndex, 0);
    EXPECT_EQ(context.color, markuptest::kTextColour);  // colour with alpha 0: style colour 0

    // Malformed mark-up keeps what came before the fault.
    YCaption broken;
    // The attribute without a value is the fault; the one paragraph read before it stays in the
    // document.
    broken.SetMarkup("kept<p x>");
    ASSERT_NE(broken.Document(), nullptr);
    EXPECT_EQ(broken.Document()->children.size(), 1u);
}

TEST_F(CaptionTest, PaintPlacesByAlignmentAndOverride) {
    YCaption caption;
    caption.SetStdIcon(1);
    caption.imageAlignment = 0;
    YCaption::Paint(caption, *drawer, {0, 0, 99, 99}, nullptr, 255);  // left, top
    EXPECT_EQ(bitmap->Pixel(0, 0), markuptest::kTextColour);
    // The icon is 20 pixels wide, so column 25 lies beyond it and must stay white.
    EXPECT_EQ(bitmap->Pixel(25, 0), 0xFFFFFFFFu);

    bitmap->Fill(0xFFFFFFFF);
    // An alignment passed to Paint wins over the caption's own imageAlignment, which is still left
    // and top. The rectangle includes its last column and row, so a 20-pixel icon ending at 99
    // starts at 99 - 20 + 1 = 80: pixel 79 is white and pixel 80 is painted.
    const uint8_t bottomRight = YCaption::kAlignRight | YCaption::kAlignBottom;
    YCaption::Paint(caption, *drawer, {0, 0, 99, 99}, &bottomRight, 255);
    EXPECT_EQ(bitmap->Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap->Pixel(99, 99), markuptest::kTextColour);
    EXPECT_EQ(bitmap->Pixel(79, 79), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap->Pixel(80, 80), markuptest::kTextColour);

    // A text caption paints glyphs inside its rectangle only.
    bitmap->Fill(0xFFFFFFFF);
    YCaption text;
    text.SetText("Wide text");
    text.alignment = 0;  // centred both ways
    // Both ends are included, so this area is 100 pixels wide and 20 high.
    YCaption::Paint(text, *drawer, {50, 40, 149, 59}, nullptr, 255);
    int32_t inked = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            if (bitmap->Pixel(x, y) == 0xFFFFFFFFu) continue;
            ++inked;
            EXPECT_TRUE(x >= 50 && x <= 149 && y >= 40 && y <= 59) << x << "," << y;
        }
    // Without this check the loop would also pass if nothing had been painted at all.
    EXPECT_GT(inked, 0);
}

// A double-resolution picture (density 2) is laid out and drawn at half its pixels, rounded up,
// as the mark-up's images are.
TEST_F(CaptionTest, ABitmapOfDensityTwoTakesHalfItsPixels) {
    // The odd width shows the rounding: 41 pixels become 21 and 20 become 10, so the last painted
    // pixel is at column 20, row 9.
    YBitmap picture({41, 20});
    picture.Fill(0xFF000000);
    picture.SetPixelDensity(2);
    YCaption caption;
    caption.SetBitmap(&picture);
    caption.imageAlignment = 0;
    EXPECT_EQ(caption.GetNaturalSize(*drawer), (YPixelSize{21, 10}));
    YCaption::Paint(caption, *drawer, {0, 0, 99, 99}, nullptr, 255);  // left, top
    EXPECT_EQ(bitmap->Pixel(20, 9), 0xFF000000u);
    EXPECT_EQ(bitmap->Pixel(21, 9), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap->Pixel(20, 10), 0xFFFFFFFFu);

    auto document = std::make_shared<StmlDocument>();
    // The tag finds its picture by the number 3 it is registered under, and must come to the same
    // width of 21 as the caption did.
    document->images.Register(3, &picture, nullptr);
    document->Parse("<img number=3>");
    YCaption marked;
    marked.SetDocument(document);
    EXPECT_EQ(marked.GetNaturalSize(*drawer).width, 21);
}

TEST_F(CaptionTest, OwnedAndReferredBitmapsAndCopies) {
    {
        // Declared before the caption, so it outlives the caption that only refers to it.
        CountedBitmap referred({4, 4});
        YCaption caption;
        caption.SetBitmap(&referred);
        EXPECT_FALSE(caption.OwnsBitmap());
        {
            YCaption copy(caption);
            EXPECT_EQ(copy.Bitmap(), &referred);
        }
        EXPECT_EQ(CountedBitmap::g_alive, 1);  // a referred bitmap is never freed by a caption

        caption.SetOwnedBitmap(std::make_unique<CountedBitmap>(YPixelSize{4, 4}));
        // One is the referred bitmap on the stack, the other the bitmap the caption now owns.
        EXPECT_EQ(CountedBitmap::g_alive, 2);
        // A clone shares the owned bitmap instead of copying its pixels, so the count stays at 2.
        auto copy = caption.Clone();
        EXPECT_EQ(static_cast<YCaption&>(*copy).Bitmap(), caption.Bitmap());
        caption.SetStdIcon(0);  // drops the caption's share
        EXPECT_EQ(CountedBitmap::g_alive, 2);
        copy.reset();  // the last holder frees it, once
        EXPECT_EQ(CountedBitmap::g_alive, 1);
    }
    EXPECT_EQ(CountedBitmap::g_alive, 0);

    YCaption marked;
    YBitmap picture({4, 4});
    auto document = std::make_shared<StmlDocument>();
    document->images.Register(3, &picture, nullptr);
    document->Parse("<img number=3>x");
    marked.SetDocument(document);
    YCaption copy(marked);
    ASSERT_NE(copy.Document(), nullptr);
    EXPECT_NE(copy.Document().get(), marked.Document().get());  // cloned, not shared
    EXPECT_EQ(copy.Document()->children.size(), 1u);
    EXPECT_NE(copy.Document()->images.Find(3), nullptr);  // and still shows its image
}

TEST_F(CaptionTest, ReadsOnlyTheAttributesGiven) {
    YXmlNode node("caption");
    // Values go in as text, so ReadXml has to turn "9" and "3" into numbers itself.
    auto set = [&](const char* name, const char* value) {
        YVariant text;
        text.SetText(value);
        node.SetAttribute(YHashedName::FromLiteral(name), text);
    };
    YCaption caption;
    caption.SetText("old");
    caption.fontIndex = 3;
    set("icon", "nosuchicon");
    set("alignment", "9");
    set("borderx", "3");
    caption.ReadXml(node);
    EXPECT_EQ(caption.Text(), YString("old"));  // no "text": kept
    EXPECT_EQ(caption.fontIndex, 3);
    EXPECT_EQ(caption.Image(), YCaption::kStdIconImage);
    // An unknown icon name still selects the icon kind, with index 0.
    EXPECT_EQ(caption.StdIcon(), 0);
    EXPECT_EQ(caption.alignment, 9);
    EXPECT_EQ(caption.borderX, 3);
    EXPECT_EQ(caption.borderY, 0);

    set("bitmap", "exclamation");
    caption.ReadXml(node);
    EXPECT_EQ(caption.Image(), YCaption::kStdIconImage);  // "icon" wins over "bitmap"
    node.RemoveAttribute(YHashedName::FromLiteral("icon"));
    caption.ReadXml(node);
    EXPECT_EQ(caption.Image(), YCaption::kBitmapImage);
    EXPECT_EQ(caption.StdBitmap(), StdBitmapNames().Find("exclamation"));
    // The bitmap's 16, the gap of 4 and a border of 3 on each side make 26, plus the kept text
    // "old" measured in the kept font 3.
    EXPECT_EQ(caption.GetNaturalSize(*drawer).width, 16 + 4 + 2 * 3 + drawer->GetStdFont(3).GetTextWidth("old"));

    set("stml", "<b>x</b>");
    set("text", "ignored");
    set("font", "large1");
    // Both "stml" and "text" are present now, and the mark-up is the one that counts. The font is
    // given by name and looked up in the font list.
    caption.ReadXml(node);
    ASSERT_NE(caption.Document(), nullptr);
    EXPECT_EQ(caption.fontIndex, FontNames().Find("large1"));
}

TEST_F(CaptionTest, InstalledIntoEveryHandle) {
    InstallCaption();
    YCaptionRef ref = YCaptionRef::FromTextAndStdIcon("Go", 12, 0);
    // The handle's content is a full YCaption only because InstallCaption ran first; the cast
    // fails for any other content class.
    const auto* caption = dynamic_cast<const YCaption*>(ref.Get());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Image(), YCaption::kStdIconImage);
    EXPECT_EQ(caption->StdIcon(), 12);
    EXPECT_EQ(ItemText::Get(caption), YString("Go"));

    YAlphaMask mask;
    YCaptionRef masked = YCaptionRef::FromMask(&mask, 0);
    EXPECT_EQ(dynamic_cast<const YCaption&>(*masked.Get()).Image(), YCaption::kMaskImage);
    YCaptionRef picture = YCaptionRef::FromTextAndPicture("Mode 1", &mask, YCaption::kImageLeft);
    EXPECT_EQ(picture.Get()->imageSide, YCaption::kImageLeft);
    EXPECT_EQ(ItemText::Get(picture.Get()), YString("Mode 1"));

    YCaption called;
    called.SetText("stored");
    // The callback is asked whenever one is set, ahead of the stored text.
    called.textCallback = [] { return YString("called"); };
    EXPECT_EQ(ItemText::Get(&called), YString("called"));
}

}  // namespace
