#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "graphics/font/font_library.h"
#include "graphics/font/text_layout.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

namespace {

// One pass over the text: the left edges of all placements.
std::vector<int32_t> LayOut(const YFont& font, const YString& text) {
    StringTextSource source(text, &font);
    TextLayout layout(YPixelRect{0, 0, 199, 100000}, source, kTextJustify);
    std::vector<int32_t> lefts;
    GlyphPlacement p;
    while (layout.NextGlyph(p)) lefts.push_back(p.cell.left);
    return lefts;
}

}  // namespace

// Two threads render the glyphs of one face for the first time while laying out text; the
// glyph lock keeps the records whole, so both see the layout one thread alone sees.
TEST(TextLayoutThreads, TwoThreadsShareOneFace) {
    AcquireFontLibrary();
    {
        YString text;
        for (char16_t c = 0x20; c < 0x250; ++c) text.AppendChar(c);
        YFont font;
        YMemoryStream stream;
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(bytes.empty());
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(0, 0);
        font.SetFromMemory(stream, false, false, 13, 0);

        std::vector<int32_t> results[2];
        std::thread first([&] { results[0] = LayOut(font, text); });
        std::thread second([&] { results[1] = LayOut(font, text); });
        first.join();
        second.join();
        EXPECT_EQ(results[0], results[1]);
        EXPECT_EQ(results[0], LayOut(font, text));
        EXPECT_GT(results[0].size(), 400u);
    }
    ReleaseFontLibrary();
}
