/*
 * Covers what the stream base class builds on Read and Write alone: skipping forward, zero
 * filling, line and text reading, hexadecimal and Base64 conversion, comparing and copying.
 * BareStream supplies just those two calls and records what is written, which makes the base's own
 * work visible. Lines are read into 256-byte pieces, and the text functions join the pieces, so
 * many inputs are sized to end right at that limit. The memory stream steps in where a test needs
 * a position or a size.
 */
#include "io/streams/stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using veltrane::test::Ascii;

// A stream with only Read and Write, so every other service is the base's default.
class BareStream : public YStream {
public:
    explicit BareStream(std::string data = {}) : data_(std::move(data)) {}
    // The length of every call is kept as well as the bytes, so a test can see how the base cuts
    // up its output. Written bytes go to a separate string and are not read back.
    void Write(const void* data, int64_t length) override {
        writes.push_back(length);
        written.append(static_cast<const char*>(data), static_cast<size_t>(length));
    }
    // Returns fewer bytes than asked near the end and 0 once the data is used up.
    int64_t Read(void* buffer, int64_t length) override {
        char* out = static_cast<char*>(buffer);
        int64_t n = 0;
        for (; n < length && pos_ < data_.size(); ++n) out[n] = data_[pos_++];
        return n;
    }
    std::vector<int64_t> writes;
    std::string written;

private:
    std::string data_;
    size_t pos_ = 0;
};

// Besides text and code, the exception must carry an empty context.
template <typename F>
void ExpectThrows(F&& f, const char* message, int32_t code) {
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << message;
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString(message));
        EXPECT_EQ(e.Code(), code);
        EXPECT_TRUE(e.Context().IsEmpty());
    }
}

TEST(StreamBase, DefaultServicesNameWhatIsMissing) {
    // The base can be created on its own; a service that is not overridden throws code 1 and names
    // itself in the message. IsOpen is the exception and answers true.
    YStream s;
    char buffer[4];
    ExpectThrows([&] { s.GetSubstream(); }, "Service \"return substream\" is not implemented.", 1);
    ExpectThrows([&] { s.Write("x", 1); }, "Service \"write to stream\" is not implemented.", 1);
    ExpectThrows([&] { s.Read(buffer, 1); }, "Service \"read from stream\" is not implemented.", 1);
    ExpectThrows([&] { s.GetPosition(); }, "Service \"get stream position\" is not implemented.", 1);
    ExpectThrows([&] { s.Flush(); }, "Service \"flush stream\" is not implemented.", 1);
    ExpectThrows([&] { s.IsEnd(); }, "Service \"end of stream test\" is not implemented.", 1);
    ExpectThrows([&] { s.Truncate(); }, "Service \"truncate stream\" is not implemented.", 1);
    ExpectThrows([&] { s.GetSize(); }, "Service \"stream size detection\" is not implemented.", 1);
    EXPECT_TRUE(s.IsOpen());
    ExpectThrows([&] { s.Seek(-1, 1); }, "Service \"backward seek in a stream\" is not implemented.", 1);
    // The origin is checked by itself: an offset of 0 would need no movement, yet origin 3 throws
    // code 2.
    ExpectThrows([&] { s.Seek(0, 3); }, "Invalid seek origin.", 2);
    ExpectThrows([] { YStream::ThrowIncompleteRead(); }, "Could not read the required data from stream.", 256);
}

TEST(StreamBase, ForwardSeekReadsAndDiscards) {
    BareStream s(std::string(3000, 'a') + "b");
    // BareStream has no Seek, so the base can only get there by reading 3000 bytes and dropping
    // them; the next byte must be the 'b'.
    s.Seek(3000, 1);
    char c = 0;
    EXPECT_EQ(s.Read(&c, 1), 1);
    EXPECT_EQ(c, 'b');
    s.Seek(10, 1);  // past the end stops quietly
    EXPECT_EQ(s.Read(&c, 1), 0);
}

TEST(StreamBase, WriteZerosInPiecesOf1024) {
    BareStream s;
    s.WriteZeros(2500);
    EXPECT_EQ(s.writes, (std::vector<int64_t>{1024, 1024, 452}));
    EXPECT_EQ(s.written, std::string(2500, '\0'));
    // Neither zero nor a negative count may lead to a Write call, not even an empty one.
    s.WriteZeros(0);
    s.WriteZeros(-5);
    EXPECT_EQ(s.writes.size(), 3u);
}

TEST(StreamBase, WriteTextAndLines) {
    BareStream s;
    s.WriteText("caf\xE9");  // borrowed literal: its byte as stored
    // Three UTF-16 units: one for the first character and a surrogate pair for the second. They
    // become 2 and 4 bytes of UTF-8.
    const char16_t e[] = u"\u00E9\U0001F600";
    s.WriteText(YString(e, 3));  // UTF-8
    s.WriteLine("a", true);
    s.WriteLine("b", false);
    EXPECT_EQ(s.written,
              "caf\xE9\xC3\xA9\xF0\x9F\x98\x80"
              "a\nb\r\n");
}

TEST(StreamBase, DefaultReadLine) {
    const std::string line255(255, 'x');
    BareStream s(line255 + "\n" + "\r\n" + std::string("a\rb\0c\nlast", 10));
    char buffer[256];
    // The 255 characters and the terminator fill the buffer before the line feed is seen, so the
    // result is 1. The next call finds just that line feed and returns 0 with an empty text.
    EXPECT_EQ(s.ReadLine(buffer, 256), 1);
    EXPECT_EQ(std::string(buffer), line255);
    EXPECT_EQ(s.ReadLine(buffer, 256), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(s.ReadLine(buffer, 256), 0);  // CR LF alone is an empty line
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(s.ReadLine(buffer, 256), 0);  // a zero byte ends a line too
    // The carriage return inside "a\rb" is dropped as well, not only one before a line feed.
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(s.ReadLine(buffer, 256), 0);
    EXPECT_STREQ(buffer, "c");
    EXPECT_EQ(s.ReadLine(buffer, 256), 0);  // last line without a line feed
    EXPECT_STREQ(buffer, "last");
    EXPECT_EQ(s.ReadLine(buffer, 256), 2);
}

TEST(StreamBase, LineTexts) {
    BareStream s(std::string(255, 'y') + "\nlast");
    YString text;
    // The full first piece and the empty rest are joined into one line, so the next call gives
    // "last" and not an empty line.
    ASSERT_TRUE(YStream::TryReadLineText(s, text, false));
    EXPECT_EQ(text.Length(), 255);
    ASSERT_TRUE(YStream::TryReadLineText(s, text, false));
    EXPECT_EQ(text, YString("last"));
    EXPECT_FALSE(YStream::TryReadLineText(s, text, false));
    BareStream empty;
    ExpectThrows([&] { YStream::ReadLineText(empty, false); }, "Could not load a line from stream.", 256);

    // A UTF-8 line longer than one 256-byte piece is decoded whole: the two-byte character
    // straddles the piece boundary.
    BareStream utf8(std::string(254, 'z') + "\xC3\xA9" + "\n");
    const YString decoded = YStream::ReadLineText(utf8, true);
    ASSERT_EQ(decoded.Length(), 255);
    EXPECT_EQ(decoded[254], u'\u00E9');
}

TEST(StreamBase, ReadAllTextTurnsZerosIntoLineFeedsAndDropsControls) {
    // The length is passed because the data holds a zero byte. The nine bytes give seven
    // characters: the zero becomes a line feed, the carriage return and 0x01 vanish, the tab
    // stays, and 0xFF becomes U+00FF without UTF-8 decoding.
    BareStream s(std::string("\x41\x00\x42\x0D\x0A\x43\x09\x01\xFF", 9));
    YString text;
    YStream::ReadAllText(s, text, false);
    const char16_t expected[] = u"A\nB\nC\t\u00FF";
    EXPECT_EQ(text, YString(expected, 7));
}

TEST(StreamBase, Base64InTheFrameworkAlphabet) {
    char16_t out[8];
    const uint8_t abc[] = {'a', 'b', 'c'};
    ASSERT_EQ(Base64Encode(abc, 3, out), 4);
    EXPECT_EQ(YString(out, 4), YString("YWJj"));
    // The bits fall into the values 62, 63 and 60. In this alphabet 63 is '-' where standard
    // Base64 has '/', and 62 stays '+'.
    const uint8_t fbff[] = {0xFB, 0xFF};
    ASSERT_EQ(Base64Encode(fbff, 2, out), 4);
    EXPECT_EQ(YString(out, 4), YString("+-8="));
    const uint8_t one[] = {0x41};
    ASSERT_EQ(Base64Encode(one, 1, out), 4);
    EXPECT_EQ(YString(out, 4), YString("QQ=="));
}

TEST(StreamBase, DecodeTextToStream) {
    // With the flag set, a leading '$' marks Base64 and other text is hexadecimal; without it the
    // text is Base64. Missing padding and line breaks are accepted, and an odd last hexadecimal
    // digit is dropped. A character outside the alphabet costs its group of four: "QU!D" gives
    // nothing, and "QUJDQ/I" keeps just "ABC".
    struct Case {
        const char* text;
        bool dollar;
        std::string bytes;
    } cases[] = {
        {"$QUJD", true, "ABC"}, {"414243", true, "ABC"}, {"QUJD", false, "ABC"},        {"QUI=", false, "AB"},
        {"QUI", false, "AB"},   {"QU!D", false, ""},     {"QUJD\nQUI", false, "ABCAB"}, {"QUJDQ/I", false, "ABC"},
        {"41424", true, "AB"},  {"", true, ""},          {"$+-8=", true, "\xFB\xFF"},
    };
    for (const Case& c : cases) {
        BareStream s;
        EXPECT_EQ(DecodeTextToStream(s, c.text, c.dollar), static_cast<int32_t>(c.bytes.size())) << c.text;
        EXPECT_EQ(s.written, c.bytes) << c.text;
    }
    // Bad hexadecimal throws, unlike bad Base64, and the two bytes decoded before the bad pair
    // have already been written.
    BareStream partial;
    ExpectThrows([&] { DecodeTextToStream(partial, "4142X3", true); }, "Invalid character to be converted to a number.",
                 0);
    EXPECT_EQ(partial.written, "AB");
}

TEST(StreamBase, HexAndBase64TextsRoundTrip) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i * 7));
    BareStream source(bytes);
    YString hex;
    YStream::ReadAllHex(source, hex, false);
    ASSERT_EQ(hex.Length(), 2000);
    EXPECT_EQ(hex[0], u'0');
    // The second byte is 7, written as "07", so a dropped leading zero would show here.
    EXPECT_EQ(hex[3], u'7');
    BareStream back;
    EXPECT_EQ(YStream::WriteHexText(back, hex), 1000);
    EXPECT_EQ(back.written, bytes);

    YMemoryStream memory;
    memory.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    YString base64;
    YStream::ReadAllBase64(memory, base64, true, true);
    // The '$' in front is what lets the decoder below, called with its flag set, take the text as
    // Base64.
    EXPECT_EQ(base64[0], u'$');
    BareStream decoded;
    EXPECT_EQ(DecodeTextToStream(decoded, base64, true), 1000);
    EXPECT_EQ(decoded.written, bytes);
}

TEST(StreamBase, CompareContentsAndCopy) {
    std::string bytes(10000, '\0');
    // The period of 251 does not divide any power of two, so data shifted by a whole block would
    // not compare equal.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
    YMemoryStream a, b;
    a.Write(bytes.data(), 10000);
    b.Write(bytes.data(), 10000);
    a.Seek(0, 0);
    b.Seek(0, 0);
    EXPECT_EQ(YStream::CompareContents(a, b), 0);
    // Comparing reads both streams but puts their positions back.
    EXPECT_EQ(a.GetPosition(), 0);
    EXPECT_EQ(b.GetPosition(), 0);

    // Offset 9000 held 9000 % 251 = 215 in both streams; 255 in b makes a the smaller one, hence a
    // negative result.
    b.Seek(9000, 0);
    const uint8_t bigger = 0xFF;
    b.Write(&bigger, 1);
    b.Seek(0, 0);
    EXPECT_LT(YStream::CompareContents(a, b), 0);

    YMemoryStream copy;
    a.Seek(0, 0);
    EXPECT_EQ(CopyStreamBytes(a, copy, 7000), 7000);
    // Just 3000 bytes are left after the first 7000, and the result is the count really copied,
    // not the count asked for.
    EXPECT_EQ(CopyStreamBytes(a, copy, 1 << 20), 3000);
    copy.Seek(0, 0);
    a.Seek(0, 0);
    EXPECT_EQ(YStream::CompareContents(a, copy), 0);
}

TEST(StreamBase, CrtErrorText) {
    // The text is built from errno, so nothing that could change it may come between this line and
    // the call.
    errno = ENOENT;
    YString text;
    GetCrtErrorText(text);
    EXPECT_EQ(Ascii(text), "No such file or directory");
}

}  // namespace
