// Every image reader judges the size a header claims against the bytes that follow before it
// allocates: a few bytes claiming a huge picture fail as data cut short does, with nothing
// allocated (the bitmap stays empty), while real pictures that compress well still load.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>  // before jpeglib.h
#include <jpeglib.h>

#include <string>
#include <thread>

#include "graphics/bitmap/bitmap.h"
#include "graphics/bitmap/image_memory.h"
#include "io/streams/memory_stream.h"
#include "tests/graphics/image/image_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

using namespace veltrane::test;

namespace {

constexpr int kClaimed = 8192;  // a side no few-byte file can hold

// Low byte first: 8192 (0x2000) becomes 00 20. The braces build a string of exactly two
// characters, so a zero byte does not end it.
std::string HeaderLe16(int v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string HeaderLe32(uint32_t v) {
    return HeaderLe16(static_cast<int>(v & 0xFFFF)) + HeaderLe16(static_cast<int>(v >> 16));
}
// Overwrites four bytes that must already exist, high byte first: 8192 becomes 00 00 20 00.
void PutBe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
void PutBe16(std::string& s, size_t at, int v) {
    s[at] = static_cast<char>(v >> 8);
    s[at + 1] = static_cast<char>(v);
}
void PutLe16(std::string& s, size_t at, int v) {
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}

/// A small real PNG whose IHDR then claims side x side (its CRC made right again).
std::string PngClaiming(int colourType, int side) {
    PngSpec spec;
    spec.width = spec.height = 4;
    spec.colourType = colourType;
    spec.samples.assign(4 * 4 * (colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1), 7);
    std::string png = EncodePng(spec);
    // In a PNG the signature takes 8 bytes and the IHDR length and type 8 more, so width is at 16
    // and height at 20.
    PutBe32(png, 16, static_cast<uint32_t>(side));
    PutBe32(png, 20, static_cast<uint32_t>(side));
    // Must follow both size changes. The CRC covers the 4 type bytes and 13 data bytes from offset
    // 12 and is stored right after them, at 29. With a stale CRC the file could be refused for
    // that instead of for its size.
    PutBe32(png, 29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
    return png;
}

std::string JpegClaiming(int side) {
    std::vector<uint8_t> samples(16 * 16 * 3, 100);
    std::string jpeg = EncodeJpeg(16, 16, 3, JCS_RGB, samples, false);
    // FF C0 starts the baseline frame header. Two marker bytes, two of length and one of precision
    // come before the height at +5 and the width at +7. The coded data still covers only 16 x 16.
    const size_t sof = jpeg.find("\xFF\xC0");
    PutBe16(jpeg, sof + 5, side);
    PutBe16(jpeg, sof + 7, side);
    return jpeg;
}

std::string GifClaiming(int side) {
    GifSpec spec;
    spec.width = spec.height = 2;
    spec.globalMap = {0x000000, 0xFFFFFF};
    spec.indices = {0, 1, 1, 0};
    std::string gif = EncodeGif(spec);
    // The search starts past the 13 bytes of header and screen descriptor. The colour map holds
    // only 00 and FF bytes, so it cannot be mistaken for the 2C that opens the image descriptor.
    const size_t descriptor = gif.find('\x2C', 13);
    // The size is stated twice, for the screen at 6 and 8 and for the image in its descriptor;
    // both get the claim so that they agree.
    PutLe16(gif, 6, side);
    PutLe16(gif, 8, side);
    PutLe16(gif, descriptor + 5, side);
    PutLe16(gif, descriptor + 7, side);
    return gif;
}

/// An uncompressed grey TIFF of side x side whose one strip holds 16 bytes.
std::string TiffClaiming(int side) {
    const uint32_t s = static_cast<uint32_t>(side);
    // Tag, type (3 is 16-bit, 4 is 32-bit) and value, in the ascending tag order TIFF asks for.
    // The strip offset is 8 header bytes, 2 for the count, 9 entries of 12 and 4 for the
    // next-directory link: 122. The strip claims s * s = 67,108,864 bytes, which fits 32 bits.
    const struct {
        int tag, type;
        uint32_t value;
    } entries[] = {{256, 4, s}, {257, 4, s}, {258, 3, 8},    {259, 3, 1}, {262, 3, 1}, {273, 4, 8 + 2 + 9 * 12 + 4},
                   {277, 3, 1}, {278, 4, s}, {279, 4, s * s}};
    // The explicit length 4 keeps the zero byte that ends the TIFF signature. A 16-bit value
    // written by HeaderLe32 lands in the first two bytes of its field, as little-endian TIFF
    // wants.
    std::string tiff = std::string("II*\0", 4) + HeaderLe32(8) + HeaderLe16(9);
    for (const auto& e : entries) tiff += HeaderLe16(e.tag) + HeaderLe16(e.type) + HeaderLe32(1) + HeaderLe32(e.value);
    return tiff + HeaderLe32(0) + std::string(16, '\x55');
}

TEST(ClaimedSize, FewBytesClaimingAHugePictureAllocateNothing) {
    struct Case {
        const char* name;
        std::string bytes;
        // Null for the TGA cases: LoadTga takes a second argument, so it does not fit this pointer
        // type and is called separately.
        void (YBitmap::*reader)(YStream&);
        const char* message;
    };
    const Case cases[] = {
        {"PNG RGBA", PngClaiming(PNG_COLOR_TYPE_RGB_ALPHA, kClaimed), &YBitmap::LoadPng, "Error loading a PNG file."},
        {"PNG grey", PngClaiming(PNG_COLOR_TYPE_GRAY, kClaimed), &YBitmap::LoadPng, "Error loading a PNG file."},
        {"YIMG", YimgFile(kClaimed, kClaimed, 0, 0, 0, 0, Deflate("a few pixels")), &YBitmap::LoadYimg,
         "Could not read the required data from stream."},
        {"JPEG", JpegClaiming(kClaimed), &YBitmap::LoadJpeg, "Error loading JPEG file - Premature end of JPEG file"},
        {"GIF", GifClaiming(kClaimed), &YBitmap::LoadGif, "Error loading GIF image data."},
        {"TGA", TgaFile(0, 2, 0, 0, kClaimed, kClaimed, 24, 0x20, "abc"), nullptr,
         "Could not read the required data from stream."},
        {"TGA 32-bit", TgaFile(0, 2, 0, 0, kClaimed, kClaimed, 32, 0x20, "abcd"), nullptr, "TGA image file is corrupt."},
        {"TGA runs",
         TgaFile(0, 10, 0, 0, kClaimed, kClaimed, 24, 0x20,
                 "\xFF"
                 "abc"),
         nullptr, "Could not read the required data from stream."},
        {"TGA palette", TgaFile(1, 1, 2, 24, kClaimed, kClaimed, 8, 0x20, "abcdef\x01"), nullptr,
         "TGA image file is corrupt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the stream, so the bytes outlive the stream they are attached to.
        std::string bytes = c.bytes;
        YMemoryStream stream;
        AttachBytes(stream, bytes);
        YBitmap bitmap;
        if (c.reader) EXPECT_EQ(MessageOf([&] { (bitmap.*c.reader)(stream); }), c.message);
        else EXPECT_EQ(MessageOf([&] { bitmap.LoadTga(stream, false); }), c.message);
        EXPECT_TRUE(bitmap.IsEmpty());
        EXPECT_EQ(bitmap.Width(), 0);
    }

    TempDir folder;
    const std::string path = folder.File("claim.tif");
    FILE* file = std::fopen(path.c_str(), "wb");
    const std::string tiff = TiffClaiming(kClaimed);
    std::fwrite(tiff.data(), 1, tiff.size(), file);
    // Closing flushes the buffered bytes to disk; LoadTiff opens the file by path and would
    // otherwise find it short.
    std::fclose(file);
    YBitmap bitmap;
    // Only the fact that it throws is checked here, not the wording as in the cases above.
    EXPECT_NE(MessageOf([&] { bitmap.LoadTiff(YString(path.c_str())); }), "(no exception)");
    EXPECT_EQ(bitmap.Width(), 0);
}

TEST(ClaimedSize, PicturesThatCompressWellStillLoad) {
    PngSpec png;
    png.width = png.height = 2048;
    png.colourType = PNG_COLOR_TYPE_GRAY;
    // Deflate shrinks data by about 1000 to 1 at best, so these 4,194,304 zero bytes become a few
    // kilobytes. A size check stricter than that ratio would refuse this valid picture.
    png.samples.assign(2048 * 2048, 0);
    const YBitmap flat = DecodeWith(&YBitmap::LoadPng, EncodePng(png));
    EXPECT_EQ(flat.Size(), (YPixelSize{2048, 2048}));

    const std::string pixels(512 * 512 * 4, '\0');
    const YBitmap yimg = DecodeWith(&YBitmap::LoadYimg, YimgFile(512, 512, 0, 0, 0, 0, Deflate(pixels)));
    EXPECT_EQ(yimg.Size(), (YPixelSize{512, 512}));

    std::vector<uint8_t> grey(1024 * 1024 * 3, 128);
    const YBitmap jpeg = DecodeWith(&YBitmap::LoadJpeg, EncodeJpeg(1024, 1024, 3, JCS_RGB, grey, false));
    EXPECT_EQ(jpeg.Size(), (YPixelSize{1024, 1024}));

    GifSpec gif;
    gif.width = gif.height = 1024;
    gif.globalMap = {0x000000, 0xFFFFFF};
    // One index throughout lets LZW cover ever longer runs with a single code, the best case for a
    // GIF.
    gif.indices.assign(1024 * 1024, 1);
    EXPECT_EQ(DecodeWith(&YBitmap::LoadGif, EncodeGif(gif)).Size(), (YPixelSize{1024, 1024}));

    // Runs of 128 pixels in 4 bytes: the best run-length coding there is.
    std::string runs;
    // 8192 runs of 128 pixels fill 1024 x 1024 from 32,768 bytes. The literal is split after \xFF
    // because a, b and c are hex digits and would be read as part of the escape.
    for (int i = 0; i < 1024 * 1024 / 128; ++i)
        runs +=
            "\xFF"
            "abc";
    YBitmap tga;
    std::string tgaFile = TgaFile(0, 10, 0, 0, 1024, 1024, 24, 0x20, runs);
    YMemoryStream stream;
    AttachBytes(stream, tgaFile);
    tga.LoadTga(stream, false);
    EXPECT_EQ(tga.Size(), (YPixelSize{1024, 1024}));
}

// The pixel limit of a scope holds on its own thread only, and a nested scope cannot raise it.
TEST(ClaimedSize, ScopedPixelLimit) {
    PngSpec spec;
    spec.width = spec.height = 100;
    spec.samples.assign(100 * 100, 3);
    const std::string png = EncodePng(spec);
    const int64_t normal = ImagePixelLimit();
    {
        // The PNG has 100 x 100 = 10,000 pixels, twice this limit, so its load is refused while
        // the scope lasts.
        YImagePixelLimitScope tile(5000);
        EXPECT_EQ(ImagePixelLimit(), 5000);
        EXPECT_EQ(MessageOf([&] { DecodeWith(&YBitmap::LoadPng, png); }), "The PNG image is too large.");
        {
            // Asks for 1,048,576, but the lower outer limit of 5000 stays in force.
            YImagePixelLimitScope wider(1 << 20);
            EXPECT_EQ(ImagePixelLimit(), 5000);
        }
        int64_t elsewhere = 0;
        // The join makes the other thread's write to elsewhere complete before it is read.
        std::thread([&] { elsewhere = ImagePixelLimit(); }).join();
        EXPECT_EQ(elsewhere, normal);
    }
    EXPECT_EQ(ImagePixelLimit(), normal);
    // The same bytes that were refused inside the scope load once it has ended.
    EXPECT_EQ(DecodeWith(&YBitmap::LoadPng, png).Size(), (YPixelSize{100, 100}));
}

}  // namespace
