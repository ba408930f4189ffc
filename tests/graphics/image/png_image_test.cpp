/*
 * Checks PNG loading, header reading and saving. Build derives both the samples for EncodePng and
 * the colours the loaded bitmap should show, so one table covers the colour types, depths,
 * transparency and interlacing. Other tests feed damaged bytes or a failing stream and compare
 * exact messages, and the save tests load their own output again. The pixel limit is shared by the
 * whole process, so the test that sets it also resets it.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <functional>

#include "graphics/bitmap/bitmap.h"
#include "io/streams/memory_stream.h"
#include "tests/graphics/image/image_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

using namespace veltrane::test;

namespace {

// Packs a pixel as 0xAARRGGBB, so (0x10, 0x20, 0x30, 0xFF) gives 0xFF102030. Nothing is masked, so
// each argument must be at most 255.
uint32_t BgraOfRgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

/// A 5 x 3 picture of the kind: its samples and the colour each pixel should show.
struct PngCase {
    // Also becomes the suffix of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    int colourType;
    int depth;
    bool interlace;
    bool transparent;  // a tRNS chunk
    bool paletteForm;  // expected form of the bitmap
};

// Appends to both outputs in step, one expected colour for each of the 15 pixels, so spec and
// expected must come in empty.
void Build(const PngCase& c, PngSpec& spec, std::vector<uint32_t>& expected) {
    spec.width = 5;
    spec.height = 3;
    spec.colourType = c.colourType;
    spec.depth = c.depth;
    spec.interlace = c.interlace;
    const uint32_t top = (1u << c.depth) - 1;
    // A value of the depth and the 8-bit value libpng makes of it.
    const auto value = [&](int i) {
        const uint32_t v = static_cast<uint32_t>(i * 37 + 11);
        // At 16 bits the index is added so that the low byte differs from the high one: i = 1
        // gives 48 * 257 + 1 = 0x3031. A loader that kept the wrong byte would show 0x31 in place
        // of 0x30. At smaller depths the value wraps into range, so i = 1 at 4 bits gives 48 % 16
        // = 0.
        return static_cast<uint16_t>(c.depth == 16 ? (v % 256) * 257 + static_cast<uint32_t>(i) : v % (top + 1));
    };
    // 16-bit values keep their high byte. Below 8 bits the value is stretched to the full range,
    // and the division is exact because 255 is a multiple of 1, 3 and 15: at 2 bits, 2 becomes 2 *
    // 255 / 3 = 170.
    const auto eight = [&](uint16_t v) -> uint32_t { return c.depth == 16 ? v >> 8 : c.depth == 8 ? v : v * 255 / top; };
    if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
        // Depths 1 and 2 fill their whole palette with 2 and 4 entries. Depths 4 and 8 stop at 8,
        // so their palettes are shorter than the depth allows.
        const int entries = 1 << std::min(c.depth, 3);
        for (int i = 0; i < entries; ++i) spec.palette.push_back(0x102030u * static_cast<uint32_t>(i + 1) & 0xFFFFFF);
        // Shorter than the palette on purpose: entry 0 is clear, entry 1 half transparent, and the
        // entries without an alpha count as opaque, which is the 255 used in the loop below.
        if (c.transparent) spec.paletteAlpha = {0, 128};
    }
    for (int p = 0; p < 15; ++p) {
        switch (c.colourType) {
            case PNG_COLOR_TYPE_PALETTE: {
                const int index = p % static_cast<int>(spec.palette.size());
                spec.samples.push_back(static_cast<uint16_t>(index));
                const uint32_t rgb = spec.palette[static_cast<size_t>(index)];
                const uint32_t a = index < static_cast<int>(spec.paletteAlpha.size()) ? spec.paletteAlpha[index] : 255;
                expected.push_back(a << 24 | rgb);
                break;
            }
            case PNG_COLOR_TYPE_GRAY: {
                const uint16_t v = value(p);
                spec.samples.push_back(v);
                // A tRNS chunk on a grey image names one grey value, and pixels of that value
                // become clear but keep their colour. At 4 bits value(0) is 11, so the first pixel
                // is expected as 0x00BBBBBB.
                const bool hole = c.transparent && v == value(0);
                expected.push_back(BgraOfRgba(eight(v), eight(v), eight(v), hole ? 0 : 255));
                break;
            }
            case PNG_COLOR_TYPE_GRAY_ALPHA: {
                // The alpha is taken five steps further along, so it differs from the grey and a
                // mix-up of the two channels shows: at 8 bits the first pixel has grey 11 and
                // alpha 196.
                const uint16_t v = value(p), a = value(p + 5);
                spec.samples.insert(spec.samples.end(), {v, a});
                expected.push_back(BgraOfRgba(eight(v), eight(v), eight(v), eight(a)));
                break;
            }
            case PNG_COLOR_TYPE_RGB: {
                const uint16_t r = value(p), g = value(p + 1), b = value(p + 2);
                spec.samples.insert(spec.samples.end(), {r, g, b});
                // All three channels have to match the transparent colour; one equal channel is
                // not enough.
                const bool hole = c.transparent && r == value(0) && g == value(1) && b == value(2);
                expected.push_back(BgraOfRgba(eight(r), eight(g), eight(b), hole ? 0 : 255));
                break;
            }
            default: {
                const uint16_t r = value(p), g = value(p + 1), b = value(p + 2), a = value(p + 3);
                spec.samples.insert(spec.samples.end(), {r, g, b, a});
                expected.push_back(BgraOfRgba(eight(r), eight(g), eight(b), eight(a)));
            }
        }
    }
    // Given at the full depth of the image, not reduced to 8 bits, and equal to the values the
    // hole checks above compare with.
    if (c.transparent && c.colourType == PNG_COLOR_TYPE_GRAY) spec.transparentColour = {value(0)};
    if (c.transparent && c.colourType == PNG_COLOR_TYPE_RGB) spec.transparentColour = {value(0), value(1), value(2)};
}

class PngKinds : public testing::TestWithParam<PngCase> {};

TEST_P(PngKinds, LoadWithTheirColoursAndAlpha) {
    const PngCase& c = GetParam();
    PngSpec spec;
    std::vector<uint32_t> expected;
    Build(c, spec, expected);
    std::string file = EncodePng(spec);
    YMemoryStream stream;
    AttachBytes(stream, file);
    YBitmap bitmap;
    bitmap.LoadPng(stream);
    // Stops here on a wrong size, since the loop below would otherwise read pixels the bitmap may
    // not have.
    ASSERT_EQ(bitmap.Size(), (YPixelSize{5, 3}));
    EXPECT_EQ(bitmap.IsPalette(), c.paletteForm);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(ColourAt(bitmap, x, y), expected[static_cast<size_t>(y * 5 + x)]) << "pixel " << x << "," << y;
}

// The last flag shows the rule for the bitmap's form: opaque grey of any depth and palette images
// load as indices with a palette. Grey with a tRNS chunk, grey with alpha and the RGB kinds load
// as full pixels.
INSTANTIATE_TEST_SUITE_P(ColourTypes, PngKinds,
                         testing::Values(PngCase{"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false, true},
                                         PngCase{"grey2", PNG_COLOR_TYPE_GRAY, 2, false, false, true},
                                         PngCase{"grey4", PNG_COLOR_TYPE_GRAY, 4, false, false, true},
                                         PngCase{"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false, true},
                                         PngCase{"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false, true},
                                         PngCase{"grey8Trns", PNG_COLOR_TYPE_GRAY, 8, false, true, false},
                                         PngCase{"grey4Trns", PNG_COLOR_TYPE_GRAY, 4, false, true, false},
                                         PngCase{"greyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, false},
                                         PngCase{"greyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false, false},
                                         PngCase{"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false, false},
                                         PngCase{"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false, false},
                                         PngCase{"rgb8Trns", PNG_COLOR_TYPE_RGB, 8, false, true, false},
                                         PngCase{"rgb16Trns", PNG_COLOR_TYPE_RGB, 16, false, true, false},
                                         PngCase{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, false},
                                         PngCase{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, false},
                                         PngCase{"palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false, true},
                                         PngCase{"palette2Trns", PNG_COLOR_TYPE_PALETTE, 2, false, true, true},
                                         PngCase{"palette4", PNG_COLOR_TYPE_PALETTE, 4, false, false, true},
                                         PngCase{"palette8Trns", PNG_COLOR_TYPE_PALETTE, 8, false, true, true},
                                         PngCase{"interlacedRgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, false},
                                         PngCase{"interlacedPalette2", PNG_COLOR_TYPE_PALETTE, 2, true, false, true},
                                         PngCase{"interlacedGrey16", PNG_COLOR_TYPE_GRAY, 16, true, false, true}),
                         [](const testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

TEST(PngImage, GreyPaletteHoldsEveryGreyLevel) {
    PngSpec spec;
    spec.width = 2;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    spec.samples = {7, 200};
    std::string file = EncodePng(spec);
    YMemoryStream stream;
    AttachBytes(stream, file);
    YBitmap bitmap;
    bitmap.LoadPng(stream);
    ASSERT_TRUE(bitmap.IsPalette());
    // The index is the grey value itself, which works because palette entry i is the opaque grey
    // i: 200 selects 0xFFC8C8C8.
    EXPECT_EQ(bitmap.Indices()[0], 7);
    EXPECT_EQ(bitmap.Indices()[1], 200);
    for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(bitmap.Palette()[i], 0xFF000000u | i * 0x010101u);
}

/// A stream that fails after a number of bytes, as a broken disk would.
class FailingStream : public YMemoryStream {
public:
    explicit FailingStream(int64_t allowed) : allowed_(allowed) {}
    int64_t Read(void* buffer, int64_t length) override {
        // A read longer than what is left fails as a whole and takes nothing from the allowance,
        // while a read of exactly the rest succeeds.
        if (length > allowed_) throw YException("disk gone", YException::kIo);
        allowed_ -= length;
        return YMemoryStream::Read(buffer, length);
    }
    // Fails for any length. The allowance counts for reads only.
    void Write(const void*, int64_t) override { throw YException("disk full", YException::kIo); }

private:
    int64_t allowed_;
};

TEST(PngImage, DamagedInputIsRefused) {
    PngSpec spec;
    spec.width = spec.height = 8;
    spec.colourType = PNG_COLOR_TYPE_RGB;
    spec.samples.assign(8 * 8 * 3, 90);
    const std::string good = EncodePng(spec);

    std::string shortFile = good.substr(0, good.size() / 2);
    // A PNG palette can hold at most 256 entries.
    std::string palette300 = PngWithPaletteEntries(300);
    std::string notPng = "GIF89a and more";
    const std::vector<std::pair<std::string*, const char*>> cases = {
        {&shortFile, "Error loading a PNG file."},
        {&palette300, "Error loading PNG palette."},
        {&notPng, "Error loading a PNG file."},
    };
    for (const auto& [bytes, message] : cases) {
        YMemoryStream stream;
        AttachBytes(stream, *bytes);
        YBitmap bitmap;
        EXPECT_EQ(MessageOf([&] { bitmap.LoadPng(stream); }), message);
    }

    // The stream's own failure is what the caller sees, after libpng has been left.
    std::string copy = good;
    // 40 bytes hold the 8-byte signature and the 25-byte IHDR chunk but not the whole 8-byte head
    // of the next chunk, so the failure comes before any pixel data has been read.
    FailingStream failing(40);
    AttachBytes(failing, copy);
    YBitmap bitmap;
    EXPECT_EQ(MessageOf([&] { bitmap.LoadPng(failing); }), "disk gone");
}

TEST(PngImage, SizeBeyondTheImageLimitIsRefusedBeforeAllocating) {
    PngSpec spec;
    spec.width = 100;
    spec.height = 60;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    spec.samples.assign(6000, 1);
    std::string file = EncodePng(spec);
    // The picture has 100 * 60 = 6000 pixels, more than this limit.
    SetImagePixelLimit(5000);
    YMemoryStream stream;
    AttachBytes(stream, file);
    YBitmap bitmap;
    EXPECT_EQ(MessageOf([&] { bitmap.LoadPng(stream); }), "The PNG image is too large.");
    // A mismatch in the EXPECT_EQ above does not leave the test, so the limit is reset either way.
    // The bitmap must then still be empty, which shows that no pixels were set up before the size
    // was refused.
    SetImagePixelLimit(0);
    EXPECT_TRUE(bitmap.IsEmpty());
}

// The header alone gives the size, whatever follows it; anything that does not begin as a PNG
// image gives none.
TEST(PngImage, SizeIsReadFromTheHeaderAlone) {
    PngSpec spec;
    spec.width = 300;
    spec.height = 7;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    spec.samples.assign(300 * 7, 1);
    const std::string good = EncodePng(spec);
    std::string badType = good;
    // The chunk type fills bytes 12 to 15, after the 8-byte signature and the 4-byte chunk length,
    // so this changes the H.
    badType[13] = 'X';  // "IXDR"
    std::string zeroWidth = good;
    // Width is the big-endian number in bytes 16 to 19, and a zero width must be refused although
    // the type is right.
    std::memset(&zeroWidth[16], 0, 4);
    // The height ends at byte 23, so 24 bytes are just enough and 23 are one too few. The 24-byte
    // case has no checksum and still succeeds.
    const struct Case {
        std::string bytes;
        bool read;
    } cases[] = {{good, true},     {good.substr(0, 24), true}, {good.substr(0, 23), false}, {"GIF89a and more", false},
                 {badType, false}, {zeroWidth, false}};
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        YMemoryStream stream;
        AttachBytes(stream, bytes);
        YPixelSize size;
        EXPECT_EQ(YBitmap::ReadPngSize(stream, size), c.read) << bytes.size();
        if (c.read) {
            EXPECT_EQ(size.width, 300);
            EXPECT_EQ(size.height, 7);
        }
    }
}

// Saves to memory and loads the result again. When bytes is given, it receives the PNG file
// itself, so that a test can look for chunks in it.
YBitmap SaveAndLoad(const YBitmap& original, std::string* bytes = nullptr) {
    YMemoryStream out;
    original.SavePng(out);
    std::string file(reinterpret_cast<const char*>(out.Data()), static_cast<size_t>(out.GetSize()));
    if (bytes) *bytes = file;
    YMemoryStream in;
    AttachBytes(in, file);
    YBitmap loaded;
    loaded.LoadPng(in);
    return loaded;
}

TEST(PngImage, SaveRoundTrips) {
    YBitmap pixels({3, 2});
    // The alphas run from 1 to 6. At such low alphas, a save or load that multiplied the colours
    // by alpha would lose them, and the exact comparison below would fail.
    for (int i = 0; i < 6; ++i) pixels.Pixels()[i] = 0x01234567u * static_cast<uint32_t>(i + 1);
    const YBitmap back = SaveAndLoad(pixels);
    ASSERT_FALSE(back.IsPalette());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back.Pixels()[i], pixels.Pixels()[i]);

    uint32_t palette[256];
    // From entry 85 on the product runs past 24 bits, but the OR with 0xFF000000 absorbs the
    // carry, so every entry stays opaque.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i * 0x030507u;
    YBitmap indexed;
    indexed.CreatePaletteSystemBitmap({4, 1}, palette);
    // Uses entries 0, 60, 120 and 180; pixel 1 is the one that changes when entry 60 turns clear
    // below.
    for (int i = 0; i < 4; ++i) indexed.Indices()[i] = static_cast<uint8_t>(i * 60);
    std::string bytes;
    YBitmap opaque = SaveAndLoad(indexed, &bytes);
    // An opaque palette is saved without a transparency chunk.
    EXPECT_EQ(bytes.find("tRNS"), std::string::npos);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(ColourAt(opaque, x, 0), palette[x * 60]);

    indexed.Palette()[60] &= 0x00FFFFFFu;
    YBitmap translucent = SaveAndLoad(indexed, &bytes);
    const size_t at = bytes.find("tRNS");
    ASSERT_NE(at, std::string::npos);
    // The four bytes before a chunk's type are its big-endian length, here 0x00000100 = 256. The
    // explicit 4 is needed because the literal contains zero bytes.
    EXPECT_EQ(bytes.substr(at - 4, 4), std::string("\0\0\1\0", 4));  // all 256 alphas
    EXPECT_EQ(ColourAt(translucent, 1, 0), palette[60] & 0x00FFFFFFu);
    EXPECT_EQ(ColourAt(translucent, 2, 0), palette[120]);
}

TEST(PngImage, SaveFailures) {
    YMemoryStream out;
    EXPECT_EQ(MessageOf([&] { YBitmap().SavePng(out); }), "Empty image cannot be saved to PNG.");
    // The allowance plays no part here, as the first write throws. The bitmap is not empty, so
    // saving gets past the check tested above.
    FailingStream full(0);
    EXPECT_EQ(MessageOf([&] { YBitmap({2, 2}).SavePng(full); }), "disk full");
}

TEST(PngImage, FilesRoundTrip) {
    TempDir dir;
    const YString path = YString::FromLatin1(dir.File("picture.png"));
    YBitmap original({2, 2});
    // Index 3 in a bitmap 2 wide is pixel (1, 1), the one read back at the end.
    original.Pixels()[3] = 0x80112233u;
    original.SavePngFile(path);
    original.Pixels()[3] = 0xFF445566u;
    original.SavePngFile(path);  // replaces the file
    YBitmap loaded;
    loaded.LoadPngFile(path);
    EXPECT_EQ(loaded.Pixel(1, 1), 0xFF445566u);
}

}  // namespace
