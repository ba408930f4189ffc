/*
 * Checks how mark-up is measured, laid out and painted. Most tests parse a short text, lay it out
 * and paint it, then look at the calls the drawer logged or at the pixels of the bitmap. One
 * context carries the drawer, the current document and the text colour through all of these steps.
 * Layout has to run before Paint, since it gives the height of the painted rectangle and sets the
 * cell widths. Tests that index the call list or count calls after an earlier paint clear the list
 * first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/markup/stml_boxes.h"
#include "gui/markup/stml_document.h"
#include "gui/markup/stml_paragraph.h"
#include "gui/markup/stml_table.h"
#include "tests/gui/markup/markup_test_drawer.h"

using namespace veltrane;

namespace {

using markuptest::kTextColour;

constexpr uint32_t kWhite = 0xFFFFFFFF;

class StmlLayoutTest : public markuptest::DrawingTest {
protected:
    void SetUp() override {
        // The base class creates the drawer, so it must run before its pointer is copied into the
        // context.
        DrawingTest::SetUp();
        context.drawer = drawer.get();
        context.color = kTextColour;
    }

    // The caller owns the document and the context holds only a plain pointer to it, so the result
    // must be kept for as long as the context is used. Each call points the context at the newest
    // document; a test that returns to an older one must set context.document itself.
    std::unique_ptr<StmlDocument> Parse(const char* text) {
        auto document = std::make_unique<StmlDocument>();
        document->Parse(text);
        context.document = document.get();
        return document;
    }
    // Lays the document out at the bitmap's size and paints it at the top left.
    void LayOutAndPaint(StmlDocument& document, int32_t width = 200, int32_t height = 100) {
        // The height that Layout returns decides the painted rectangle. Its corners are inclusive,
        // hence the - 1: a height of 13 paints rows 0 to 12.
        const int32_t h = document.Layout(context, {width, height});
        document.Paint(context, {0, 0, width - 1, h - 1}, 0);
    }
    StmlContext context;
};

// A block that records the size it was laid out in.
class ProbeBlock : public StmlBlock {
public:
    explicit ProbeBlock(int32_t h) : wanted(h) {}
    std::unique_ptr<StmlBlock> Clone() const override { return std::make_unique<ProbeBlock>(*this); }
    int32_t Layout(const StmlContext&, YPixelSize size) override {
        given = size;
        // The block's own height is set too, not just returned, as a container needs it to place
        // the children that follow.
        return height = wanted;
    }
    // The comma expression reports a widest line of 0 and then returns the wanted height.
    int32_t HeightForWidth(const StmlContext&, int32_t, int32_t& widest) override { return widest = 0, wanted; }
    int32_t MinWidth(const StmlContext&) override { return 0; }
    int32_t MinHeight(const StmlContext&) override { return wanted; }
    void Paint(const StmlContext&, const YPixelRect& rect, uint32_t) override { painted = rect; }
    bool IsMultiLine() const override { return false; }
    int32_t wanted;
    YPixelSize given;
    YPixelRect painted;
};

// Alpha passes through both functions unchanged. The contrast of a dark colour scales its
// brightest channel to 0xFF and keeps the ratios: for 0x204060, 0x20 becomes 32 * 255 / 96 = 0x55
// and 0x40 becomes 0xAA. The light colours in the table give black.
TEST(StmlColours, ContrastAndShade) {
    struct Case {
        uint32_t colour, contrast, shaded;
    } cases[] = {
        {0xFF000000, 0xFFFFFFFF, 0xFF101010},
        {0xFF204060, 0xFF55AAFF, 0xFF254A70},
        {0x80C08040, 0x80000000, 0x80B0753A},
        {0x00FFFFFF, 0x00000000, 0x00EFEFEF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stml::ContrastColor(c.colour), c.contrast) << std::hex << c.colour;
        // The brightest channel moves by 0x10, up for dark colours and down for light ones, and
        // the others follow in proportion. 0xC08040 goes to 0xB0, and its 0x80 to 128 * 176 / 192
        // = 0x75.
        EXPECT_EQ(stml::ShadedColor(c.colour), c.shaded) << std::hex << c.colour;
    }
}

TEST_F(StmlLayoutTest, BackgroundFillInvertAndNothing) {
    StmlContainer block;
    // With neither fill, inversion nor border, the inversion state comes back as it went in and
    // nothing is drawn.
    EXPECT_EQ(block.PaintBackground(context, {0, 0, 9, 9}, 0x201, 0, 255), 0x201u);
    EXPECT_TRUE(drawer->calls.empty());

    block.fill = 0xFF000000;  // black on an inverted background: its contrast, white
    // The block's own fill settles the background, so the returned state is no longer inverted.
    EXPECT_EQ(block.PaintBackground(context, {0, 0, 9, 9}, 1, 0, 255), 0u);
    // The fill is two gradients, one for the upper and one for the lower half: rows 0 to 4 and 5
    // to 9.
    ASSERT_EQ(drawer->Count("FillRectangleGradient"), 2);
    EXPECT_EQ(drawer->calls[0].colour, kWhite);
    EXPECT_EQ(drawer->calls[0].colour2, 0xFFEFEFEF);
    EXPECT_EQ(drawer->calls[0].rect, (YPixelRect{0, 0, 9, 4}));
    EXPECT_EQ(drawer->calls[1].rect, (YPixelRect{0, 5, 9, 9}));
    EXPECT_EQ(bitmap->Pixel(0, 0), kWhite);

    StmlContainer inverting;
    inverting.invert = 1;
    // Inverting adds one to the low byte only. In the next call 0xFF wraps to 0 and the 0x100 bit
    // above it stays.
    EXPECT_EQ(inverting.PaintBackground(context, {0, 0, 9, 9}, 0x100, 0, 255), 0x101u);
    EXPECT_EQ(inverting.PaintBackground(context, {0, 0, 9, 9}, 0x1FF, 0, 255), 0x100u);
    // No fill was set here, yet the inverting block paints, using the complement of the context's
    // text colour.
    EXPECT_EQ(bitmap->Pixel(0, 0), stml::Complement(kTextColour));

    // A border in the text colour at the border alpha, and the fill inside it.
    drawer->calls.clear();
    StmlContainer bordered;
    bordered.fillAlpha = 0xFF;
    bordered.PaintBackground(context, {0, 0, 9, 9}, 0, 1, 0x80);
    ASSERT_GE(drawer->calls.size(), 1u);
    EXPECT_EQ(drawer->calls[0].operation, "Rectangle");
    // The border alpha replaces the text colour's own, giving 0x80303030.
    EXPECT_EQ(drawer->calls[0].colour, (kTextColour & 0xFFFFFF) | 0x80u << 24);
    // A border of 1 leaves rows 1 to 8 for the fill, so its upper half ends at row 4.
    EXPECT_EQ(drawer->calls[1].rect, (YPixelRect{1, 1, 8, 4}));
}

TEST_F(StmlLayoutTest, ContainerHeights) {
    StmlContainer container;
    for (int32_t h : {10, 20, 30}) container.children.push_back(std::make_unique<ProbeBlock>(h));
    // The children want 60 but only 40 is offered. The first two take 30, which leaves 10 for the
    // third.
    EXPECT_EQ(container.Layout(context, {50, 40}), 40);
    EXPECT_EQ(static_cast<ProbeBlock&>(*container.children[2]).given.height, 10);
    int32_t widest = -1;
    // Measuring, unlike Layout, has no height limit and gives the full 10 + 20 + 30.
    EXPECT_EQ(container.HeightForWidth(context, 50, widest), 60);
    EXPECT_EQ(container.MinHeight(context), 60);
    container.Paint(context, {5, 7, 54, 46}, 0);
    // The third child starts at 7 + 10 + 20 = 37 and keeps its wanted 30 rows, even though that
    // runs past the container's bottom at 46.
    EXPECT_EQ(static_cast<ProbeBlock&>(*container.children[2]).painted, (YPixelRect{5, 37, 54, 66}));
    auto clone = container.Clone();
    EXPECT_EQ(static_cast<StmlContainer&>(*clone).children.size(), 3u);
}

TEST_F(StmlLayoutTest, RunSourceReadsAcrossEmptyRunsAndStopsAtTheEnd) {
    StmlParagraph paragraph;
    for (const char* text : {"ab", "", "c"}) {
        paragraph.runs.push_back(std::make_unique<StmlRun>());
        paragraph.runs.back()->text = text;
    }
    StmlRunSource source(context, paragraph);
    std::string read;
    char16_t c = 0;
    while (!source.AtEnd()) {
        source.NextChar(c);
        // The narrowing cast is enough because the run texts are plain ASCII.
        read += static_cast<char>(c);
    }
    EXPECT_EQ(read, "abc");
    source.SetPosition(1000);  // past the last run: the end
    EXPECT_TRUE(source.AtEnd());
    // Position 2 is the first one after "ab", so the read has to carry on to the run that holds
    // "c".
    source.SetPosition(2);
    EXPECT_FALSE(source.AtEnd());
    source.NextChar(c);
    EXPECT_EQ(c, u'c');

    // An inline image is one position; the text after it follows at the next.
    auto document = Parse("a<img icon=bullet1>b");
    auto& inlineParagraph = static_cast<StmlParagraph&>(*document->children[0]);
    StmlRunSource inlineSource(context, inlineParagraph);
    inlineSource.SetPosition(1);
    EXPECT_FALSE(inlineSource.AtEnd());
    EXPECT_FALSE(inlineSource.IsCharacter());
    int32_t w = 0, h = 0;
    inlineSource.GetObjectSize(w, h);
    // This is the test style's iconSize.
    EXPECT_EQ(w, 20);
    inlineSource.SetPosition(2);
    EXPECT_FALSE(inlineSource.AtEnd());
    inlineSource.NextChar(c);
    EXPECT_EQ(c, u'b');
}

TEST_F(StmlLayoutTest, RunColours) {
    StmlParagraph paragraph;
    paragraph.runs.push_back(std::make_unique<StmlRun>());
    StmlRun& run = *paragraph.runs.back();
    run.text = "x";
    run.alpha = 128;
    context.color = 0xFF102030;
    // The run's alpha, 128 or 0x80, takes the place of the context colour's, while the colour
    // itself is kept.
    EXPECT_EQ(StmlRunSource(context, paragraph).Color(), 0x80102030u);
    run.alpha = 255;
    run.color = 0xFF00FF00;  // green at the brightness of the dark grey text colour
    run.colorIndex = 0;
    // The green channel drops from 0xFF to 0x30, the brightest channel of the text colour; the
    // others stay 0.
    EXPECT_EQ(StmlRunSource(context, paragraph).Color(), 0xFF003000u);
    run.color = 0xFF000000;  // black becomes that grey
    EXPECT_EQ(StmlRunSource(context, paragraph).Color(), 0xFF303030u);
}

TEST_F(StmlLayoutTest, ParagraphMeasures) {
    auto empty = Parse("<b></b>");
    EXPECT_EQ(empty->Layout(context, {200, 100}), LineHeight());

    auto text = Parse("<p singleline=1>one two three");
    auto& paragraph = static_cast<StmlParagraph&>(*text->children[0]);
    EXPECT_FALSE(paragraph.IsMultiLine());
    int32_t widest = 0;
    // The width is far beyond what the text needs, so widest comes back as the length of the
    // unbroken line. The comparisons below rely on that value.
    const int32_t height = paragraph.HeightForWidth(context, 10000, widest);
    EXPECT_EQ(height, LineHeight());
    EXPECT_EQ(paragraph.MinWidth(context), widest);  // single line: the whole text

    auto wrapping = Parse("one two three");
    auto& wraps = static_cast<StmlParagraph&>(*wrapping->children[0]);
    EXPECT_TRUE(wraps.IsMultiLine());
    EXPECT_LT(wraps.MinWidth(context), widest);
    // At its minimum width the text has to break, so it needs more than one line. This call also
    // overwrites widest.
    EXPECT_GT(wraps.HeightForWidth(context, wraps.MinWidth(context), widest), LineHeight());
}

TEST_F(StmlLayoutTest, TextAndHighlightPaint) {
    auto document = Parse("<cred>xx</cred><ci>y</ci>");
    LayOutAndPaint(*document);
    bool red = false;
    for (int32_t y = 0; y < LineHeight(); ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const uint32_t p = bitmap->Pixel(x, y);
            // Glyph edges are blended with the background, so any pixel with strong red and weak
            // blue is accepted instead of an exact colour.
            red |= ((p >> 16) & 0xFF) > 0x80 && (p & 0xFF) < 0x60;
        }
    EXPECT_TRUE(red);
    // The highlighted character stands on a box of the text colour.
    ASSERT_EQ(drawer->Count("FillRectangle"), 1);
    EXPECT_EQ(drawer->calls.back().colour, kTextColour);
}

TEST_F(StmlLayoutTest, CellWidths) {
    auto shared = Parse("<tr><td>a<td>b<td>c");
    auto& row = static_cast<StmlRow&>(*shared->children[0]);
    row.Layout(context, {200, 100});
    EXPECT_EQ(row.Cell(0).widthSpec.number, 33);
    EXPECT_EQ(row.Cell(1).widthSpec.number, 33);
    // 100 does not divide by three, so the last cell takes the remainder: 33 + 33 + 34. On 200
    // pixels that makes 66, 66 and 68, with no gap at the end.
    EXPECT_EQ(row.Cell(2).widthSpec.number, 34);
    EXPECT_EQ(row.Cell(0).width, 66);
    EXPECT_EQ(row.Cell(2).width, 68);

    // Fixed width 24 with padding 2: 28. Autosize around a 20-pixel icon: the inset counts twice.
    auto fixed = Parse("<tr><td width=24>a<td autosize=1><img icon=bullet1></td><td>b");
    auto& fixedRow = static_cast<StmlRow&>(*fixed->children[0]);
    // The fixed cell is 24 + 2 * 2 and the autosized one 20 + 2 * 4. The last cell has no width of
    // its own and adds nothing to the sum.
    EXPECT_EQ(fixedRow.ComputeCellWidths(context), 28 + 28);
    EXPECT_EQ(fixedRow.Cell(1).width, 28);

    auto spaced = Parse("<tr cellspaces=10><td>a<td>b");
    auto& spacedRow = static_cast<StmlRow&>(*spaced->children[0]);
    spacedRow.Layout(context, {210, 100});
    // The 10 pixels of spacing come off first, then (210 - 10) / 2 is left for each cell.
    EXPECT_EQ(spacedRow.Cell(0).width, 100);
    EXPECT_EQ(spacedRow.Cell(1).width, 100);
    spacedRow.Paint(context, {0, 0, 209, spacedRow.height - 1}, 0);
}

TEST_F(StmlLayoutTest, PercentagesAboveHundredStayInsideTheRow) {
    auto document = Parse("<tr><td width=80% fill=ff0000>a<td width=70% fill=00ff00>b<td fill=0000ff>c</tr>");
    auto& row = static_cast<StmlRow&>(*document->children[0]);
    const int32_t h = row.Layout(context, {100, 50});
    // The first two cells ask for 150% together, so the third must not end up with a negative
    // width.
    for (size_t k = 0; k < 3; ++k) EXPECT_GE(row.Cell(k).width, 0);
    // The row is painted away from the bitmap's edges, so spilling over on any side would colour
    // pixels that the loop below expects to be white.
    row.Paint(context, {50, 10, 149, 10 + h - 1}, 0);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            if (x >= 50 && x <= 149 && y >= 10 && y < 10 + h) continue;
            ASSERT_EQ(bitmap->Pixel(x, y), kWhite) << x << "," << y;
        }
    // The second cell reaches the row's edge, no further (its gradient is a shade of green).
    EXPECT_EQ(bitmap->Pixel(149, 12) & 0xFF00FF, 0u);
    // Green fades from 0xFF to its shade 0xEF, so an exact value would depend on the row sampled.
    EXPECT_GE((bitmap->Pixel(149, 12) >> 8) & 0xFF, 0xE0u);
}

TEST_F(StmlLayoutTest, RowHeightsAndBorders) {
    auto full = Parse("<tr height=100%><td>a");
    EXPECT_EQ(full->children[0]->Layout(context, {200, 90}), 90);
    auto fixed = Parse("<tr height=30><td>a");
    // The offered 20 overrides the fixed 30, but the row never gets lower than its text plus 2
    // pixels of padding above and below.
    EXPECT_EQ(fixed->children[0]->Layout(context, {200, 20}), std::max(20, LineHeight() + 4));
    int32_t widest = 0;
    EXPECT_EQ(fixed->children[0]->HeightForWidth(context, 200, widest), 30);

    auto bordered = Parse("<tr border=1 borderalpha=80><td>a");
    LayOutAndPaint(*bordered);
    EXPECT_EQ(drawer->calls[0].operation, "Rectangle");
    // The attribute is read as hexadecimal: 256 * 0x80 >> 8 is 0x80.
    EXPECT_EQ(drawer->calls[0].colour >> 24, ((0xFFu + 1) * 0x80) >> 8);
}

TEST_F(StmlLayoutTest, LinesRectanglesAndIndicators) {
    auto line = Parse("<hline>");
    EXPECT_EQ(line->Layout(context, {200, 100}), 13);
    line->Paint(context, {0, 0, 199, 12}, 0);
    ASSERT_EQ(drawer->Count("FillRectangle"), 1);
    // A one-pixel line with a margin of 6 all round makes the height 6 + 1 + 6 = 13 and ends at
    // column 199 - 6 = 193.
    EXPECT_EQ(drawer->calls[0].rect, (YPixelRect{6, 6, 193, 6}));
    // The shape colour's alpha is scaled by the line's 200: 201 * 200 >> 8 = 157.
    EXPECT_EQ(drawer->calls[0].colour >> 24, ((0xC8u + 1) * 200) >> 8);

    drawer->calls.clear();
    auto invisible = Parse("<hline alpha=0>");
    LayOutAndPaint(*invisible);
    // A fully transparent line is skipped before the drawer is called, not drawn with no effect.
    EXPECT_EQ(drawer->Count("FillRectangle"), 0);

    drawer->calls.clear();
    auto rectangles = Parse("<rectangle width=50% height=4><rectangle width=50% height=4 align=center>");
    LayOutAndPaint(*rectangles);
    ASSERT_EQ(drawer->Count("FillRectangle"), 2);
    EXPECT_EQ(drawer->calls[0].rect, (YPixelRect{0, 0, 99, 3}));
    // Half of 200 is 100 pixels, centred from 50 to 149. The second rectangle stands below the
    // first, on rows 4 to 7.
    EXPECT_EQ(drawer->calls[1].rect, (YPixelRect{50, 4, 149, 7}));

    drawer->calls.clear();
    // Pixels are read below, so what the earlier documents painted has to go first.
    bitmap->Fill(kWhite);
    auto indicator = Parse("<indicator width=101 height=10 value=0.5>");
    LayOutAndPaint(*indicator);
    EXPECT_EQ(bitmap->Pixel(25, 4) & 0xFFFF, 0u);  // the left half is red (a shaded gradient)
    EXPECT_GE((bitmap->Pixel(25, 4) >> 16) & 0xFF, 0xE0u);
    EXPECT_EQ(bitmap->Pixel(75, 4), kWhite);
    // Column 100 lies outside the frame, whose right edge is column 99.
    EXPECT_EQ(bitmap->Pixel(100, 4), kWhite);
    EXPECT_EQ(bitmap->Pixel(99, 4), 0xFF000000u);  // the frame
    EXPECT_EQ(bitmap->Pixel(0, 4), 0xFF000000u);   // the marker at the left edge

    drawer->calls.clear();
    auto flat = Parse("<indicator width=50 height=10 min=1 max=1 value=1>");
    LayOutAndPaint(*flat);
    // With min equal to max there is no range to place the value in, so only the frame is drawn.
    EXPECT_EQ(drawer->Count("FillRectangleGradient"), 0);
    EXPECT_EQ(drawer->Count("FillRectangle"), 0);
    EXPECT_EQ(drawer->Count("Rectangle"), 1);
}

TEST_F(StmlLayoutTest, ImagesFromTheTableAndTheStyle) {
    auto document = std::make_unique<StmlDocument>();
    YBitmap picture({8, 6});
    picture.Fill(0xFF0000FF);
    ASSERT_TRUE(document->images.Register(7, &picture, nullptr));
    document->Parse("<img number=7>x<img number=8>y");
    context.document = document.get();
    auto& paragraph = static_cast<StmlParagraph&>(*document->children[0]);
    EXPECT_EQ(paragraph.runs[0]->object->NaturalSize(context), (YPixelSize{8, 6}));
    // Number 8 was never registered, so it takes no room. The runs alternate between image and
    // text, which puts this image at index 2.
    EXPECT_EQ(paragraph.runs[2]->object->NaturalSize(context), (YPixelSize{0, 0}));
    LayOutAndPaint(*document);
    // Only the registered image reaches the drawer.
    EXPECT_EQ(drawer->Count("StretchBlt"), 1);
    // A double-resolution bitmap (density 2) takes half its pixel size, rounded up.
    picture.SetPixelDensity(2);
    // The new density shows without registering again, so the table refers to the caller's bitmap
    // and holds no copy. 8 x 6 becomes 4 x 3.
    EXPECT_EQ(paragraph.runs[0]->object->NaturalSize(context), (YPixelSize{4, 3}));
    YBitmap odd({45, 44});
    odd.SetPixelDensity(2);
    ASSERT_TRUE(document->images.Register(9, &odd, nullptr));
    auto halved = std::make_unique<StmlDocument>();
    ASSERT_TRUE(halved->images.Register(9, &odd, nullptr));
    halved->Parse("<img number=9>");
    // The size lookup goes through the context's document, so it must point at the one whose table
    // and runs are being read.
    context.document = halved.get();
    // 45 / 2 is 22.5 and rounds up to 23, while 44 halves evenly to 22.
    EXPECT_EQ(static_cast<StmlParagraph&>(*halved->children[0]).runs[0]->object->NaturalSize(context),
              (YPixelSize{23, 22}));
    context.document = document.get();

    // An icon in an inverted cell is drawn in the contrast colour of the context colour.
    auto inverted = Parse("<tr><td invert=1><img icon=bullet1>");
    bitmap->Fill(kWhite);
    LayOutAndPaint(*inverted);
    bool contrast = false;
    for (int32_t x = 0; x < 30; ++x) contrast |= bitmap->Pixel(x, 12) == stml::ContrastColor(kTextColour);
    EXPECT_TRUE(contrast);
}

}  // namespace
