/*
 * Checks TGA loading from files put together byte by byte. TgaFile adds a header to a body made
 * with Bytes, DecodeTga loads the result, and the tests compare pixels, palette entries or error
 * messages. They cover row order, pixel depths, run-length packets, colour maps and damaged input.
 * The last test changes the process-wide pixel limit and resets it.
 */
#include <gtest/gtest.h>

#include "graphics/bitmap/bitmap.h"
#include "io/streams/memory_stream.h"
#include "tests/graphics/image/image_fixtures.h"

using namespace veltrane;

using namespace veltrane::test;

namespace {

// With expand, a colour-mapped image becomes full pixels; without it, the indices and the palette
// are kept.
YBitmap DecodeTga(std::string bytes, bool expand = true) {
    YMemoryStream stream;
    AttachBytes(stream, bytes);
    YBitmap bitmap;
    bitmap.LoadTga(stream, expand);
    return bitmap;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

TEST(TgaImage, RowOrderFollowsTheDescriptor) {
    // File rows: (1,2,3) (4,5,6) / (7,8,9) (10,11,12), as B, G, R.
    const std::string body = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // The numbers are colour map type, image type, map entries, bits per entry, width, height,
    // depth and descriptor. Descriptor 0 stores the bottom row first, so the first file pixel
    // lands at (0, 1); 0x20 below stores the top row first.
    const YBitmap bottomUp = DecodeTga(TgaFile(0, 2, 0, 0, 2, 2, 24, 0, body));
    EXPECT_EQ(bottomUp.Pixel(0, 1), 0xFF030201u);
    EXPECT_EQ(bottomUp.Pixel(1, 0), 0xFF0C0B0Au);
    const YBitmap topDown = DecodeTga(TgaFile(0, 2, 0, 0, 2, 2, 24, 0x20, body));
    EXPECT_EQ(topDown.Pixel(0, 0), 0xFF030201u);
    EXPECT_EQ(topDown.Pixel(1, 1), 0xFF0C0B0Au);
}

TEST(TgaImage, PixelFormats) {
    struct Case {
        const char* name;
        int depth;
        int descriptor;
        std::string pixel;
        uint32_t expected;
    };
    // The low four bits of the descriptor count the attribute bits. At 16 bits each colour has 5
    // bits and is shifted up by 3, so 31 gives 0xF8, not 0xFF. A set attribute bit gives alpha
    // 0x80 and a clear one alpha 0; with no attribute bits declared the pixel is opaque.
    const Case cases[] = {
        {"grey", 8, 0x20, Bytes({77}), 0xFF4D4D4Du},
        {"16 with an attribute bit", 16, 0x21, Bytes({0xFF, 0xFF}), 0x80F8F8F8u},
        {"16 without attribute bits", 16, 0x20, Bytes({0xFF, 0xFF}), 0xFFF8F8F8u},
        {"16 attribute clear", 16, 0x21, Bytes({0x1F, 0x00}), 0x000000F8u},
        {"24", 24, 0x20, Bytes({1, 2, 3}), 0xFF030201u},
        {"32", 32, 0x28, Bytes({1, 2, 3, 4}), 0x04030201u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Type 3 is grey and type 2 true colour; the run-length forms below are 8 higher.
        const YBitmap raw = DecodeTga(TgaFile(0, c.depth == 8 ? 3 : 2, 0, 0, 1, 1, c.depth, c.descriptor, c.pixel));
        EXPECT_EQ(raw.Pixel(0, 0), c.expected);
        // The same pixel as a run of four.
        const YBitmap run = DecodeTga(
            TgaFile(0, c.depth == 8 ? 11 : 10, 0, 0, 2, 2, c.depth, c.descriptor, "\x83" + c.pixel));
        // In the packet byte 0x83 the top bit marks a run and the low seven bits hold the count
        // less one, so 3 + 1 = 4 pixels.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(run.Pixel(i % 2, i / 2), c.expected);
    }
}

TEST(TgaImage, RunLengthPacketsStopAtTheLastPixel) {
    // A run of 6 and a raw packet of 3 for a 2 x 2 image: the surplus is dropped, and a raw packet
    // may end with the file.
    const YBitmap run = DecodeTga(TgaFile(0, 10, 0, 0, 2, 2, 24, 0x20, "\x85" + Bytes({9, 8, 7})));
    EXPECT_EQ(run.Pixel(1, 1), 0xFF070809u);
    // Packet byte 0x02 announces 3 raw pixels, 9 bytes, but the file has only the 6 that the image
    // needs.
    const YBitmap raw = DecodeTga(TgaFile(0, 10, 0, 0, 2, 1, 24, 0x20, "\x02" + Bytes({1, 1, 1, 2, 2, 2})));
    EXPECT_EQ(raw.Pixel(1, 0), 0xFF020202u);
    // Mixed packets fill in order.
    const YBitmap mixed = DecodeTga(TgaFile(0, 10, 0, 0, 3, 1, 24, 0x20, "\x81" + Bytes({5, 5, 5, 0, 6, 6, 6})));
    EXPECT_EQ(mixed.Pixel(1, 0), 0xFF050505u);
    EXPECT_EQ(mixed.Pixel(2, 0), 0xFF060606u);
}

TEST(TgaImage, ColourMappedImages) {
    // Three map entries of 24 bits, then indices 2, 0 / 1, 2.
    const std::string map = Bytes({10, 20, 30, 40, 50, 60, 70, 80, 90});
    const std::string raw = TgaFile(1, 1, 3, 24, 2, 2, 8, 0x20, map + Bytes({2, 0, 1, 2}));
    // A raw packet gives indices 2 and 0, then a run gives 1 twice, so the last pixel differs from
    // the uncompressed file. The final 0 is left over.
    const std::string rle = TgaFile(1, 9, 3, 24, 2, 2, 8, 0x20, map + Bytes({0x01, 2, 0, 0x81, 1}) + Bytes({0}));
    const YBitmap expanded = DecodeTga(raw, true);
    ASSERT_FALSE(expanded.IsPalette());
    // Index 2 selects the map bytes 70, 80, 90, stored as B, G, R: 0x46, 0x50, 0x5A.
    EXPECT_EQ(expanded.Pixel(0, 0), 0xFF5A5046u);
    EXPECT_EQ(expanded.Pixel(1, 0), 0xFF1E140Au);
    const YBitmap indexed = DecodeTga(raw, false);
    ASSERT_TRUE(indexed.IsPalette());
    EXPECT_EQ(indexed.Indices()[2], 1);
    EXPECT_EQ(indexed.Palette()[1], 0xFF3C3228u);
    // Entries past the three in the file are opaque white.
    EXPECT_EQ(indexed.Palette()[3], 0xFFFFFFFFu);
    for (bool expand : {true, false}) {
        const YBitmap runs = DecodeTga(rle, expand);
        EXPECT_EQ(ColourAt(runs, 0, 0), 0xFF5A5046u);
        EXPECT_EQ(ColourAt(runs, 1, 1), 0xFF3C3228u);
    }
    const std::string map32 = TgaFile(1, 1, 1, 32, 1, 1, 8, 0x20, Bytes({1, 2, 3, 4, 0}));
    EXPECT_EQ(DecodeTga(map32).Pixel(0, 0), 0x04030201u);
}

TEST(TgaImage, DamagedFiles) {
    const auto message = [](std::string bytes, bool expand = true) {
        return MessageOf([&] { DecodeTga(bytes, expand); });
    };
    // A TGA header takes 18 bytes, so this is one short.
    EXPECT_EQ(message(std::string(17, '\0')), "Invalid file contents. No TGA header present.");
    EXPECT_EQ(message(TgaFile(1, 1, 300, 24, 1, 1, 8, 0, "")), "Invalid file contents. Invalid TGA header.");
    EXPECT_EQ(message(TgaFile(1, 1, 2, 16, 1, 1, 8, 0, "")), "Invalid file contents. Invalid TGA header.");
    // One byte is missing from 16. The message depends on the kind: 32-bit pixels and unexpanded
    // indices report a corrupt file, while 24-bit pixels and run-length data below report the
    // failed read.
    EXPECT_EQ(message(TgaFile(0, 2, 0, 0, 2, 2, 32, 0, std::string(15, '\1'))), "TGA image file is corrupt.");
    EXPECT_EQ(message(TgaFile(1, 1, 1, 24, 2, 2, 8, 0, Bytes({1, 2, 3, 0, 0})), false), "TGA image file is corrupt.");
    EXPECT_EQ(message(TgaFile(0, 2, 0, 0, 2, 2, 24, 0, std::string(11, '\1'))),
              "Could not read the required data from stream.");
    EXPECT_EQ(message(TgaFile(0, 10, 0, 0, 2, 2, 24, 0, "\x83")), "Could not read the required data from stream.");
    // A zero width is no error and gives an empty bitmap.
    EXPECT_TRUE(DecodeTga(TgaFile(0, 2, 0, 0, 0, 5, 24, 0, "")).IsEmpty());
    // Other depths read no pixels.
    EXPECT_EQ(DecodeTga(TgaFile(0, 2, 0, 0, 1, 1, 15, 0, "")).Pixel(0, 0), 0xFFFFFFFFu);

    // The body below is complete, so only the 4 pixels against a limit of 3 can cause the refusal.
    SetImagePixelLimit(3);
    EXPECT_EQ(message(TgaFile(0, 2, 0, 0, 2, 2, 24, 0, std::string(12, '\1'))), "The TGA image is too large.");
    SetImagePixelLimit(0);
}

}  // namespace
