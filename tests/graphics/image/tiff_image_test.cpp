/*
 * Checks TIFF loading through files written to a temporary folder, since LoadTiff takes a path.
 * Cases pairs image descriptions with the colours they should load as, and one loop writes, loads
 * and compares each of them. Other tests check the messages for unsupported layouts and damaged
 * files, and use TiffReader directly for its open, read and close steps.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include "graphics/bitmap/bitmap.h"
#include "graphics/image/tiff_reader.h"
#include "tests/graphics/image/image_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

using namespace veltrane::test;

namespace {

struct TiffCase {
    const char* name;
    TiffSpec spec;
    std::vector<uint32_t> expected;  // colours of the pixels, row-major
    bool paletteForm;
};

// Describes a 2 x 2 image whose channels are interleaved, so 8-bit data needs 4 * samples bytes.
// Fields not set here keep their defaults, and callers change them afterwards for compression,
// depth, orientation or plane layout.
TiffSpec Spec(int samples, int photometric, std::vector<uint8_t> data, int extraSample = -1) {
    TiffSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.samplesPerPixel = samples;
    spec.photometric = photometric;
    spec.samples = std::move(data);
    spec.extraSample = extraSample;
    return spec;
}

std::vector<TiffCase> Cases() {
    std::vector<TiffCase> cases;
    cases.push_back({"rgb",
                     Spec(3, PHOTOMETRIC_RGB, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}),
                     {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0A141Eu},
                     false});
    // Copies the case just added, so it has to follow the plain RGB one. Only the compression
    // differs, and the colours must stay the same.
    TiffCase lzw = cases.back();
    lzw.name = "rgbLzw";
    lzw.spec.compression = COMPRESSION_LZW;
    cases.push_back(lzw);
    // Unassociated alpha leaves the colours as stored, even in the second pixel, where alpha is 0.
    cases.push_back(
        {"rgbaUnassociated",
         Spec(4, PHOTOMETRIC_RGB, {255, 0, 0, 128, 0, 255, 0, 0, 0, 0, 255, 255, 10, 20, 30, 40}, EXTRASAMPLE_UNASSALPHA),
         {0x80FF0000u, 0x0000FF00u, 0xFF0000FFu, 0x280A141Eu},
         false});
    // Associated alpha means the colours were already multiplied by it, so loading divides them
    // back with rounding: 100 * 255 / 200 = 127.5 becomes 0x80 and 50 becomes 0x40. The second
    // pixel has alpha 0, where no division is possible, and must give 0.
    cases.push_back(
        {"rgbaAssociated",
         Spec(4, PHOTOMETRIC_RGB, {100, 50, 0, 200, 0, 0, 0, 0, 0, 0, 255, 255, 64, 64, 64, 128}, EXTRASAMPLE_ASSOCALPHA),
         {0xC8804000u, 0x00000000u, 0xFF0000FFu, 0x80808080u},
         false});
    // Plain grey loads as full pixels here, not in palette form.
    cases.push_back({"greyBlackIsZero",
                     Spec(1, PHOTOMETRIC_MINISBLACK, {0, 100, 200, 255}),
                     {0xFF000000u, 0xFF646464u, 0xFFC8C8C8u, 0xFFFFFFFFu},
                     false});
    // Zero is white in this kind, so samples are inverted: 100 becomes 255 - 100 = 155, or 0x9B.
    cases.push_back({"greyWhiteIsZero",
                     Spec(1, PHOTOMETRIC_MINISWHITE, {0, 100, 200, 255}),
                     {0xFFFFFFFFu, 0xFF9B9B9Bu, 0xFF373737u, 0xFF000000u},
                     false});
    cases.push_back({"greyAlpha",
                     Spec(2, PHOTOMETRIC_MINISBLACK, {50, 0, 60, 255, 70, 10, 80, 20}, EXTRASAMPLE_UNASSALPHA),
                     {0x00323232u, 0xFF3C3C3Cu, 0x0A464646u, 0x14505050u},
                     false});
    TiffCase palette{"palette", Spec(1, PHOTOMETRIC_PALETTE, {0, 1, 2, 255}), {}, true};
    // A TIFF colour map holds 16-bit values, first all 256 reds, then all greens, then all blues.
    palette.spec.colourMap.assign(768, 0);
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and the high
        // byte is i.
        palette.spec.colourMap[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 257);                // red
        palette.spec.colourMap[static_cast<size_t>(256 + i)] = static_cast<uint16_t>((255 - i) * 257);  // green
        palette.spec.colourMap[static_cast<size_t>(512 + i)] = 0x7F00;                                  // blue
    }
    // The high bytes of the map make the colours: index 1 has red 1, green 254 and blue 0x7F.
    palette.expected = {0xFF00FF7Fu, 0xFF01FE7Fu, 0xFF02FD7Fu, 0xFFFF007Fu};
    cases.push_back(palette);
    return cases;
}

TEST(TiffImage, KindsLoadWithTheirColoursAndAlpha) {
    TempDir dir;
    for (const TiffCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".tif");
        WriteTiff(path, c.spec);
        YBitmap bitmap;
        bitmap.LoadTiff(YString::FromLatin1(path));
        // A wrong size ends the whole test, including the cases still to come, because the pixel
        // loop depends on it.
        ASSERT_EQ(bitmap.Size(), (YPixelSize{2, 2}));
        EXPECT_EQ(bitmap.IsPalette(), c.paletteForm);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ColourAt(bitmap, i % 2, i / 2), c.expected[static_cast<size_t>(i)]) << i;
    }
}

TEST(TiffImage, RefusedFiles) {
    TempDir dir;
    // 24 bytes, as 4 pixels of 3 samples take 2 bytes each at 16 bits.
    TiffSpec sixteen = Spec(3, PHOTOMETRIC_RGB, std::vector<uint8_t>(24, 7));
    sixteen.bitsPerSample = 16;
    TiffSpec turned = Spec(3, PHOTOMETRIC_RGB, std::vector<uint8_t>(12, 7));
    turned.orientation = ORIENTATION_BOTRIGHT;
    TiffSpec planes = Spec(3, PHOTOMETRIC_RGB, std::vector<uint8_t>(12, 7));
    planes.planar = PLANARCONFIG_SEPARATE;
    const TiffSpec cmyk = Spec(4, PHOTOMETRIC_SEPARATED, std::vector<uint8_t>(16, 7));
    // Each file departs from a plain 8-bit RGB image in one respect, so the message shows which
    // check refused it.
    const std::vector<std::pair<TiffSpec, const char*>> cases = {
        {sixteen, "The image does not have 8 bit-per-sample resolution."},
        {turned, "Invalid image orientation."},
        {planes, "Only planar TIFF files are supported."},
        {cmyk, "Only palette, grey and RGB TIFF files are supported."},
    };
    int n = 0;
    for (const auto& [spec, message] : cases) {
        const std::string path = dir.File("refused" + std::to_string(n++) + ".tif");
        WriteTiff(path, spec);
        YBitmap bitmap;
        EXPECT_EQ(MessageOf([&] { bitmap.LoadTiff(YString::FromLatin1(path)); }), message);
    }

    // The image below has 4 pixels. The limit holds for the whole process until it is reset.
    SetImagePixelLimit(3);
    const std::string large = dir.File("large.tif");
    WriteTiff(large, Spec(1, PHOTOMETRIC_MINISBLACK, {1, 2, 3, 4}));
    EXPECT_EQ(MessageOf([&] { YBitmap().LoadTiff(YString::FromLatin1(large)); }), "The TIFF image is too large.");
    SetImagePixelLimit(0);
}

TEST(TiffImage, DamageReportsLibtiffsMessageWithItsArguments) {
    TempDir dir;
    const std::string path = dir.File("short.tif");
    WriteTiff(path, Spec(3, PHOTOMETRIC_RGB, std::vector<uint8_t>(12, 7)));
    std::string bytes = ReadFile(path);
    // Leaves only the 8-byte header, whose offset now points to a directory beyond the end of the
    // file.
    WriteFile(path, bytes.substr(0, 8));
    const std::string message = MessageOf([&] { YBitmap().LoadTiff(YString::FromLatin1(path)); });
    EXPECT_NE(message, "(no exception)");
    // A percent sign left in the text would mean that libtiff's format string was passed on
    // without its arguments filled in.
    EXPECT_EQ(message.find('%'), std::string::npos) << message;

    WriteFile(path, "not a tiff at all");
    EXPECT_EQ(MessageOf([&] { YBitmap().LoadTiff(YString::FromLatin1(path)); }), "Error opening file \"" + path + "\".");
}

TEST(TiffImage, ReaderClosesOnEveryPath) {
    TempDir dir;
    const std::string path = dir.File("grey.tif");
    WriteTiff(path, Spec(1, PHOTOMETRIC_MINISBLACK, {1, 2, 3, 4}));
    TiffReader reader;
    reader.Open(YString::FromLatin1(path));
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.GetBitsPerSample(), 8);
    // Two pixels of one 8-bit sample, with no padding counted.
    EXPECT_EQ(reader.GetRowSize(), 2);
    // The second byte of the first row is the second sample as written. The other row is left
    // unread, and Close must work all the same.
    EXPECT_EQ(reader.ReadNextRow()[1], 2);
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
}

}  // namespace
