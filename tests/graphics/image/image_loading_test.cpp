/*
 * Tests image loading at three levels: the YIMG reader with its two delta decoders, YBitmap::Load
 * on files with various extensions and contents, and ImageReference, which loads from a file, a
 * memory block or another reference. Input bytes come from the fixture encoders and are decoded
 * from memory or written to a temporary directory first. Failure cases compare the whole message,
 * because each level is expected to report in its own words.
 */
#include <cstdio>  // before jpeglib.h

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include "graphics/bitmap/bitmap.h"
#include "graphics/image/image_reference.h"
#include "io/streams/memory_stream.h"
#include "tests/graphics/image/image_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

using namespace veltrane::test;

namespace {

// Lowest byte first, so 0x80102030 becomes 30 20 10 80, that is blue, green, red, alpha.
std::string PixelBytes(std::initializer_list<uint32_t> pixels) {
    std::string out;
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i) out += static_cast<char>(p >> (8 * i));
    return out;
}

YBitmap DecodeYimg(std::string bytes) { return DecodeWith(&YBitmap::LoadYimg, std::move(bytes)); }

// A single flat value survives the lossy coding almost unchanged, so tests can compare it with a
// small tolerance.
std::string GreyJpeg(int width, int height, uint8_t value) {
    return EncodeJpeg(width, height, 1, JCS_GRAYSCALE, std::vector<uint8_t>(static_cast<size_t>(width * height), value),
                      false);
}

TEST(Yimg, Kinds) {
    const YBitmap plain = DecodeYimg(YimgFile(2, 1, 0, 0, 0, 0, Deflate(PixelBytes({0x80102030u, 0x01020304u}))));
    ASSERT_EQ(plain.Size(), (YPixelSize{2, 1}));
    EXPECT_EQ(plain.Pixel(0, 0), 0x80102030u);
    EXPECT_EQ(plain.Pixel(1, 0), 0x01020304u);
    // A width of 0 is a valid file that gives an empty bitmap, not an error.
    EXPECT_TRUE(DecodeYimg(YimgFile(0, 7, 0, 0, 0, 0, Deflate(""))).IsEmpty());

    // For kind 1 the whole body is the JPEG, and its size field may stay 0. JPEG has no alpha, so
    // the pixels must come out opaque.
    const YBitmap photo = DecodeYimg(YimgFile(8, 8, 0, 1, 0, 0, GreyJpeg(8, 8, 100)));
    ASSERT_EQ(photo.Size(), (YPixelSize{8, 8}));
    EXPECT_EQ(photo.Pixel(3, 3) >> 24, 255u);

    // Kind 2: a JPEG part, then the alpha bytes coded against the first row.
    const std::string jpeg = GreyJpeg(2, 2, 100);
    const std::string alpha = Deflate(std::string("\xC8\x64\x80\x8A", 4));  // 200, 100, 128, 138
    // The header's row count of 1 makes the first row literal: 200, 100. Bytes below it are
    // differences from the pixel above with 128 added, so 128 gives 200 + 0 = 200 and 138 gives
    // 100 + 10 = 110.
    const YBitmap masked = DecodeYimg(
        YimgFile(2, 2, 1, 2, static_cast<int>(jpeg.size()), static_cast<int>(alpha.size()), jpeg + alpha));
    ASSERT_EQ(masked.Size(), (YPixelSize{2, 2}));
    const uint32_t alphas[4] = {200, 100, 200, 110};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(masked.Pixel(i % 2, i / 2) >> 24, alphas[i]);
    EXPECT_NEAR(static_cast<int>(masked.Pixel(1, 1) & 255), 100, 2);
}

TEST(Yimg, DamagedFiles) {
    const std::string jpeg = GreyJpeg(2, 2, 100);
    const std::string alpha = Deflate(std::string(4, '\x10'));
    // The cases lie close to the limits: a width of 262145 is corrupt, while 262144 x 262144
    // passes that check and fails on its pixel count. The header is cut to 35 of 36 bytes, and the
    // pixel data holds 15 of the 16 bytes that 2 x 2 needs. Oversized headers come with empty
    // bodies, so they must be refused before any pixel data is read.
    const std::pair<std::string, const char*> cases[] = {
        {YimgFile(262145, 1, 0, 0, 0, 0, ""), "YIMG file is corrupt."},
        {YimgFile(1, -1, 0, 0, 0, 0, ""), "YIMG file is corrupt."},
        {"YIMX" + YimgFile(1, 1, 0, 0, 0, 0, "").substr(4), "YIMG file is corrupt."},
        {YimgFile(1, 1, 0, 3, 0, 0, ""), "Unknown YIMG file type. Please update the software."},
        {YimgFile(1, 1, 0, 0, 0, 0, "").substr(0, 35), "Could not read the required data from stream."},
        {YimgFile(2, 2, 0, 0, 0, 0, Deflate(std::string(15, '\0'))), "Could not read the required data from stream."},
        // The JPEG part decodes to 2 x 2 where the header says 4 x 1: the predictor would leave it.
        {YimgFile(4, 1, 2, 2, static_cast<int>(jpeg.size()), static_cast<int>(alpha.size()), jpeg + alpha),
         "YIMG file is corrupt."},
        {YimgFile(2, 2, 0, 2, -1, 5, jpeg), "YIMG file is corrupt."},
        {YimgFile(262144, 262144, 0, 0, 0, 0, ""), "The YIMG image is too large."},
    };
    for (const auto& entry : cases) EXPECT_EQ(MessageOf([&] { DecodeYimg(entry.first); }), entry.second);
}

TEST(Yimg, RowDeltaAndAlphaPredictor) {
    YBitmap bitmap({1, 3});
    bitmap.Pixels()[0] = 0x281E140Au;  // bytes 10, 20, 30, 40
    bitmap.Pixels()[1] = 0x80808080u;
    bitmap.Pixels()[2] = 0x81818181u;
    // With a block of one row, each byte adds to the one above it, less 128. 0x80 repeats row 0,
    // and 0x81 then adds 1 to every byte: 0x28 becomes 0x29. Row 2 builds on the decoded row 1, so
    // the order has to be top down.
    bitmap.DecodeRowDelta(1);
    EXPECT_EQ(bitmap.Pixels()[1], 0x281E140Au);
    EXPECT_EQ(bitmap.Pixels()[2], 0x291F150Bu);
    bitmap.DecodeRowDelta(3);  // nothing below the first block
    // A negative row count is expected to leave the pixels alone too.
    bitmap.DecodeRowDelta(-1);
    EXPECT_EQ(bitmap.Pixels()[2], 0x291F150Bu);

    YBitmap masked({2, 2});
    std::string alphas("\xC8\x64\x80\x8A", 4);
    YMemoryStream stream;
    AttachBytes(stream, alphas);
    // The same alpha bytes as in the kind 2 file, here without compression. Row 1 becomes 200
    // (0xC8) and 110 (0x6E), and the colour bits must stay as they were.
    masked.ReadAlphaWithDelta(stream, 1);
    EXPECT_EQ(masked.Pixel(0, 1), 0xC8FFFFFFu);
    EXPECT_EQ(masked.Pixel(1, 1), 0x6EFFFFFFu);
}

// Gives each test a temporary directory of its own, since gtest constructs a new fixture object
// per test. Write returns the full path, so its result can go straight into Load.
class LoadByExtension : public testing::Test {
protected:
    YString Write(const std::string& name, const std::string& bytes) {
        WriteFile(dir.Path() / name, bytes);
        return YString::FromLatin1(dir.File(name));
    }
    TempDir dir;
};

TEST_F(LoadByExtension, ReadersAreChosenByExtensionInAnyCase) {
    PngSpec spec;
    spec.colourType = PNG_COLOR_TYPE_RGB;
    spec.samples = {1, 2, 3};
    const YString png = Write("PICTURE.PNG", EncodePng(spec));
    // One bitmap takes all the loads in turn, so every reader after the first must also replace
    // the size and format left by the one before.
    YBitmap bitmap;
    bitmap.Load(png);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF010203u);

    GifSpec gif;
    gif.indices = {0};
    // The second entry is filler: a giflib colour map needs at least two.
    gif.globalMap = {0x445566, 0};
    bitmap.Load(Write("a.Gif", EncodeGif(gif)));
    EXPECT_EQ(ColourAt(bitmap, 0, 0), 0xFF445566u);
    bitmap.Load(Write("a.jpeg", GreyJpeg(8, 8, 40)));
    EXPECT_EQ(bitmap.Size(), (YPixelSize{8, 8}));
    bitmap.Load(Write("b.yimg", YimgFile(1, 1, 0, 0, 0, 0, Deflate(PixelBytes({0x11223344u})))));
    EXPECT_EQ(bitmap.Pixel(0, 0), 0x11223344u);

    // A TGA under any name, also one that claims to be a PNG.
    const std::string tga = TgaFile(0, 2, 0, 0, 1, 1, 24, 0, std::string("\x01\x02\x03", 3));
    bitmap.Load(Write("old.tga", tga));
    // TGA stores blue, green, red, so the bytes 01 02 03 read as 0xFF030201.
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF030201u);
    bitmap.Load(Write("renamed.png", tga));
    EXPECT_EQ(bitmap.Pixel(0, 0), 0xFF030201u);
}

TEST_F(LoadByExtension, AnythingElseIsRefused) {
    std::string damaged = EncodePng(PngSpec{1, 1, 0, 8, false, {9}, {}, {}, {}});
    // Eight signature bytes, the chunk's length and type, and the width come first, so byte 20 is
    // the top byte of the height.
    damaged[20] ^= 0x55;  // the header's CRC no longer matches
    // Four ways to fail: a known extension with damaged contents, an extension with no reader, a
    // header of zeros, and a TGA with 10 of the 48 bytes that 4 x 4 at 24 bits needs. The message
    // is the same for each and names just the path.
    const std::pair<std::string, std::string> cases[] = {
        {"damaged.png", damaged},
        {"picture.bmp", "BM" + std::string(60, '\0')},
        {"zeros.tga", std::string(64, '\0')},
        {"short.tga", TgaFile(0, 2, 0, 0, 4, 4, 24, 0, std::string(10, '\1'))},
    };
    for (const auto& [name, bytes] : cases) {
        const YString path = Write(name, bytes);
        YBitmap bitmap;
        EXPECT_EQ(MessageOf([&] { bitmap.Load(path); }), "Could not load image \"" + dir.File(name) + "\".");
    }
    // A missing file gives the same message as an unreadable one.
    EXPECT_EQ(MessageOf([&] { YBitmap().Load(YString::FromLatin1(dir.File("missing.png"))); }),
              "Could not load image \"" + dir.File("missing.png") + "\".");
}

TEST(ImageReference, LoadsOnceFromEachSource) {
    TempDir dir;
    const std::string file = dir.File("style.yimg");
    WriteFile(file, YimgFile(1, 1, 0, 0, 0, 0, Deflate(PixelBytes({0xFF0000FFu}))));
    ImageReference fromFile;
    fromFile.path = YString::FromLatin1(file);
    EXPECT_EQ(fromFile.GetBitmap().Pixel(0, 0), 0xFF0000FFu);
    // The file no longer holds an image, so the next call can succeed only from the bitmap kept by
    // the first.
    WriteFile(file, "gone");
    EXPECT_EQ(fromFile.GetBitmap().Pixel(0, 0), 0xFF0000FFu);

    const std::string stored = YimgFile(1, 1, 0, 0, 0, 0, Deflate(PixelBytes({0x00123456u})));
    ImageReference fromData;
    // The reference gets a bare pointer, so stored has to outlive the load.
    fromData.data = reinterpret_cast<const uint8_t*>(stored.data());
    fromData.dataSize = static_cast<int64_t>(stored.size());
    fromData.bleed = true;
    EXPECT_EQ(fromData.GetBitmap().Size(), (YPixelSize{1, 1}));

    ImageReference copy;
    copy.source = &fromFile;
    EXPECT_EQ(copy.GetBitmap().Pixel(0, 0), 0xFF0000FFu);
    // A copy has a bitmap of its own and does not hand out the one in its source.
    EXPECT_NE(&copy.GetBitmap(), &fromFile.GetBitmap());
}

TEST(ImageReference, FailuresNameTheSourceAndAreNotRetried) {
    TempDir dir;
    ImageReference fromFile;
    fromFile.path = YString::FromLatin1(dir.File("missing.yimg"));
    EXPECT_EQ(MessageOf([&] { fromFile.GetBitmap(); }), "Error loading image " + dir.File("missing.yimg") + ".");
    // The failed attempt counts as the load: a second call returns quietly and the bitmap stays
    // empty.
    EXPECT_EQ(MessageOf([&] { fromFile.GetBitmap(); }), "(no exception)");
    EXPECT_TRUE(fromFile.bitmap.IsEmpty());

    // The magic alone, so reading the rest of the header fails.
    const std::string broken = "YIMG";
    ImageReference fromData;
    fromData.data = reinterpret_cast<const uint8_t*>(broken.data());
    fromData.dataSize = 4;
    EXPECT_EQ(MessageOf([&] { fromData.GetBitmap(); }), "Error loading image from a data storage.");

    ImageReference failingSource;
    // A new reference to the same missing path is needed, because fromFile has already reported
    // its failure and would not throw again. The copy's message replaces the one from its source.
    failingSource.path = fromFile.path;
    ImageReference copy;
    copy.source = &failingSource;
    EXPECT_EQ(MessageOf([&] { copy.GetBitmap(); }), "Error loading image from a copy.");
}

}  // namespace
