/*
 * Writes four small TIFF files, damages a different strip in each, and loads them from four
 * threads to see that a failing load reports the same text alone and alongside others. The
 * expected messages are gathered first, one file at a time, through the same ErrorOf that the
 * threads call later.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "graphics/bitmap/bitmap.h"
#include "tests/support/run_together.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

std::string ErrorOf(const std::string& path) {
    try {
        YBitmap bitmap;
        bitmap.LoadTiff(FromNative(path));
    } catch (const YException& e) {
        return ToNative(e.Message());
    }
    // Returned when the load throws nothing, so a successful load still yields a text to compare.
    return "(no exception)";
}

}  // namespace

// Each TIFF reader has its own error handler: readers failing on different threads at once
// each report their own file's error, never another's.
TEST(TiffReaderThreads, EachReaderKeepsItsOwnError) {
    veltrane::test::TempDir dir;
    // LZW images of 8 one-row strips, a strip of each damaged: libtiff's messages name the file.
    std::vector<std::string> paths, expected;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(dir.File("broken" + std::to_string(i) + ".tif"));
        TIFF* tiff = TIFFOpen(paths.back().c_str(), "w");
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 64);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        std::vector<uint8_t> row(64);
        for (uint32_t y = 0; y < 8; ++y) {
            for (int x = 0; x < 64; ++x) row[static_cast<size_t>(x)] = static_cast<uint8_t>(x * y);
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
        TIFFClose(tiff);
        tiff = TIFFOpen(paths.back().c_str(), "r");
        uint64_t* offsets = nullptr;
        TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets);
        // libtiff owns the array behind offsets, so the value is copied before TIFFClose. Files 0
        // to 3 use strips 2 to 5.
        const uint64_t damaged = offsets[i + 2];
        TIFFClose(tiff);
        // Opening for reading and writing keeps the file's contents; opening for writing alone
        // would truncate it.
        std::fstream file(paths.back(), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(damaged));
        file << std::string(6, '\xFF');
        file.close();
        expected.push_back(ErrorOf(paths.back()));
    }
    // Each thread writes just its own element, so no lock is needed. An element still empty at the
    // end means that all 50 rounds matched.
    std::vector<std::string> seen(4);
    veltrane::test::RunTogether(4, [&](int index) {
        for (int round = 0; round < 50; ++round) {
            const std::string message = ErrorOf(paths[static_cast<size_t>(index)]);
            if (message != expected[static_cast<size_t>(index)]) seen[static_cast<size_t>(index)] = message;
        }
    });
    for (int i = 0; i < 4; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], "") << expected[static_cast<size_t>(i)];
}
