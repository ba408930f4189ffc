/*
 * Feeds short StmlDocument markup texts through Parse and checks the tree of blocks that comes
 * out: paragraphs holding styled runs, rows holding cells, and boxes. ParseDocument builds the
 * document, BlockAs narrows a child to its concrete type, and Runs flattens a paragraph into
 * strings, so that a whole paragraph compares in one expectation. Blocks belong to their document,
 * so the pointers the tests take are valid only while it lives. The last tests turn to the image
 * table, which lives in the document and goes along with its clones, and to copies that must
 * survive the deletion of their source.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/markup/stml_boxes.h"
#include "gui/markup/stml_document.h"
#include "gui/markup/stml_paragraph.h"
#include "gui/markup/stml_table.h"
#include "gui/values/keyword_lists.h"
#include "gui/values/standard_name_lists.h"

using namespace veltrane;

namespace {

// Narrows each character to one char, so expected texts have to stay within single-byte characters
// to compare correctly.
std::string RunText(const YString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text.CharAt(i));
    return out;
}

// Gives null when the block is of another type, which the row tests use to tell a row from a
// paragraph. The pointer is borrowed; the document keeps ownership.
template <class T>
T* BlockAs(const std::unique_ptr<StmlBlock>& block) {
    return dynamic_cast<T*>(block.get());
}

// The runs of a paragraph as "text/font/colourIndex" entries, skipping a trailing empty run.
std::vector<std::string> Runs(const StmlParagraph& paragraph) {
    std::vector<std::string> out;
    for (const auto& run : paragraph.runs) {
        // Comparing addresses picks out the last run itself, so an empty run in any other position
        // is still listed and makes a comparison fail.
        if (run->text.Length() == 0 && &run == &paragraph.runs.back()) continue;
        out.push_back(RunText(run->text) + "/" + std::to_string(run->fontIndex) + "/" + std::to_string(run->colorIndex));
    }
    return out;
}

// A parse error leaves this function as an exception and takes the document with it; a test that
// inspects a half-built document has to call Parse on its own object.
std::unique_ptr<StmlDocument> ParseDocument(const std::string& text) {
    auto document = std::make_unique<StmlDocument>();
    document->Parse(YString(text.c_str()));
    return document;
}

TEST(StmlParser, RunsFollowTheStyleStacks) {
    // An expected entry reads text, font index, colour index, with -1 where no font or colour tag
    // is in force. In the second case b gives font 1 and i inside it gives 2; the closing b
    // removes one level, whatever its name, so y is back at 1.
    struct Case {
        const char* text;
        std::vector<std::string> runs;
    } cases[] = {
        {"<b>x</b>y", {"x/1/-1", "y/-1/-1"}},
        {"<b><i>x</b>y", {"x/2/-1", "y/1/-1"}},  // the close pops the top (italic)
        {"  lead <b> x</b>", {"lead /-1/-1", " x/1/-1"}},
        {"<cred>r</cred><cblue>b", {"r/-1/2", "b/-1/4"}},
        {"a<c color=ff0000>r</c>a", {"a/-1/-1", "r/-1/0", "a/-1/-1"}},
        {"</b></b>x", {"x/-1/-1"}},  // surplus closings pop nothing
        {"a<spacer/>x<spacer>", {"a  x /-1/-1"}},
        {"<spacer/>x", {"x/-1/-1"}},  // blanks at the start of a paragraph are dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto document = ParseDocument(c.text);
        // A fatal check, because the next line indexes the first child.
        ASSERT_EQ(document->children.size(), 1u);
        EXPECT_EQ(Runs(*BlockAs<StmlParagraph>(document->children[0])), c.runs);
    }
}

TEST(StmlParser, ParagraphsAndHeaders) {
    // The counts include empty paragraphs. A header at the start makes three with the text after
    // it, and a single letter in front of it raises that to five.
    struct Case {
        const char* text;
        size_t paragraphs;
    } cases[] = {
        {"a<p>b", 2},
        {"<p>a</p>\n<p>b</p>", 3},  // the line break between them is an empty paragraph
        {"<header1>H</header1>text", 3},
        {"x<header1>H</header1>text", 5},
        {"<spacer>", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDocument(c.text)->children.size(), c.paragraphs);
    }
    auto header = ParseDocument("<header1>H</header1>text");
    // The header's text sits in the very first child, so no empty paragraph is put before a header
    // that opens the document.
    EXPECT_EQ(BlockAs<StmlParagraph>(header->children[0])->runs[0]->fontIndex, 4);

    auto centred = ParseDocument("<center>a</center>b<left>c");
    ASSERT_EQ(centred->children.size(), 3u);
    // The closing center tag starts a new paragraph but leaves the alignment flag at 1; it takes
    // the left tag, which opens a third paragraph, to bring it back to 0.
    EXPECT_EQ(BlockAs<StmlParagraph>(centred->children[1])->flags, 1);  // still centred
    EXPECT_EQ(BlockAs<StmlParagraph>(centred->children[2])->flags, 0);

    // The constructor argument makes single line the starting flag for paragraphs, and
    // singleline=0 switches it off for the paragraph that carries it.
    StmlDocument single(true);
    single.Parse("a<p singleline=0>b");
    EXPECT_EQ(BlockAs<StmlParagraph>(single.children[0])->flags, kTextSingleLine);
    EXPECT_EQ(BlockAs<StmlParagraph>(single.children[1])->flags, 0);
}

TEST(StmlParser, ValueForms) {
    auto document = ParseDocument(
        "<p fillalpha=50 fill=000000>a<p fillalpha=-1 invert=2>b<p fillalpha=ff>c"
        "<alpha value=128>d</alpha><alpha>e");
    ASSERT_GE(document->children.size(), 3u);
    auto* first = BlockAs<StmlParagraph>(document->children[0]);
    // Fill alpha is read as hexadecimal: 50 is 5 x 16 = 80, and ff is 255. The value -1 ends up as
    // 255 too.
    EXPECT_EQ(first->fillAlpha, 80);
    // Six digits name only red, green and blue, so the alpha byte is filled in as FF.
    EXPECT_EQ(first->fill, 0xFF000000u);
    EXPECT_EQ(BlockAs<StmlParagraph>(document->children[1])->fillAlpha, 255);
    EXPECT_EQ(BlockAs<StmlParagraph>(document->children[1])->invert, 1);
    auto* third = BlockAs<StmlParagraph>(document->children[2]);
    EXPECT_EQ(third->fillAlpha, 255);
    EXPECT_EQ(third->runs[1]->alpha, 128);
    // An alpha tag without a value gives 255, the same as full opacity, rather than 0 or the 128
    // used before it.
    EXPECT_EQ(third->runs[2]->alpha, 255);

    auto row = ParseDocument("<tr borderalpha=8zz padding=-3x cellspaces=10><td width=24 valign=center autosize=1>x");
    auto* r = BlockAs<StmlRow>(row->children[0]);
    // Reading stops at the first character that does not fit: 8zz gives 8 and -3x gives -3. The
    // cell spacing of 10 is decimal, unlike the hexadecimal fill alpha.
    EXPECT_EQ(r->borderAlpha, 8);
    EXPECT_EQ(r->padding, -3);
    EXPECT_EQ(r->cellSpaces, 10);
    auto& cell = r->Cell(0);
    EXPECT_EQ(cell.widthSpec.kind, StmlDimension::kPixels);
    EXPECT_EQ(cell.widthSpec.number, 24);
    EXPECT_EQ(cell.valign, 1);
    EXPECT_EQ(cell.autosize, 1);

    auto valign = ParseDocument("<tr><td valign=fill>x<td valign=Bottom>y");
    // An alignment of fill gives the same 1 as center, and Bottom with a capital gives 2, so the
    // case of the word does not matter.
    EXPECT_EQ(BlockAs<StmlRow>(valign->children[0])->Cell(0).valign, 1);
    EXPECT_EQ(BlockAs<StmlRow>(valign->children[0])->Cell(1).valign, 2);
}

TEST(StmlParser, Dimensions) {
    // Kind 0 is pixels, 1 percent and 2 a named metric. A text that does not start with a digit is
    // taken as a name, so -5 is no negative width but an unknown metric with index 0. In 12px% the
    // percent sign decides the kind although letters stand before it.
    struct Case {
        const char* text;
        int32_t kind, number, named;
    } cases[] = {
        {"", 0, 0, 0},       {"24", 0, 24, 0}, {"100%", 1, 100, 0},
        {"12px%", 1, 12, 0}, {"-5", 2, 0, 0},  {"nosuchmetric", 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const StmlDimension d = StmlParseDimension(c.text);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.number, c.number);
        EXPECT_EQ(d.named, c.named);
    }
    const StmlDimension named = StmlParseDimension("MaxStdIconSizeX");
    EXPECT_EQ(named.kind, 2);
    // Compared with a lookup in the name list instead of a fixed index, so the check holds
    // wherever the name stands in that list.
    EXPECT_EQ(named.named, StdMetricNames().Find("MaxStdIconSizeX"));
}

TEST(StmlParser, StandardTagSetsAndSelfUse) {
    // The definitions are simply put in front of the text. They add no blocks of their own, so the
    // document still has one paragraph.
    auto document = ParseDocument(std::string(StandardTagSets) + "<name>X</name>y<module>m</module>");
    ASSERT_EQ(document->children.size(), 1u);
    EXPECT_EQ(Runs(*BlockAs<StmlParagraph>(document->children[0])),
              (std::vector<std::string>{"X/4/2", "y/-1/-1", "m/1/2"}));
    EXPECT_EQ(document->TagSets().size(), 10u);

    auto shortcut = ParseDocument(std::string(StandardTagSets) + "a<shortcut>k</shortcut>");
    // The shortcut set starts a new paragraph, which separates its text from the letter before it.
    EXPECT_EQ(shortcut->children.size(), 2u);

    // A set that uses itself stops at the depth bound; sets that use each other twice over stop at
    // the replay budget instead of running for hours.
    const auto start = std::chrono::steady_clock::now();
    // Opening a pushes bold and then meets a again. The closing a must undo every level that was
    // replayed, or y would stay bold and the font stack would hold more than its base entry.
    auto self = ParseDocument("<tagset name=a><b><a></tagset><a>x</a>y");
    EXPECT_EQ(Runs(*BlockAs<StmlParagraph>(self->children[0])), (std::vector<std::string>{"x/1/-1", "y/-1/-1"}));
    EXPECT_EQ(self->FontStack().size(), 1u);
    std::string fan = "<tagset name=t0><b></tagset>";
    // Each set opens the previous one twice, so the work doubles per level: t1 means 2 bold tags,
    // t2 means 4, and t29 would mean 2 to the power of 29, over 536 million.
    for (int k = 1; k < 30; ++k) {
        fan += "<tagset name=t" + std::to_string(k) + "><t" + std::to_string(k - 1) + "><t" + std::to_string(k - 1) +
               "></tagset>";
    }
    auto wide = ParseDocument(fan + "<t29>x");
    // The clock started before the self-using set, so the limit covers both parses.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(wide->children.size(), 1u);
}

TEST(StmlParser, RowsCellsAndListItems) {
    // Text between the row tag and its first cell has no cell to go to and is lost, while text
    // after the closing row tag starts a paragraph beside the row.
    auto document = ParseDocument("<tr>dropped<td>a<td>b</tr>after");
    ASSERT_EQ(document->children.size(), 2u);
    auto* row = BlockAs<StmlRow>(document->children[0]);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->children.size(), 2u);
    EXPECT_EQ(Runs(*BlockAs<StmlParagraph>(row->Cell(0).children[0])), std::vector<std::string>{"a/-1/-1"});
    EXPECT_NE(BlockAs<StmlParagraph>(document->children[1]), nullptr);

    auto list = ParseDocument("<li>{0}</li>");
    auto* item = BlockAs<StmlRow>(list->children[0]);
    // A list item is built as a row of two cells, the bullet icon in the first and the text in the
    // second. The braces in the text come through literally.
    ASSERT_EQ(item->children.size(), 2u);
    EXPECT_EQ(item->Cell(0).autosize, 1);
    EXPECT_EQ(item->Cell(0).valign, 1);
    auto* bullet = BlockAs<StmlImage>(item->Cell(0).children[0]);
    EXPECT_EQ(bullet->kind, StmlImage::kStdIcon);
    EXPECT_EQ(bullet->id, StdIconNames().Find("bullet2"));
    EXPECT_EQ(Runs(*BlockAs<StmlParagraph>(item->Cell(1).children[0])), std::vector<std::string>{"{0}/-1/-1"});

    // A list item inside a cell nests there; closing it returns to the cell.
    auto nested = ParseDocument("<tr><td><li>i</li>back</tr>");
    auto& cell = BlockAs<StmlRow>(nested->children[0])->Cell(0);
    ASSERT_EQ(cell.children.size(), 2u);
    EXPECT_NE(BlockAs<StmlRow>(cell.children[0]), nullptr);
    EXPECT_NE(BlockAs<StmlParagraph>(cell.children[1]), nullptr);
}

TEST(StmlParser, RowsWithoutContainerAreIgnored) {
    // In the last case the inner tr opens nothing, so the first closing tr ends the outer row; c
    // and d then share one paragraph, because the second closing tr finds no row to end.
    struct Case {
        const char* text;
        size_t children;
    } cases[] = {
        {"</tr></li></td>x", 1},
        {"<tr><tr><td>x</tr>y", 2},        // the inner tr has no container
        {"<tr><td>a</td><li>b</li>c", 2},  // after </td>: li ignored, </li> closes the row
        {"<tr><td>a</td><tr>b</tr>c</tr>d", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto document = ParseDocument(c.text);
        EXPECT_EQ(document->children.size(), c.children);
    }
    // Rows nest only a bounded number of levels deep.
    std::string deep;
    for (int k = 0; k < 40; ++k) deep += "<tr><td>";
    auto document = ParseDocument(deep + "x");
    int32_t depth = 0;
    const StmlContainer* at = document.get();
    // Follows the first cell of each row downwards and stops at the first level whose first child
    // is not a row. Of the 40 levels asked for, 8 are built.
    while (!at->children.empty()) {
        auto* row = dynamic_cast<const StmlRow*>(at->children[0].get());
        if (!row) break;
        ++depth;
        at = &row->Cell(0);
    }
    EXPECT_EQ(depth, 8);
}

TEST(StmlParser, BoxesReadTheirAttributes) {
    auto document = ParseDocument(
        "a<img id=ab>b<img icon=nosuch><img bitmap=yes><img number=7><img>"
        "<hline color=red alpha=300 size=2 width=50% align=right>"
        "<rectangle color=00ff0080 width=10 height=MaxStdIconSizeX>"
        "<indicator value=0,5 min=-1 max=3 middle=1 valign=top>");
    // The five images are inline objects and stay in the first paragraph; the line, the rectangle
    // and the indicator are blocks of their own, which makes four children.
    ASSERT_EQ(document->children.size(), 4u);
    auto* paragraph = BlockAs<StmlParagraph>(document->children[0]);
    std::vector<const StmlImage*> images;
    for (const auto& run : paragraph->runs) {
        if (run->object) {
            // An inline object occupies a run of its own whose text is a single blank.
            EXPECT_EQ(RunText(run->text), " ");
            images.push_back(dynamic_cast<const StmlImage*>(run->object.get()));
        }
    }
    ASSERT_EQ(images.size(), 5u);
    EXPECT_EQ(images[0]->kind, StmlImage::kTableImage);
    // The characters of an id are packed with the first one in the lowest byte: 0x61 for a and
    // 0x62 for b give 0x6261.
    EXPECT_EQ(images[0]->id, 'a' | 'b' << 8);
    EXPECT_EQ(images[1]->kind, StmlImage::kStdIcon);
    // An unknown icon name keeps the kind and falls back to id 0.
    EXPECT_EQ(images[1]->id, 0);
    EXPECT_EQ(images[2]->kind, StmlImage::kStdBitmap);
    EXPECT_EQ(images[3]->id, 7);
    EXPECT_EQ(images[4]->kind, StmlImage::kNone);

    auto* line = BlockAs<StmlLine>(document->children[1]);
    EXPECT_EQ(line->colorIndex, 2);
    // The alpha is cut to its low byte and not limited to 255, so 300 becomes 300 - 256 = 44.
    EXPECT_EQ(line->alpha, 300 & 0xFF);
    EXPECT_EQ(line->size, 2);
    EXPECT_EQ(line->width.kind, StmlDimension::kPercent);
    EXPECT_EQ(line->align, 2);
    auto* rectangle = BlockAs<StmlRectangle>(document->children[2]);
    // Eight digits are written red, green, blue, alpha, while the stored value has alpha on top:
    // 00ff0080 turns into 0x8000FF00.
    EXPECT_EQ(rectangle->color, 0x8000FF00u);
    EXPECT_EQ(rectangle->height.kind, StmlDimension::kMetric);
    auto* indicator = BlockAs<StmlIndicator>(document->children[3]);
    // A comma is accepted as the decimal separator, so 0,5 reads as one half.
    EXPECT_DOUBLE_EQ(indicator->value, 0.5);
    EXPECT_DOUBLE_EQ(indicator->min, -1);
    EXPECT_EQ(indicator->valign, 0);
}

TEST(StmlParser, MalformedTextKeepsWhatWasBuilt) {
    StmlDocument document;
    EXPECT_THROW(document.Parse("<b>kept</b><p x>"), YException);
    ASSERT_EQ(document.children.size(), 1u);
    EXPECT_EQ(Runs(*BlockAs<StmlParagraph>(document.children[0]))[0], "kept/1/-1");
}

TEST(StmlImageTable, RegisterAndFind) {
    // The start slot is the xor of the id's four bytes, cut to 0 to 63: 1 ^ 2 ^ 3 ^ 4 = 4. For -1
    // the four equal bytes cancel out to 0.
    EXPECT_EQ(StmlImageTable::StartSlot(0x01020304), (1 ^ 2 ^ 3 ^ 4) & 63);
    EXPECT_EQ(StmlImageTable::StartSlot(-1), 0);
    StmlDocument document;
    // The table hands back the very pointers it was given, so the bitmaps must live as long as
    // entries refer to them.
    YBitmap a, b;
    EXPECT_TRUE(document.images.Register(7, &a, nullptr));
    EXPECT_TRUE(document.images.Register(7 << 8, &b, nullptr));  // the same start slot: probes on
    EXPECT_EQ(document.images.Find(7 << 8)->bitmap, &b);
    ASSERT_NE(document.images.Find(7), nullptr);
    EXPECT_EQ(document.images.Find(7)->bitmap, &a);
    EXPECT_EQ(document.images.Find(8), nullptr);
    // With the two ids above, these 62 fill all 64 slots. The search for 999 then meets no free
    // slot and must still end after one round.
    for (int32_t id = 100; id < 162; ++id) EXPECT_TRUE(document.images.Register(id, &a, nullptr));
    EXPECT_FALSE(document.images.Register(999, &a, nullptr));  // a 65th is refused
    EXPECT_EQ(document.images.Find(999), nullptr);

    // A clone keeps the table, so copies still show their images.
    document.Parse("x");
    auto clone = document.CloneDocument();
    ASSERT_NE(clone->images.Find(7), nullptr);
    EXPECT_EQ(clone->children.size(), 1u);
}

// A large document with tag sets, rows and nested containers, its container copy and both
// kinds of clone are torn down independently (the sanitizer build checks for leaks and use after
// free): a copy shares nothing with its source.
TEST(StmlDocument, CopiesAndClonesOutliveTheirSource) {
    std::string text = StandardTagSets;
    for (int32_t i = 0; i < 2000; ++i)
        text += "<p>line <b>" + std::to_string(i) + "</b> <name>n</name></p><tr><td>a<td><li>b</li></tr>";
    auto document = ParseDocument(text);
    // Set after parsing, to values that differ from one another, so a copy that misses or swaps
    // one of these fields shows up below.
    document->invert = 1;
    document->fillAlpha = 7;
    document->fill = 0x00123456;
    const size_t children = document->children.size();
    ASSERT_GT(children, 2000u);
    ASSERT_FALSE(document->TagSets().empty());

    // Copies only the container part of the document, which is why the clone made from it is a
    // plain container as well.
    const StmlContainer copy(*document);
    std::unique_ptr<StmlBlock> clone = document->Clone();
    std::unique_ptr<StmlBlock> containerClone = copy.Clone();
    const auto* asContainer = dynamic_cast<const StmlContainer*>(containerClone.get());
    ASSERT_NE(asContainer, nullptr);
    EXPECT_EQ(dynamic_cast<const StmlDocument*>(containerClone.get()), nullptr);  // a plain container
    // The source goes before the first check, so any block still shared with it would be read
    // after its deletion.
    document.reset();

    for (const StmlContainer* c : {&copy, asContainer, dynamic_cast<const StmlContainer*>(clone.get())}) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->children.size(), children);
        EXPECT_EQ(c->invert, 1);
        EXPECT_EQ(c->fillAlpha, 7);
        EXPECT_EQ(c->fill, 0x00123456u);
    }
    int32_t rows = 0;
    // Counts top-level rows only, one per round of the text; the rows made by the list items lie
    // inside cells.
    for (const auto& child : copy.children) rows += dynamic_cast<const StmlRow*>(child.get()) != nullptr;
    EXPECT_EQ(rows, 2000);
}

}  // namespace
