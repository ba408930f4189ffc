/*
 * Checks the GIF reader by a round trip: the tests vary one small picture, encode it with
 * EncodeGif and decode the bytes through YBitmap::LoadGif. Accepted images are compared by index
 * or palette entry, refused ones by the text of the exception that MessageOf catches. The last
 * test also changes the pixel limit, which belongs to no bitmap and so has to be put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include "graphics/bitmap/bitmap.h"
#include "graphics/colour/colour.h"
#include "io/streams/memory_stream.h"
#include "tests/graphics/image/image_fixtures.h"

using namespace veltrane;

using namespace veltrane::test;

namespace {

YBitmap DecodeGif(std::string bytes) { return DecodeWith(&YBitmap::LoadGif, std::move(bytes)); }

/// 3 x 9 indices, so that every interlace pass has rows.
GifSpec Picture() {
    GifSpec spec;
    spec.width = 3;
    spec.height = 9;
    // Row y starts at 3y mod 4, so neighbouring rows differ: row 0 is 0, 1, 2 and row 1 is 3, 0,
    // 1. A row decoded into its neighbour's place fails the comparison.
    for (int i = 0; i < 27; ++i) spec.indices.push_back(static_cast<uint8_t>(i % 4));
    spec.globalMap = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    return spec;
}

void ExpectIndices(const YBitmap& bitmap, const GifSpec& spec) {
    ASSERT_TRUE(bitmap.IsPalette());
    ASSERT_EQ(bitmap.Size(), (YPixelSize{spec.width, spec.height}));
    for (int i = 0; i < spec.width * spec.height; ++i)
        EXPECT_EQ(bitmap.Indices()[i], spec.indices[static_cast<size_t>(i)]) << i;
}

TEST(GifImage, ColourMapsAndLayouts) {
    const GifSpec global = Picture();
    const YBitmap a = DecodeGif(EncodeGif(global));
    ExpectIndices(a, global);
    EXPECT_EQ(a.Palette()[1], 0xFFFF0000u);
    EXPECT_EQ(a.Palette()[3], 0xFF0000FFu);
    EXPECT_EQ(a.Palette()[4], 0xFFFFFFFFu);  // beyond the map

    GifSpec local = Picture();
    local.localMap = {0x111111, 0x222222, 0x333333, 0x444444};
    const YBitmap b = DecodeGif(EncodeGif(local));
    EXPECT_EQ(b.Palette()[2], 0xFF333333u);

    GifSpec none = Picture();
    none.globalMap.clear();
    const YBitmap c = DecodeGif(EncodeGif(none));
    uint32_t cube[256];
    FillColorCubePalette(cube);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(c.Palette()[i], cube[i]);

    GifSpec interlaced = Picture();
    interlaced.interlace = true;
    ExpectIndices(DecodeGif(EncodeGif(interlaced)), interlaced);

    GifSpec commented = Picture();
    commented.commentFirst = true;
    ExpectIndices(DecodeGif(EncodeGif(commented)), commented);
}

TEST(GifImage, TransparentIndexHasNoAlpha) {
    GifSpec spec = Picture();
    // The entry is expected to keep its colour and lose its alpha: 0x00FF00 becomes 0x0000FF00,
    // not 0xFF00FF00.
    spec.transparent = 2;
    const YBitmap bitmap = DecodeGif(EncodeGif(spec));
    EXPECT_EQ(bitmap.Palette()[2], 0x0000FF00u);
    EXPECT_EQ(bitmap.Palette()[1], 0xFFFF0000u);
}

TEST(GifImage, RefusedInputs) {
    GifSpec empty = Picture();
    empty.noImage = true;
    EXPECT_EQ(MessageOf([&] { DecodeGif(EncodeGif(empty)); }), "No images found in the GIF file.");
    EXPECT_EQ(MessageOf([] { DecodeGif("PNG is not GIF"); }), "Error initiating GIF input.");
    const std::string whole = EncodeGif(Picture());
    // Eight bytes reach past the trailer and the block terminator into the compressed indices.
    EXPECT_EQ(MessageOf([&] { DecodeGif(whole.substr(0, whole.size() - 8)); }), "Error loading GIF image data.");

    // The picture has 3 x 9 = 27 pixels, one more than this limit.
    SetImagePixelLimit(26);
    EXPECT_EQ(MessageOf([&] { DecodeGif(whole); }), "The GIF image is too large.");
    SetImagePixelLimit(0);
}

}  // namespace
