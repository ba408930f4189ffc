#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "graphics/font/text_layout.h"
#include "graphics/font/text_mask.h"
#include "io/streams/memory_stream.h"
#include "tests/graphics/font/font_test_util.h"

using namespace veltrane;

using namespace fonttest;

namespace {

struct Placed {
    int32_t x, y, right;
    const YAlphaMask* mask;
};

class TextLayoutTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        YMemoryStream stream;
        const std::string bytes = ReadBytes(DejaVu("DejaVuSans.ttf"));
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(0, 0);
        font_.SetFromMemory(stream, false, false, -12, 0);
        lh_ = font_.Face()->LineHeight();
    }
    void TearDown() override {
        font_.Clear();
        FontTest::TearDown();
    }
    int32_t W(const char16_t* text) const { return font_.GetTextWidth(YString::FromUtf16(text)); }
    /// Where the pen stands after the text on one line: the exact sum of the advances (1/64
    /// pixel) at its nearest pixel.
    int32_t P(const char16_t* text) const {
        int64_t sum = 0;
        for (const char16_t* c = text; *c != 0; ++c) sum += font_.Advance64(*c);
        return PixelsRounded(sum);
    }
    std::vector<Placed> Lay(const YString& text, int32_t width, uint8_t flags) {
        StringTextSource source(text, &font_);
        TextLayout layout(YPixelRect{0, 0, width - 1, 1000}, source, flags);
        lines_ = layout.LineCount();
        total_ = layout.TotalHeight();
        widest_ = layout.WidestLine();
        std::vector<Placed> placed;
        GlyphPlacement p;
        while (layout.NextGlyph(p)) placed.push_back({p.cell.left, p.cell.top, p.cell.right, p.mask});
        return placed;
    }
    std::vector<Placed> Lay(const char16_t* text, int32_t width, uint8_t flags) {
        return Lay(YString::FromUtf16(text), width, flags);
    }
    const YAlphaMask* Mask(char16_t code) { return font_.Face()->GetGlyph(code)->mask.get(); }

    YFont font_;
    int32_t lh_ = 0;
    int32_t lines_ = 0, total_ = 0, widest_ = 0;
};

// Items of a test: characters in one font, or inline objects of a size.
class MixedSource final : public TextSource {
public:
    struct Item {
        char16_t code;
        int32_t width, height;  // an object when width > 0
    };
    MixedSource(std::vector<Item> items, const YFont* font) : items_(std::move(items)), font_(font) {}
    bool AtEnd() override { return position_ >= static_cast<int32_t>(items_.size()); }
    bool IsCharacter() override { return items_[static_cast<size_t>(position_)].width == 0; }
    const YFont* NextChar(char16_t& code) override {
        code = items_[static_cast<size_t>(position_++)].code;
        return font_;
    }
    void GetObjectSize(int32_t& width, int32_t& height) override {
        width = items_[static_cast<size_t>(position_)].width;
        height = items_[static_cast<size_t>(position_)].height;
    }
    void SetPosition(int32_t index) override { position_ = index; }

private:
    std::vector<Item> items_;
    const YFont* font_;
    int32_t position_ = 0;
};

}  // namespace

TEST_F(TextLayoutTest, LinesAndBreaks) {
    const int32_t a = W(u"a"), b = W(u"b");
    const struct {
        const char16_t* text;
        int32_t width;
        int32_t lines, total, widest;
        std::vector<std::pair<int32_t, int32_t>> cells;  // left, top of each placement
    } cases[] = {
        {u"", 500, 0, 0, 0, {}},
        {u"a\nb", 500, 2, 2 * lh_, std::max(a, b), {{0, 0}, {0, lh_}}},
        {u"a\n", 500, 1, lh_, a, {{0, 0}}},
        {u"a\n\nb", 500, 3, 3 * lh_, std::max(a, b), {{0, 0}, {0, 2 * lh_}}},
        // Broken at the blank: it is consumed, not drawn, and not part of the line's width.
        {u"ab cd", W(u"ab c"), 2, 2 * lh_, std::max(W(u"ab"), W(u"cd")), {{0, 0}, {P(u"a"), 0}, {0, lh_}, {P(u"c"), lh_}}},
        // A word longer than the box is cut after what fits.
        {u"abcd", W(u"ab"), 2, 2 * lh_, std::max(W(u"ab"), W(u"cd")), {{0, 0}, {P(u"a"), 0}, {0, lh_}, {P(u"c"), lh_}}},
        // A box narrower than a character still takes one character per line.
        {u"ab", 1, 2, 2 * lh_, std::max(a, b), {{0, 0}, {0, lh_}}},
    };
    for (const auto& t : cases) {
        const auto placed = Lay(t.text, t.width, 0);
        EXPECT_EQ(lines_, t.lines) << U8(YString::FromUtf16(t.text));
        EXPECT_EQ(total_, t.total) << U8(YString::FromUtf16(t.text));
        EXPECT_EQ(widest_, t.widest) << U8(YString::FromUtf16(t.text));
        ASSERT_EQ(placed.size(), t.cells.size()) << U8(YString::FromUtf16(t.text));
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].x, t.cells[i].first) << i;
            EXPECT_EQ(placed[i].y, t.cells[i].second) << i;
        }
    }
}

TEST_F(TextLayoutTest, AlignmentAndJustification) {
    const int32_t line = W(u"abcd");
    const struct {
        uint8_t flags;
        int32_t firstLeft;
    } aligned[] = {{kTextRight | kTextSingleLine, 10 - line},
                   {kTextCentre | kTextSingleLine, (10 - line + 1) >> 1},
                   {kTextSingleLine, 0}};
    for (const auto& t : aligned) EXPECT_EQ(Lay(u"abcd", 10, t.flags).front().x, t.firstLeft) << int(t.flags);

    // Justified: every character is followed by the extra, the remainder goes to the blank; the
    // last line keeps left alignment.
    const int32_t width = W(u"ab cd") + 13;
    const int32_t room = width - W(u"ab cd");
    const int32_t extra = room / 5, remainder = room - extra * 5;
    const auto placed = Lay(u"ab cd ef", width, kTextJustify);
    ASSERT_EQ(placed.size(), 7u);
    const std::vector<int32_t> lefts{0,
                                     P(u"a") + extra,
                                     P(u"ab") + 2 * extra,
                                     P(u"ab ") + 3 * extra + remainder,
                                     P(u"ab c") + 4 * extra + remainder,
                                     0,
                                     P(u"e")};
    for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i].x, lefts[i]) << i;

    // Vertical placement never moves the block above the box top.
    StringTextSource source(YString::FromUtf16(u"a\nb\nc"), &font_);
    TextLayout bottom(YPixelRect{0, 0, 99, lh_ - 1}, source, kTextBottom);
    GlyphPlacement p;
    ASSERT_TRUE(bottom.NextGlyph(p));
    EXPECT_EQ(p.cell.top, 0);
    EXPECT_FALSE(bottom.NextGlyph(p));  // the next line would start below the box
}

TEST_F(TextLayoutTest, SingleLineCapitalsAndLatin1) {
    const auto single = Lay(u"ab\ncd", 3, kTextSingleLine);
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(single[1].mask, Mask(u'b'));
    EXPECT_EQ(Lay(u"ab ", 500, kTextSingleLine).size(), 2u);  // a trailing blank is not drawn

    font_.allCapitals = 1;
    EXPECT_EQ(W(u"abc"), W(u"ABC"));
    const auto capitals = Lay(u"abc", 500, 0);
    ASSERT_EQ(capitals.size(), 3u);
    EXPECT_EQ(capitals[0].mask, Mask(u'A'));
    EXPECT_EQ(capitals[2].mask, Mask(u'C'));
    font_.allCapitals = 0;

    const YString latin1("\xE9t\xC5");  // 8-bit text: each byte is its character
    EXPECT_EQ(font_.GetTextWidth(latin1), W(u"\u00E9t\u00C5"));
    const auto placed = Lay(latin1, 500, 0);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].mask, Mask(0xE9));
    EXPECT_EQ(placed[2].mask, Mask(0xC5));
}

TEST_F(TextLayoutTest, InlineObjects) {
    // An object wider than the box on an empty line is taken and counts as the box width.
    MixedSource source({{u'a', 0, 0}, {0, 500, 40}, {u'b', 0, 0}}, &font_);
    TextLayout layout(YPixelRect{0, 0, 99, 1000}, source, 0);
    EXPECT_EQ(layout.LineCount(), 3);
    EXPECT_EQ(layout.WidestLine(), 100);
    GlyphPlacement p;
    std::vector<int32_t> tops;
    while (layout.NextGlyph(p)) tops.push_back(p.isObject ? -p.cell.top - 1 : p.cell.top);
    // The object's line advances by the face of the character that did not fit, not by the object.
    EXPECT_EQ(tops, (std::vector<int32_t>{0, -lh_ - 1, 2 * lh_}));
}

TEST_F(TextLayoutTest, MeasuringShortcuts) {
    int32_t used = -1;
    // Two words that do not both fit: the first with its blank, the width of the word alone.
    EXPECT_EQ(font_.FitText(YString::FromUtf16(u"ab cd"), W(u"ab c"), &used), 3);
    EXPECT_EQ(used, W(u"ab"));
    EXPECT_EQ(font_.FitText(YString::FromUtf16(u"abcd"), W(u"ab"), &used), 2);
    EXPECT_EQ(used, W(u"ab"));
    EXPECT_EQ(font_.FitText(YString::FromUtf16(u"ab"), 1000, &used), 2);
    EXPECT_EQ(font_.GetFittingCharCount(YString::FromUtf16(u"ab\ncd"), 1000, &used), 2);
    EXPECT_EQ(used, font_.CharWidth(u'a') + font_.CharWidth(u'b'));
    EXPECT_EQ(font_.GetFittingCharCount(YString::FromUtf16(u"a b"), font_.CharWidth(u'a'), &used), 1);

    const YPixelSize size = font_.MeasureText(YString::FromUtf16(u"ab\nabc"));
    EXPECT_EQ(size.width, W(u"abc"));
    EXPECT_EQ(size.height, 2 * lh_);

    // The narrowest width at which the text is no taller than two lines.
    StringTextSource source(YString::FromUtf16(u"aa bb cc dd"), &font_);
    const int32_t width = TextLayout::GetWidthForHeight(source, 2 * lh_, 0);
    EXPECT_LE(TextLayout::MeasureWrapped(source, width, nullptr, 0), 2 * lh_);
    EXPECT_GT(TextLayout::MeasureWrapped(source, width - 1, nullptr, 0), 2 * lh_);
    EXPECT_EQ(TextLayout::GetMinimumWidth(source, 0), std::max({W(u"aa"), W(u"bb"), W(u"cc"), W(u"dd")}));
    EXPECT_EQ(TextLayout::GetWidthForHeight(source, 0, kTextSingleLine), W(u"aa bb cc dd"));

    YFont noFace;
    EXPECT_EQ(noFace.GetTextWidth(YString::FromUtf16(u"abc")), 0);
    EXPECT_EQ(noFace.FitText(YString::FromUtf16(u"abc"), 100, &used), 0);
}

TEST_F(TextLayoutTest, VerticalText) {
    const YString text = YString::FromUtf16(u"Ab");
    const YPixelSize size = font_.MeasureText(text);
    YAlphaMask horizontal;
    horizontal.SetSize(size);
    horizontal.Fill(0);
    DrawTextToMask(horizontal, YPixelRect{0, 0, size.width - 1, size.height - 1}, text, font_, 0x19, 255);
    for (bool counterClockwise : {true, false}) {
        YAlphaMask turned;
        RenderVerticalText(font_, text, turned, counterClockwise);
        ASSERT_EQ(turned.Width(), size.height);
        ASSERT_EQ(turned.Height(), size.width);
        int32_t inked = 0;
        for (int32_t y = 0; y < size.height; ++y) {
            for (int32_t x = 0; x < size.width; ++x) {
                const uint8_t expected = horizontal.Row(y)[x];
                inked += expected != 0;
                const uint8_t got = counterClockwise ? turned.Row(size.width - 1 - x)[y]
                                                     : turned.Row(x)[size.height - 1 - y];
                ASSERT_EQ(got, expected) << x << "," << y;
            }
        }
        EXPECT_GT(inked, 20);
    }
}

TEST_F(TextLayoutTest, AddMask) {
    YAlphaMask source;
    source.SetSize({2, 2});
    source.Fill(0);
    const uint8_t values[] = {0, 100, 255, 50};
    std::copy(values, values + 4, source.Bytes());
    const struct {
        bool inverted;
        uint8_t intensity;
        std::vector<uint8_t> expected;  // the 3 x 2 destination, all 10 before
    } cases[] = {
        {false, 127, {10, 10, 60, 10, 137, 35}},
        {true, 127, {10, 137, 87, 10, 10, 112}},
        {false, 255, {10, 10, 110, 10, 255, 60}},
    };
    for (const auto& c : cases) {
        YAlphaMask destination;
        destination.SetSize({3, 2});
        destination.Fill(10);
        // The rectangle reaches past the right edge: it is clipped like a blit.
        destination.AddMask(YPixelRect{1, 0, 5, 1}, source, YPixelPoint{0, 0}, c.intensity, c.inverted);
        EXPECT_EQ(std::vector<uint8_t>(destination.Bytes(), destination.Bytes() + 6), c.expected);
    }

    // The coloured form: the colour with the mask's coverage as alpha, kept for that colour.
    const YBitmap& red = source.GetColoredBitmap(0x80FF0000);
    EXPECT_EQ(red.Pixel(0, 1), 0x80FF0000u);  // (0x80 + 1) x 255 >> 8
    EXPECT_EQ(red.Pixel(1, 0), 0x32FF0000u);  // (0x80 + 1) x 100 >> 8
    EXPECT_EQ(&source.GetColoredBitmap(0x80FF0000), &red);
}
