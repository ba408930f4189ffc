/*
 * Builds mask streams byte by byte and checks how alpha masks are read from them, turned, scaled
 * and resized. The small helpers at the top form a chain: a header and its pixels are put
 * together, compressed with zlib where a test needs it, and loaded into a mask. The expected
 * pixels are few enough to be worked out by hand. The tests use masks of their own, but the image
 * pixel limit is set through a free function and not on a mask, so the test that lowers it also
 * has to set it back.
 */
#include "graphics/bitmap/alpha_mask.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/streams/memory_stream.h"
#include "io/compression/zlib_stream.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

// Lowest byte first: 258 becomes 02 01 00 00. The cast to unsigned makes the shifts well defined
// for negative values, so -1 becomes four FF bytes.
std::string Int32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// A stream is a tag of 4 bytes, the width, the height, two zero integers and then the pixels, so
// the header takes 20 bytes. The tag must have at least 4 characters, as exactly 4 are copied.
// Sizes that do not match the pixel bytes are allowed on purpose, for the failure tests.
std::string MaskStream(int32_t width, int32_t height, const std::string& bytes, const char* tag = "MASK") {
    return std::string(tag, 4) + Int32(width) + Int32(height) + Int32(0) + Int32(0) + bytes;
}

// Pixels are given row by row without padding. The final false says that the data is not
// compressed.
void LoadMask(YAlphaMask& mask, int32_t width, int32_t height, const std::vector<uint8_t>& bytes) {
    const std::string data = MaskStream(width, height, std::string(bytes.begin(), bytes.end()));
    mask.LoadFromMemory(data.data(), static_cast<int64_t>(data.size()), false);
}

std::string Compress(const std::string& plain) {
    // compressBound gives the largest size the result can need. compress then stores the real size
    // in the same variable, and the string is cut to it.
    uLongf size = compressBound(plain.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()), plain.size());
    out.resize(size);
    return out;
}

TEST(AlphaMask, ReadsPlainAndCompressedStreams) {
    YAlphaMask mask;
    LoadMask(mask, 3, 2, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(mask.Size(), (YPixelSize{3, 2}));
    // The rectangle includes its right and bottom edges, so 3 x 2 pixels end at (2, 1).
    EXPECT_EQ(mask.ClipRect(), (YPixelRect{0, 0, 2, 1}));
    EXPECT_EQ(mask.Row(1)[2], 6);
    EXPECT_TRUE(mask.IsChanged());

    const std::string compressed = Compress(MaskStream(2, 2, "\x10\x20\x30\x40"));
    YAlphaMask unpacked;
    unpacked.LoadFromMemory(compressed.data(), static_cast<int64_t>(compressed.size()), true);
    EXPECT_EQ(unpacked.Row(1)[0], 0x30);
    // Plain data handed in as compressed is read again as plain.
    const std::string plain = MaskStream(1, 1, "\x77");
    // The mask already holds 2 x 2 pixels here, so this also checks that a second load replaces
    // both size and content.
    unpacked.LoadFromMemory(plain.data(), static_cast<int64_t>(plain.size()), true);
    EXPECT_EQ(unpacked.Size(), (YPixelSize{1, 1}));
    EXPECT_EQ(unpacked.Bytes()[0], 0x77);
}

TEST(AlphaMask, BadStreamsFailAndLeaveTheMaskUnchanged) {
    const char* incomplete = "Could not read the required data from stream.";
    const char* invalid = "Alphamask stream content is invalid.";
    // Code 0 goes with content that is wrong, code 256 with data that ends too early. The stream
    // cut to 10 bytes stops in the middle of the height: 4 for the tag, 4 for the width and 2
    // more.
    struct Case {
        std::string data;
        const char* message;
        int32_t code;
    } cases[] = {
        {MaskStream(1, 1, "\x01", "MASQ"), invalid, 0},
        {"MAS", incomplete, 256},
        {MaskStream(1, 1, "").substr(0, 10), incomplete, 256},
        {MaskStream(-1, 4, ""), invalid, 0},
        {MaskStream(4, -1, ""), invalid, 0},
        {MaskStream(20000, 20000, ""), invalid, 0},                       // past the image limit, nothing allocated
        {MaskStream(1000, 1000, std::string(10, 'x')), incomplete, 256},  // more than the stream holds
    };
    for (const Case& c : cases) {
        YAlphaMask mask;
        // Known content from before, so that a failed read which had already touched the size or
        // the pixels would show.
        LoadMask(mask, 2, 1, {9, 8});
        YMemoryStream stream;
        stream.Write(c.data.data(), static_cast<int64_t>(c.data.size()));
        // Writing leaves the position at the end, so the stream is rewound before the mask reads
        // it.
        stream.Seek(0, 0);
        veltrane::test::ExpectYException([&] { mask.Read(stream); }, c.message, c.code);
        EXPECT_EQ(mask.Size(), (YPixelSize{2, 1}));
        EXPECT_EQ(mask.Bytes()[1], 8);
    }
    // A stream that cannot tell its size ends short while reading the bytes: new size,
    // incomplete content.
    const std::string compressed = Compress(MaskStream(100, 100, std::string(50, 'x')));
    // The header promises 100 x 100 = 10000 bytes and 50 follow. Unlike the memory stream above,
    // this one lets the mask take its new size before the data runs out, so here the old content
    // is not kept.
    YMemoryStream inner;
    inner.Write(compressed.data(), static_cast<int64_t>(compressed.size()));
    inner.Seek(0, 0);
    YZlibStream inflating;
    inflating.Init(&inner, false, 0);
    YAlphaMask mask;
    veltrane::test::ExpectYException([&] { mask.Read(inflating); }, incomplete, 256);
    EXPECT_EQ(mask.Size(), (YPixelSize{100, 100}));

    // A lowered limit refuses sizes above it.
    SetImagePixelLimit(8);
    const std::string nine = MaskStream(3, 3, std::string(9, 'x'));
    veltrane::test::ExpectYException([&] { mask.LoadFromMemory(nine.data(), static_cast<int64_t>(nine.size()), false); },
                                     invalid, 0);
    // With 0 the same stream loads again. Leaving the limit at 8 would make later loads of larger
    // images fail.
    SetImagePixelLimit(0);
    mask.LoadFromMemory(nine.data(), static_cast<int64_t>(nine.size()), false);
    EXPECT_EQ(mask.Size(), (YPixelSize{3, 3}));
}

TEST(AlphaMask, Rotations) {
    YAlphaMask mask;
    LoadMask(mask, 3, 2, {1, 2, 3, 4, 5, 6});
    YAlphaMask clockwise, counter;
    mask.RotateClockwise(clockwise);
    // Width and height change places. The rows become 4 1, then 5 2, then 6 3: the source's left
    // column, read from the bottom up, is the new top row.
    ASSERT_EQ(clockwise.Size(), (YPixelSize{2, 3}));
    EXPECT_EQ(clockwise.Row(0)[1], 1);  // target(1, 0) = source(0, 0)
    EXPECT_EQ(clockwise.Row(0)[0], 4);
    EXPECT_EQ(clockwise.Row(2)[0], 6);
    mask.RotateCounterClockwise(counter);
    // The other way round, the rows become 3 6, then 2 5, then 1 4, starting with the source's
    // right column.
    ASSERT_EQ(counter.Size(), (YPixelSize{2, 3}));
    EXPECT_EQ(counter.Row(2)[0], 1);  // target(0, 2) = source(0, 0)
    EXPECT_EQ(counter.Row(0)[1], 6);
    EXPECT_EQ(counter.ClipRect(), (YPixelRect{0, 0, 1, 2}));
    // Into itself.
    YAlphaMask self;
    LoadMask(self, 3, 2, {1, 2, 3, 4, 5, 6});
    // With source and target the same, the old pixels must still be readable while the turned ones
    // are written.
    self.RotateClockwise(self);
    EXPECT_EQ(self.Row(0)[1], 1);
}

TEST(AlphaMask, StretchCopyFactorsAndFilters) {
    YAlphaMask source;
    LoadMask(source, 2, 2, {255, 0, 128, 64});
    // The results fit factor x (value + 1) >> 8. For a value of 255 and a factor of 128 that is
    // 128 x 256 >> 8 = 128, and a value of 0 stays 0 even at factor 255.
    struct Case {
        uint8_t factor;
        int32_t filter;
        uint8_t first, second;
    } cases[] = {
        {255, 0, 255, 0},
        {128, 0, 128, 0},
        {255, 1, 255, 0},
        {128, 2, 128, 0},
    };
    for (const Case& c : cases) {
        YAlphaMask target;
        // Filled with 7, a value none of the cases expects, so a pixel that was not written stands
        // out.
        LoadMask(target, 2, 1, {7, 7});
        YPixelRect rect{0, 0, 1, 0};
        YAlphaMask::StretchCopy(target, rect, source, 0, 0, 1, 0, c.factor, c.filter);
        EXPECT_EQ(target.Row(0)[0], c.first);
        EXPECT_EQ(target.Row(0)[1], c.second);
    }
    // Bilinear halfway: a = trunc(255 x 0.5 + 0 x 0.5) = 127, c = 128, (255 x 128) >> 8 = 127.
    YAlphaMask target;
    LoadMask(target, 3, 1, {0, 0, 0});
    // Three target pixels span source columns 0 to 1, which puts the middle one at 0.5.
    YPixelRect rect{0, 0, 2, 0};
    YAlphaMask::StretchCopy(target, rect, source, 0, 0, 1, 0, 255, 1);
    EXPECT_EQ(target.Row(0)[1], 127);
    // Unknown filters write nothing for a 2 x 2 source; a 1 x N source is always nearest.
    rect = {0, 0, 2, 0};
    YAlphaMask::StretchCopy(target, rect, source, 0, 0, 1, 0, 255, 5);
    // The 127 is left over from the bilinear call, which shows that the unknown filter did not
    // touch the pixel.
    EXPECT_EQ(target.Row(0)[1], 127);
    YAlphaMask line;
    LoadMask(line, 1, 2, {200, 100});
    rect = {0, 0, 2, 0};
    // Both row coordinates are 1, so the lower source pixel, 100, is read. It is written although
    // filter 5 left the target alone above.
    YAlphaMask::StretchCopy(target, rect, line, 0, 1, 0, 1, 255, 5);
    EXPECT_EQ(target.Row(0)[2], (255 * 101) >> 8);
    // Far outside the source: clipped, in bounds.
    for (int32_t filter : {0, 1}) {
        // The rectangle reaches far beyond the 3 x 1 target on all sides and the source range
        // beyond its 2 x 2 pixels. No result is compared; the calls just have to return without
        // leaving either mask's memory.
        rect = {-100, -100, 100, 100};
        YAlphaMask::StretchCopy(target, rect, source, -3, -3, 1e7f, 5, 255, filter);
    }
}

TEST(AlphaMask, ResizedCopies) {
    YAlphaMask source;
    LoadMask(source, 2, 2, {0, 255, 255, 0});
    // A reused target of the requested size still gets the source resampled.
    YAlphaMask target;
    // Already 4 x 4 and filled with 9, so a copy that stopped because the size matches would leave
    // 9 in the corners.
    LoadMask(target, 4, 4, std::vector<uint8_t>(16, 9));
    target.CopyResized(source, {4, 4}, 0);
    EXPECT_EQ(target.Size(), (YPixelSize{4, 4}));
    // The target's corners take the source's corners: 255 at the top right, 0 at the bottom right.
    EXPECT_EQ(target.Row(0)[3], 255);
    EXPECT_EQ(target.Row(3)[3], 0);
    // The source's own size is a plain copy.
    target.CopyResized(source, {2, 2}, 1);
    EXPECT_EQ(target.Size(), (YPixelSize{2, 2}));
    EXPECT_EQ(target.Row(1)[0], 255);
    // Narrower sources are raised to bilinear.
    YAlphaMask wide;
    wide.CopyResized(source, {3, 2}, 0);
    // Halfway between 0 and 255. Taking the nearest pixel would give one of those two, so 127
    // shows that filter 0 was not used as asked.
    EXPECT_EQ(wide.Row(0)[1], 127);

    YAlphaMask resized;
    LoadMask(resized, 2, 2, {0, 255, 255, 0});
    // The flag is cleared first because loading sets it; otherwise the check after the resize
    // could not tell the two apart.
    resized.ClearChanged();
    // Asking for the current size does nothing, so the flag stays clear.
    resized.Resize({2, 2}, 1);
    EXPECT_FALSE(resized.IsChanged());
    // A real change of size sets the flag, and the single pixel left is the source's first, 0.
    resized.Resize({1, 1}, 0);
    EXPECT_EQ(resized.Size(), (YPixelSize{1, 1}));
    EXPECT_EQ(resized.Bytes()[0], 0);
    EXPECT_TRUE(resized.IsChanged());
}

}  // namespace
