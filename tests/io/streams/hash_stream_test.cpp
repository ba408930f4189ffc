/*
 * Checks the MD5 and RIPEMD-160 streams, which take a message through the ordinary write calls and
 * hand out its digest. The order is fixed: write the message, call Finish, then fetch the digest,
 * while Reset starts a new message. DigestOf does this with a single write, first against
 * published values and then as the reference for messages written in pieces.
 */
#include "io/streams/hash_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

// Finish must have been called on the hash. Its digest goes to a memory stream, whose size must
// match GetDigestSize, and comes back as upper-case hexadecimal text, the form used in the table.
std::string HexDigest(YHashStream& hash) {
    YMemoryStream digest;
    hash.WriteDigest(digest);
    EXPECT_EQ(digest.GetSize(), hash.GetDigestSize());
    YString text;
    YStream::ReadAllHex(digest, text, true);
    return veltrane::test::Ascii(text);
}

template <typename Hash>
std::string DigestOf(const std::string& message) {
    Hash hash;
    hash.Write(message.data(), static_cast<int64_t>(message.size()));
    hash.Finish();
    return HexDigest(hash);
}

// One message with its expected digest from each algorithm.
struct Vector {
    std::string message;
    const char* md5;
    const char* ripemd160;
};

// RFC 1321's suite, and the published RIPEMD-160 values of the same messages.
const Vector kVectors[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E", "9C1185A5C5E9FC54612808977EE8F548B2258D31"},
    {"a", "0CC175B9C0F1B6A831C399E269772661", "0BDC9D2D256B3EE9DAAE347BE6F4DC835A467FFE"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72", "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0", "5D0689EF49D2FAE572B881B123A85FFA21595F36"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B", "F71C27109C692C1B56BBDCEB5B9D2865B3708DBC"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F",
     "B0E20B6E3116640286ED3A87A5713079B21F5189"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A", "9B752E45573D4B39F4DBD3323CAB82BF63326BFB"},
    {std::string(1000000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21", "52783243C1697BDBE16D37F97F68F08325DC1528"},
};

TEST(HashStream, PublishedVectors) {
    for (const Vector& v : kVectors) {
        // A failure prints the message's length, since one message is a million bytes long.
        EXPECT_EQ(DigestOf<YMd5Stream>(v.message), v.md5) << v.message.size();
        EXPECT_EQ(DigestOf<YRipemd160Stream>(v.message), v.ripemd160) << v.message.size();
    }
}

// Around the padding boundary, and for every way of splitting the message, the digest equals the
// one-call digest.
template <typename Hash>
void CheckSplits() {
    // Both hashes work in 64-byte blocks and end with one marker byte and an 8-byte length. 55
    // bytes still fit one block (55 + 1 + 8 = 64), while 56 spill into a second; 119 and 120 are
    // the same edge one block later.
    for (int length : {55, 56, 63, 64, 65, 119, 120, 128, 200}) {
        std::string message(static_cast<size_t>(length), '\0');
        for (int i = 0; i < length; ++i) message[i] = static_cast<char>(i * 31 + 7);
        const std::string whole = DigestOf<Hash>(message);
        Hash bytewise;
        for (char c : message) bytewise.Write(&c, 1);
        bytewise.Finish();
        EXPECT_EQ(HexDigest(bytewise), whole) << length;
        // Split 0 makes the first write empty, and for length 65 the split at 65 makes the second
        // one empty, so zero-length writes must change nothing.
        for (int split = 0; split <= length; split += 13) {
            Hash two;
            two.Write(message.data(), split);
            two.Write(message.data() + split, length - split);
            two.Finish();
            EXPECT_EQ(HexDigest(two), whole) << length << " split " << split;
        }
    }
}

TEST(HashStream, SplitWritesGiveTheSameDigest) {
    CheckSplits<YMd5Stream>();
    CheckSplits<YRipemd160Stream>();
}

// Both the buffered bytes and the length count must be dropped. If either survived, the digest
// would differ from that of "abc" alone.
TEST(HashStream, ResetDiscardsAPartialMessage) {
    YMd5Stream md5;
    md5.Write("partial", 7);
    md5.Reset();
    md5.Write("abc", 3);
    md5.Finish();
    EXPECT_EQ(HexDigest(md5), "900150983CD24FB0D6963F7D28E17F72");
    YRipemd160Stream rmd;
    rmd.Write("partial block", 13);
    rmd.Reset();
    rmd.Write("abc", 3);
    rmd.Finish();
    EXPECT_EQ(HexDigest(rmd), "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC");
}

TEST(HashStream, TextsAndLinesAreHashedAsTheirBytes) {
    YMd5Stream md5;
    md5.WriteText("message ");
    // The line end is part of the hashed message, so 8 + 6 + 1 = 15 bytes go in.
    md5.WriteLine("digest", true);
    md5.Finish();
    EXPECT_EQ(HexDigest(md5), DigestOf<YMd5Stream>("message digest\n"));
}

// A hash stream takes writes only, and even Flush throws, but it still counts as open.
TEST(HashStream, ReadingAndPositioningAreRefused) {
    YMd5Stream md5;
    char c;
    EXPECT_THROW(md5.Read(&c, 1), YException);
    EXPECT_THROW(md5.GetPosition(), YException);
    EXPECT_THROW(md5.GetSize(), YException);
    EXPECT_THROW(md5.Flush(), YException);
    EXPECT_TRUE(md5.IsOpen());
}

}  // namespace
