/*
 * Covers the memory stream and two streams layered over it: one that limits access to a window of
 * an inner stream and one that turns bytes into hexadecimal characters. The layered streams keep
 * their data in the inner stream and move its position, so the tests check both sides. Memory
 * stream errors are compared by code: 0 for a negative length, 1 for an unsupported service, 2 for
 * a bad seek origin.
 */
#include "io/streams/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/base/exception.h"
#include "io/streams/hex_text_stream.h"
#include "io/streams/size_stream.h"

using namespace veltrane;

namespace {

// The parameter is a plain function pointer, so the lambdas passed in cannot capture and get the
// stream as an argument. The result -1 means nothing was thrown and cannot be mistaken for the
// codes 0 to 2 expected here.
int32_t CodeOf(void (*f)(YStream&), YStream& s) {
    try {
        f(s);
    } catch (const YException& e) {
        return e.Code();
    }
    return -1;
}

TEST(MemoryStream, CapacityGrowsExactlyFirstThenByPowersOfTwo) {
    YMemoryStream s;
    s.Write("12345", 5);
    // The first block is exactly as large as the first write. Later growth goes to a power of two
    // that fits: 6 bytes need 8, and 16 bytes fill 16 exactly.
    EXPECT_EQ(s.Capacity(), 5);
    s.Write("6", 1);
    EXPECT_EQ(s.Capacity(), 8);
    s.Write("0123456789", 10);
    EXPECT_EQ(s.Capacity(), 16);
    EXPECT_EQ(s.GetSize(), 16);
    // The position stood at 16 and is pulled back to the new end.
    s.SetSize(4);  // never shrinks the block
    EXPECT_EQ(s.Capacity(), 16);
    EXPECT_EQ(s.GetPosition(), 4);
    // The block still holds '5' and '6' at offsets 4 and 5 from the first writes, so growing must
    // clear them rather than just raise the size.
    s.SetSize(6);  // the added bytes read as zero
    char buffer[8] = {};
    s.Seek(0, 0);
    EXPECT_EQ(s.Read(buffer, 8), 6);
    EXPECT_EQ(std::string(buffer, 6), std::string("1234\0\0", 6));
}

TEST(MemoryStream, SeekIsHeldWithinTheData) {
    YMemoryStream s;
    s.Write("abcdef", 6);
    s.Seek(-3, 0);
    EXPECT_EQ(s.GetPosition(), 0);
    s.Seek(5, 2);
    EXPECT_EQ(s.GetPosition(), 6);
    EXPECT_TRUE(s.IsEnd());
    s.Seek(-2, 1);
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(CodeOf([](YStream& m) { m.Seek(0, 3); }, s), 2);
    EXPECT_EQ(CodeOf([](YStream& m) { m.Truncate(); }, s), 1);
    EXPECT_EQ(CodeOf(
                  [](YStream& m) {
                      char c;
                      m.Read(&c, -1);
                  },
                  s),
              0);
    EXPECT_EQ(CodeOf([](YStream& m) { m.Write("", -1); }, s), 0);
    // Overwriting in the middle keeps the size.
    s.Seek(1, 0);
    s.Write("XY", 2);
    EXPECT_EQ(s.GetSize(), 6);
    EXPECT_EQ(std::memcmp(s.Data(), "aXYdef", 6), 0);
}

TEST(MemoryStream, ReadLine) {
    YMemoryStream s;
    s.Write("ab\nc", 4);
    s.Seek(0, 0);
    char buffer[256];
    // ReadLine returns 0 for a complete line, 1 when the buffer filled up first, and 2 when no
    // data was left. The last line counts as complete without a line feed.
    EXPECT_EQ(s.ReadLine(buffer, 256), 0);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(s.ReadLine(buffer, 256), 0);
    EXPECT_STREQ(buffer, "c");
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(s.ReadLine(buffer, 256), 2);

    s.Seek(0, 0);
    // Two bytes hold one character and the terminator, so the read stops after 'a', and the
    // position stays at 1 for the next call to go on from.
    EXPECT_EQ(s.ReadLine(buffer, 2), 1);
    EXPECT_STREQ(buffer, "a");
    EXPECT_EQ(s.GetPosition(), 1);
    EXPECT_EQ(s.ReadLine(buffer, 1), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(s.ReadLine(buffer, 0), 0);
    EXPECT_EQ(CodeOf(
                  [](YStream& m) {
                      char b[2];
                      m.ReadLine(b, -1);
                  },
                  s),
              0);

    YMemoryStream crlf;
    crlf.Write("x\r\n\r\r", 5);
    crlf.Seek(0, 0);
    EXPECT_EQ(crlf.ReadLine(buffer, 256), 0);
    EXPECT_STREQ(buffer, "x");
    EXPECT_EQ(crlf.ReadLine(buffer, 256), 0);  // only carriage returns left: an empty last line
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(crlf.GetPosition(), 5);
}

TEST(MemoryStream, BorrowedBlockIsNeverGrownOrFreed) {
    char block[8] = "abcdefg";
    {
        YMemoryStream s;
        // Only 4 of the 8 bytes are lent, so a write past the limit would land in the caller's
        // array and show up in the checks below.
        s.Attach(block, 4);
        EXPECT_TRUE(s.IsBorrowed());
        s.Write("XY", 2);  // in place
        EXPECT_EQ(std::string(block, 4), "XYcd");
        s.Seek(3, 0);
        // The write is refused as a whole: the '1' would still fit at offset 3, but the 'd' stays.
        EXPECT_THROW(s.Write("12", 2), YException);  // would need a fifth byte
        EXPECT_EQ(std::string(block), "XYcdefg");
        EXPECT_EQ(s.GetSize(), 4);
        EXPECT_THROW(s.SetSize(5), YException);
        s.SetSize(2);
        EXPECT_EQ(s.Data(), reinterpret_cast<uint8_t*>(block));
    }  // the destructor must not free the caller's block (ASan would tell)
    YMemoryStream s;
    s.Write("own", 3);
    s.Attach(block, 8);  // frees its own block first
    s.Clear();
    EXPECT_EQ(s.Data(), nullptr);
    EXPECT_FALSE(s.IsBorrowed());
    // After Clear the borrowed block is forgotten and the stream allocates its own again, exact in
    // size as for a first write.
    s.Write("again", 5);
    EXPECT_EQ(s.Capacity(), 5);
}

TEST(SizeStream, WindowLimitsReadsAndWrites) {
    YMemoryStream inner;
    YSizeStream window;
    window.Init(&inner, 10, false);
    try {
        // Ten bytes fit and are passed on before the exception, so a failed write can leave data
        // in the inner stream.
        window.Write("0123456789AB", 12);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("The stream cannot be written, because its size is out of range."));
        EXPECT_EQ(e.Code(), 256);
    }
    EXPECT_EQ(inner.GetSize(), 10);
    EXPECT_TRUE(window.IsEnd());

    inner.Write("tail", 4);
    inner.Seek(2, 0);
    YSizeStream reader;
    // The window starts where the inner stream stands: inner position 2 is window position 0, and
    // five bytes later the inner stream is at 7.
    reader.Init(&inner, 5, false);
    char buffer[16];
    EXPECT_EQ(reader.Read(buffer, 16), 5);
    EXPECT_EQ(std::string(buffer, 5), "23456");
    EXPECT_EQ(reader.Read(buffer, 16), 0);
    EXPECT_EQ(inner.GetPosition(), 7);
    reader.Seek(5, 0);  // to where it is: accepted
    try {
        reader.Seek(0, 0);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Seeking operation is forbidden for the size-stream."));
        EXPECT_EQ(e.Code(), 256);
    }
}

TEST(SizeStream, SeekableWindowMovesTheInnerStream) {
    auto owned = std::make_unique<YMemoryStream>();
    YMemoryStream* inner = owned.get();
    inner->SetSize(200);
    inner->Seek(100, 0);
    YSizeStream window;
    window.Init(std::move(owned), 50, true);  // owns and deletes the inner stream
    // The window's base is 100, so window position 4 is inner position 104. Below, 50 - 10 = 40
    // maps to 140, and 40 + 500 is held at the window's end, 50.
    window.Seek(4, 0);
    EXPECT_EQ(inner->GetPosition(), 104);
    window.Seek(-10, 2);
    EXPECT_EQ(window.GetPosition(), 40);
    EXPECT_EQ(inner->GetPosition(), 140);
    window.Seek(500, 1);
    EXPECT_EQ(window.GetPosition(), 50);
    // The raw pointer stays usable because the window, which now owns the inner stream, is still
    // alive.
    EXPECT_EQ(window.GetSubstream(), inner);
    EXPECT_THROW(window.Seek(0, 7), YException);
}

TEST(HexTextStream, WritesAndReadsHexadecimalCharacters) {
    YMemoryStream text;
    YHexTextStream hex(&text);
    const uint8_t bytes[] = {0x0A, 0xFF};
    hex.Write(bytes, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text.Data()), 4), "0AFF");

    // Larger than one 128-byte block each way.
    std::string many;
    // 300 values run through every byte value, and their 600 characters need several blocks.
    for (int i = 0; i < 300; ++i) many.push_back(static_cast<char>(i));
    text.Clear();
    hex.Write(many.data(), 300);
    EXPECT_EQ(hex.GetSize(), 300);
    text.Seek(0, 0);
    std::string back(300, '\0');
    // The request for 400 ends as a short read, because the characters make up only 300 bytes.
    EXPECT_EQ(hex.Read(back.data(), 400), 300);
    EXPECT_EQ(back, many);

    YMemoryStream lower;
    lower.Write("0aff0", 5);  // odd last character dropped
    lower.Seek(0, 0);
    YHexTextStream reader(&lower);
    uint8_t out[4] = {};
    EXPECT_EQ(reader.Read(out, 4), 2);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0xFF);

    YMemoryStream bad;
    // The pair "41" is good and "0G" is not; the second pair throws after the first byte has been
    // stored.
    bad.Write("410G", 4);
    bad.Seek(0, 0);
    YHexTextStream badReader(&bad);
    try {
        badReader.Read(out, 2);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Invalid character to be converted to a number."));
        EXPECT_EQ(e.Code(), 0);
    }
    EXPECT_EQ(out[0], 0x41);  // filled up to the bad pair
}

// Two characters of the inner stream make one byte; an odd last character counts for nothing.
TEST(HexTextStream, SizeAndPositionHalveTowardZero) {
    // Seven characters make 7 / 2 = 3 whole bytes, and inner position 5 reads as 2.
    YMemoryStream inner;
    inner.Write("4142434", 7);
    YHexTextStream hex(&inner);
    EXPECT_EQ(hex.GetSize(), 3);
    EXPECT_EQ(hex.GetPosition(), 3);
    inner.Seek(5, 0);
    EXPECT_EQ(hex.GetPosition(), 2);
}

}  // namespace
