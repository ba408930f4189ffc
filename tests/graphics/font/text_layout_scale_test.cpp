// Text laid out at the sizes the GUI scale gives the style's fonts (0.4 to 2.0 times their
// height), regular and synthesised bold, in all capitals: the pen keeps every glyph's advance,
// so words stay apart from each other by their blanks and letters sit where their advances put
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "graphics/font/text_layout.h"
#include "graphics/font/text_mask.h"
#include "io/streams/memory_stream.h"
#include "tests/graphics/font/font_test_util.h"

using namespace veltrane;
using namespace fonttest;

namespace {

class TextLayoutScaleTest : public FontTest {
protected:
    void Load(YFont& font, bool bold, double height) {
        static const std::string bytes = ReadBytes(Roboto("Roboto-Regular.ttf"));
        YMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(0, 0);
        font.SetFromMemory(stream, bold, false, height, height);
        font.allCapitals = true;
    }
};

// The columns of a mask that hold ink.
std::vector<bool> InkColumns(const YAlphaMask& mask) {
    std::vector<bool> ink(static_cast<size_t>(mask.Width()), false);
    for (int32_t y = 0; y < mask.Height(); ++y)
        for (int32_t x = 0; x < mask.Width(); ++x)
            if (mask.Row(y)[x] >= 96) ink[static_cast<size_t>(x)] = true;
    return ink;
}

TEST_F(TextLayoutScaleTest, EveryScaleKeepsAdvancesAndWordSpaces) {
    const YString text("Offline installation settings");
    for (bool bold : {false, true}) {
        for (int32_t tenths = 4; tenths <= 20; ++tenths) {
            const double scale = tenths / 10.0;
            const double height = 13 * scale;  // the style's "normal" and "bold" fonts
            SCOPED_TRACE(std::string(bold ? "bold" : "regular") + " at " + std::to_string(scale));
            YFont font;
            Load(font, bold, height);

            // Each cell starts where the exact sum of the advances before it lies.
            StringTextSource source(text, &font);
            TextLayout layout(YPixelRect{0, 0, 100000, 1000}, source, kTextSingleLine);
            int64_t exact = 0;
            std::vector<YPixelRect> cells;
            GlyphPlacement placement;
            for (int32_t i = 0; layout.NextGlyph(placement); ++i) {
                EXPECT_LE(std::abs(placement.cell.left * 64 - exact), 32) << "character " << i;
                exact += font.Face()->GetGlyph(font.GlyphCode(text[i]))->linearAdvance;
                cells.push_back(placement.cell);
            }
            ASSERT_EQ(static_cast<int32_t>(cells.size()), text.Length());
            const int32_t covered = static_cast<int32_t>((exact + 63) / 64);
            EXPECT_EQ(layout.WidestLine(), covered);
            EXPECT_EQ(font.GetTextWidth(text), covered);

            // Drawn, the text shows its three words: every blank leaves a column free of ink,
            // and from 0.8 up (where letters are more than a few pixels wide) the blanks are the
            // widest gaps of the line, wider than any gap between two letters of a word.
            const YPixelSize size = font.MeasureText(text);
            YAlphaMask mask;
            mask.SetSize(size);
            mask.Fill(0);
            DrawTextToMask(mask, YPixelRect{0, 0, size.width - 1, size.height - 1}, text, font, kTextSingleLine, 255);
            const std::vector<bool> ink = InkColumns(mask);
            const auto freeRun = [&](int32_t from, int32_t to) {  // the longest run of free columns in [from, to]
                int32_t longest = 0, run = 0;
                for (int32_t x = std::max(from, 0); x <= std::min(to, size.width - 1); ++x) {
                    run = ink[static_cast<size_t>(x)] ? 0 : run + 1;
                    longest = std::max(longest, run);
                }
                return longest;
            };
            int32_t narrowestBlank = size.width, widestLetterGap = 0;
            for (int32_t i = 1; i + 1 < text.Length(); ++i) {
                if (text[i] == u' ') {
                    // From the middle of the letter before to the middle of the letter after.
                    const int32_t from = (cells[i - 1].left + cells[i - 1].right) / 2;
                    const int32_t to = (cells[i + 1].left + cells[i + 1].right) / 2;
                    const int32_t blank = freeRun(from, to);
                    EXPECT_GE(blank, 1) << "the blank after character " << i - 1 << " is covered";
                    narrowestBlank = std::min(narrowestBlank, blank);
                } else if (text[i + 1] != u' ') {
                    const int32_t from = (cells[i].left + cells[i].right) / 2;
                    const int32_t to = (cells[i + 1].left + cells[i + 1].right) / 2;
                    widestLetterGap = std::max(widestLetterGap, freeRun(from, to));
                }
            }
            if (tenths >= 8) {
                EXPECT_GT(narrowestBlank, widestLetterGap) << "a blank reads as a gap between letters";
            }
        }
    }
}

}  // namespace
