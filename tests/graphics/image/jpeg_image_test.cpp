/*
 * Checks JPEG decoding by building small pictures in memory and comparing what comes back.
 * Quarters makes the samples, EncodeJpeg turns them into a file, DecodeJpeg loads that through
 * YBitmap::LoadJpeg, and ExpectNear compares single pixels within a tolerance. The last test also
 * lowers the process-wide pixel limit and has to put it back.
 */
#include <cstdio>  // before jpeglib.h

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdlib>

#include "graphics/bitmap/bitmap.h"
#include "io/streams/memory_stream.h"
#include "tests/graphics/image/image_fixtures.h"

using namespace veltrane;

using namespace veltrane::test;

namespace {

/// side x side samples in four flat quarters, so that the lossy coding stays close to them.
std::vector<uint8_t> Quarters(int components, const std::vector<std::vector<uint8_t>>& colours, int side = 16) {
    std::vector<uint8_t> samples;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Colours are taken in the order top left, top right, bottom left, bottom right. With
            // side 16, x = 4 and y = 12 give (24 / 16) * 2 + 8 / 16 = 2, the third colour.
            const auto& c = colours[static_cast<size_t>((y * 2 / side) * 2 + x * 2 / side)];
            samples.insert(samples.end(), c.begin(), c.begin() + components);
        }
    return samples;
}

void ExpectNear(uint32_t pixel, uint32_t r, uint32_t g, uint32_t b) {
    EXPECT_EQ(pixel >> 24, 255u);
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 255), static_cast<int>(r), 6);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 255), static_cast<int>(g), 6);
    EXPECT_NEAR(static_cast<int>(pixel & 255), static_cast<int>(b), 6);
}

YBitmap DecodeJpeg(std::string bytes) { return DecodeWith(&YBitmap::LoadJpeg, std::move(bytes)); }

const std::vector<std::vector<uint8_t>> kJpegColours = {{200, 30, 40}, {20, 180, 60}, {30, 40, 210}, {128, 128, 128}};

TEST(JpegImage, ColourGreyAndProgressiveImagesDecode) {
    for (bool progressive : {false, true}) {
        const YBitmap rgb = DecodeJpeg(EncodeJpeg(16, 16, 3, JCS_RGB, Quarters(3, kJpegColours), progressive));
        ASSERT_EQ(rgb.Size(), (YPixelSize{16, 16}));
        for (int q = 0; q < 4; ++q) {
            const auto& c = kJpegColours[static_cast<size_t>(q)];
            // Samples well inside each flat quarter, away from the edges where the coding blurs: q
            // = 2 reads (4, 12).
            ExpectNear(rgb.Pixel((q % 2) * 8 + 4, (q / 2) * 8 + 4), c[0], c[1], c[2]);
        }
    }
    // Grey images become grey opaque pixels: all three channels from the one sample.
    const YBitmap grey = DecodeJpeg(EncodeJpeg(16, 16, 1, JCS_GRAYSCALE, Quarters(1, {{10}, {90}, {170}, {250}}), false));
    ASSERT_FALSE(grey.IsPalette());
    ExpectNear(grey.Pixel(12, 12), 250, 250, 250);
    ExpectNear(grey.Pixel(3, 12), 170, 170, 170);
}

TEST(JpegImage, TruncatedDataEndsWithTheImageItHas) {
    const std::string whole = EncodeJpeg(64, 64, 3, JCS_RGB, Quarters(3, kJpegColours, 64), false);
    // The cut takes the end marker and the last coded data. Pixel (4, 4) is coded near the start
    // of the scan, so it must still be right.
    const YBitmap cut = DecodeJpeg(whole.substr(0, whole.size() - 40));
    EXPECT_EQ(cut.Size(), (YPixelSize{64, 64}));
    ExpectNear(cut.Pixel(4, 4), 200, 30, 40);
}

TEST(JpegImage, RefusedInputs) {
    const std::string cmyk = EncodeJpeg(16, 16, 4, JCS_CMYK,
                                        Quarters(4, {{0, 0, 0, 0}, {9, 9, 9, 9}, {1, 2, 3, 4}, {5, 5, 5, 5}}), false);
    EXPECT_EQ(MessageOf([&] { DecodeJpeg(cmyk); }), "Error loading JPEG file - CMYK and YCCK images are not supported.");
    EXPECT_EQ(MessageOf([] { DecodeJpeg(""); }), "Error loading JPEG file - Empty input file");
    EXPECT_EQ(MessageOf([] { DecodeJpeg("\xFF\xD8\xFF\xE0 not really"); }).rfind("Error loading JPEG file - ", 0), 0u);

    // 16 x 16 is 256 pixels, one more than the limit.
    SetImagePixelLimit(255);
    EXPECT_EQ(MessageOf([] { DecodeJpeg(EncodeJpeg(16, 16, 3, JCS_RGB, Quarters(3, kJpegColours), false)); }),
              "The JPEG image is too large.");
    SetImagePixelLimit(0);
}

}  // namespace
