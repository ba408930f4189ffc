/*
 * Runs the text codecs over in-memory streams and compares what they read, write and refuse with
 * bytes and texts written out by hand. Reading goes from a stream through a YByteSource and
 * writing through a YByteSink, both of which work in a buffer that the test supplies. Tiny and odd
 * buffer sizes put refills and flushes inside lines, sequences and units, and the result has to be
 * the same at each size. A sink holds bytes back, so the tests flush it before they compare a
 * stream with the complete expected output.
 */
#include "io/text/text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/code_page_tables.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

namespace {

using Bytes = std::vector<uint8_t>;


Bytes ToBytes(const YByteBuffer& b) { return Bytes(b.data, b.data + b.size); }

YByteBuffer BufferOf(const Bytes& bytes) {
    YByteBuffer b(static_cast<int64_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), b.data);
    return b;
}

// A memory stream holding the bytes, positioned at its start.
struct Source {
    // Writing leaves the position behind the last byte, so the stream is rewound for the reader to
    // find the data.
    explicit Source(const Bytes& bytes) {
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(0, 0);
    }
    YMemoryStream stream;
};

Bytes EncodedBytes(YMemoryStream& stream) { return Bytes(stream.Data(), stream.Data() + stream.GetSize()); }

// Reads every line; each entry is the line and the result of ReadLine.
std::vector<std::pair<YString, bool>> ReadAllLines(const YCodec& codec, const Bytes& bytes, int32_t capacity) {
    Source source(bytes);
    std::vector<uint8_t> buffer(static_cast<size_t>(capacity));
    YByteSource reader(source.stream, buffer.data(), capacity);
    std::vector<std::pair<YString, bool>> lines;
    for (;;) {
        // The line starts with old content, so a ReadLine that appended to it or left it untouched
        // would show up in the entries.
        YString line("stale");
        bool more = codec.ReadLine(reader, line);
        lines.emplace_back(line, more);
        if (!more) return lines;
    }
}

// Comparing addresses shows that a look-up returns the one shared codec object and not an equal
// copy. Letter case does not matter, an empty name means the Ascii codec, and an alias leads to a
// codec with its own main name: latin2 reports ISO-8859-2.
TEST(Codec, FindByNameKnowsTheFixedNamesAndEveryCodePageName) {
    EXPECT_EQ(&YCodec::FindByName(YString()), &YCodec::Ascii());
    EXPECT_EQ(&YCodec::FindByName(YString("UTF-8")), &YCodec::Utf8());
    EXPECT_EQ(&YCodec::FindByName(YString("utf8")), &YCodec::Utf8());
    EXPECT_EQ(&YCodec::FindByName(YString::FromUtf16(u"utf16")), &YCodec::Utf16());
    EXPECT_EQ(&YCodec::FindByName(YString("UTF-16")), &YCodec::Utf16());
    EXPECT_EQ(YCodec::FindByName(YString("Windows-1251")).GetName(), YString("windows-1251"));
    EXPECT_EQ(YCodec::FindByName(YString("latin2")).GetName(), YString("ISO-8859-2"));
    EXPECT_EQ(YCodec::FindByName(YString("ISO-8859-1")).GetName(), YString("windows-1252"));
    EXPECT_EQ(YCodec::FindByName(YString("koi8-ru")).GetName(), YString("KOI8-U"));
    // Each list of names ends with a null pointer. As every alias must lead back to its own
    // table's codec, an alias listed in two tables would fail here for one of them.
    for (int32_t i = 0; i < kCodePageCount; ++i)
        for (const char* const* n = kCodePageTables[i].names; *n; ++n)
            EXPECT_EQ(&YCodec::FindByName(YString(*n)), &YCodePageCodec::At(i)) << *n;
}

// The name "ascii" is refused although there is an Ascii codec, which the empty name finds.
TEST(Codec, FindByNameRefusesUnknownNames) {
    for (const char* name : {"ascii", "ISO-8859-15"}) {
        try {
            YCodec::FindByName(YString(name));
            // With GoogleTest's default settings FAIL records the failure and returns from the
            // test, so the catch below sees just what FindByName throws.
            FAIL() << name;
        } catch (const YException& e) {
            YString expected("No codec found for encoding ");
            expected.Append(YString(name));
            expected.Append(YString("."));
            EXPECT_EQ(e.Message(), expected);
            EXPECT_EQ(e.Code(), 0);
        }
    }
}

// The header is the byte order mark FF FE of little-endian UTF-16. Wrong bytes and missing bytes
// are different errors: the first has code 0, the second is the stream's own error with code 256.
TEST(Codec, Utf16HeaderIsCheckedWhenRead) {
    YMemoryStream stream;
    YCodec::Utf16().WriteHeader(stream);
    EXPECT_EQ(EncodedBytes(stream), (Bytes{0xFF, 0xFE}));
    stream.Seek(0, 0);
    YCodec::Utf16().ReadHeader(stream);

    // The mark of big-endian text has the right length but the bytes swapped, so the comparison
    // fails and not the read.
    Source wrong(Bytes{0xFE, 0xFF});
    try {
        YCodec::Utf16().ReadHeader(wrong.stream);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 0);
    }
    Source shortOne(Bytes{0xFF});
    try {
        YCodec::Utf16().ReadHeader(shortOne.stream);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Could not read the required data from stream."));
        EXPECT_EQ(e.Code(), 256);
    }
    // The other codecs have no header.
    Source nothing(Bytes{});
    // The stream is empty, so a codec that tried to read a header here would throw.
    YCodec::Utf8().ReadHeader(nothing.stream);
    YCodec::Utf8().WriteHeader(nothing.stream);
    EXPECT_EQ(nothing.stream.GetSize(), 0);
}

// The bytes are a, CR, LF, b, LF, LF, c. The CR vanishes, the two adjacent LFs give an empty line
// that still counts as read, and c is a full line without a terminator. Only the call after it
// returns false.
TEST(Codec, LinesEndAtLineFeedOrZeroAndDropCarriageReturns) {
    const std::vector<std::pair<YString, bool>> expected = {{YString("a"), true},
                                                            {YString("b"), true},
                                                            {YString(), true},
                                                            {YString("c"), true},
                                                            {YString(), false}};
    const Bytes bytes = {0x61, 0x0D, 0x0A, 0x62, 0x0A, 0x0A, 0x63};
    Bytes utf16;
    // A zero high byte after each byte turns the ASCII text into little-endian UTF-16.
    for (uint8_t b : bytes) utf16.insert(utf16.end(), {b, 0});
    for (int32_t capacity : {1024, 3, 1}) {
        for (const YCodec* codec : {&YCodec::Ascii(), &YCodec::Utf8(), &YCodec::FindByName(YString("KOI8-R"))})
            EXPECT_EQ(ReadAllLines(*codec, bytes, capacity), expected) << capacity;
        // A UTF-16 unit takes two bytes, so the buffer of one byte is left out for this codec.
        if (capacity >= 2) {
            EXPECT_EQ(ReadAllLines(YCodec::Utf16(), utf16, capacity), expected) << capacity;
        }
    }
    // A unit split across refills of an odd-sized buffer, and a zero unit ending a line.
    EXPECT_EQ(ReadAllLines(YCodec::Utf16(), {0xAC, 0x20, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, 3),
              (std::vector<std::pair<YString, bool>>{{YString::FromUtf16(u"\u20ACA"), true},
                                                     {YString("B"), true},
                                                     {YString(), false}}));
}

TEST(Codec, Utf8LinesDecodeAsTheWholeTextDecoderDoes) {
    const Bytes bytes = {0xEF, 0xBB, 0xBF, 0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0x0A,  // BOM, A, é, U+1F600
                         0xC3, 0x41, 0x42, 0x00,                                            // interrupted
                         0x43, 0xE2, 0x82};                                                 // cut short
    // With 4 bytes to a refill, the sequence F0 9F 98 80 is split in the middle. The lone C3 ends
    // the third refill and the byte that interrupts it starts the fourth, so the decoder has to
    // carry its state across both.
    auto lines = ReadAllLines(YCodec::Utf8(), bytes, 4);
    // The checks below index the entries, so a wrong count must stop the test here.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].first, YString::FromUtf16(u"A\u00E9\U0001F600"));
    // The escape takes exactly four hex digits, so the literal is the three units U+0001, A and B.
    EXPECT_EQ(lines[1].first, YString::FromUtf16(u"\u0001AB"));  // the interrupting byte is kept
    EXPECT_EQ(lines[2].first, YString("C"));
    EXPECT_TRUE(lines[2].second);  // the incomplete sequence is dropped
    EXPECT_FALSE(lines[3].second);
}

TEST(Codec, LongLinesMixingAsciiRunsAndSequencesSurviveEveryRefillSize) {
    // Runs longer than a line's first storage, with sequences of 2, 3 and 4 bytes and carriage
    // returns at and around the ends of runs, read into one reused line while copies of earlier
    // lines are kept.
    const std::string run(150, 'x');
    // The C3 at the very end starts a sequence that never completes, and no line feed follows. The
    // last line is still returned, holding just the two runs.
    const std::string text = run + "\xC3\xA9" + run + "\r\xE2\x82\xAC\n" + "ab\tc\xF0\x9F\x98\x80" + run + "\n" + "\n" +
                             "short\r\n" + run + run + "\xC3";
    const Bytes bytes(text.begin(), text.end());
    const std::u16string wide(150, u'x');
    const std::vector<YString> expected = {YString::FromUtf16(wide + u"\u00E9" + wide + u"\u20AC"),
                                           YString::FromUtf16(u"ab\tc\U0001F600" + wide), YString(), YString("short"),
                                           YString::FromUtf16(wide + wide)};
    // The sizes 1 to 5 place refill boundaries inside the sequences, while 64 and 1024 let long
    // runs be taken from one buffer.
    for (int32_t capacity : {1, 2, 3, 4, 5, 7, 64, 1024}) {
        Source source(bytes);
        std::vector<uint8_t> buffer(static_cast<size_t>(capacity));
        YByteSource reader(source.stream, buffer.data(), capacity);
        YString line("stale");
        std::vector<YString> kept;
        // Odd sizes keep shared copies; even ones deep copies, so the line's storage is reused.
        while (YCodec::Utf8().ReadLine(reader, line))
            kept.push_back(capacity % 2 ? line : YString(line.Units(), line.Length()));
        EXPECT_EQ(kept, expected) << capacity;
        // The call that returns false also empties the line, so it does not keep the last text.
        EXPECT_TRUE(line.IsEmpty()) << capacity;
    }
    // The byte codecs take the same runs.
    const std::string latin = run + "\xE9\r" + run + "\n";
    Source source(Bytes(latin.begin(), latin.end()));
    uint8_t buffer[7];
    YByteSource reader(source.stream, buffer, sizeof buffer);
    YString line;
    ASSERT_TRUE(YCodec::Ascii().ReadLine(reader, line));
    EXPECT_EQ(line, YString::FromUtf16(wide + u"\u00E9" + wide));
}

// A character without a byte in the code page is left out when encoding: of the euro sign, U+0100
// and x, just 0x80 and x remain. Passing true adds a zero byte, and decoding stops at the first
// zero byte.
TEST(Codec, CodePagesDecodeAndEncodeTheirCharacters) {
    const YCodec& cp1252 = YCodec::FindByName(YString("windows-1252"));
    EXPECT_EQ(cp1252.Decode(BufferOf({0x80})), YString::FromUtf16(u"\u20AC"));
    EXPECT_EQ(ToBytes(cp1252.Encode(YString::FromUtf16(u"\u20AC\u0100x"), false)), (Bytes{0x80, 'x'}));
    EXPECT_EQ(ToBytes(cp1252.Encode(YString("ab"), true)), (Bytes{'a', 'b', 0}));
    EXPECT_EQ(YCodec::FindByName(YString("KOI8-R")).Decode(BufferOf({0xC1})), YString::FromUtf16(u"\u0430"));
    EXPECT_EQ(cp1252.Decode(BufferOf({'a', 0, 'b'})), YString("a"));

    // The code pages that follow older editions of their standards.
    struct {
        const char* name;
        uint8_t byte;
        char16_t character;
    } departures[] = {{"ISO-8859-7", 0xA4, 0xFFFD}, {"ISO-8859-7", 0xAA, 0xFFFD},  {"ISO-8859-7", 0xE1, 0x03B1},
                      {"ISO-8859-8", 0xAF, 0x203E}, {"ISO-8859-8", 0xFD, 0xFFFD},  {"hp-roman8", 0x80, 0xFFFD},
                      {"hp-roman8", 0x9F, 0xFFFD},  {"Apple Roman", 0xDB, 0x20AC}, {"KOI8-U", 0xA4, 0x0454}};
    // A byte that the code page leaves unassigned decodes to U+FFFD, so the table's entries with
    // that value check for gaps.
    for (auto& d : departures)
        EXPECT_EQ(YCodec::FindByName(YString(d.name)).Decode(BufferOf({d.byte})).CharAt(0), d.character) << d.name;
}

TEST(Codec, EveryCodePageRoundTripsItsAssignedBytes) {
    for (int32_t i = 0; i < kCodePageCount; ++i) {
        const YCodePageCodec& codec = YCodePageCodec::At(i);
        Bytes all, assigned;
        // Zero is left out because decoding would stop there, so 255 characters are expected.
        for (int b = 1; b < 256; ++b) {
            all.push_back(static_cast<uint8_t>(b));
            // A table covers just the upper half, so byte 0xA4 is looked up at index 36. The bytes
            // below 128 stand for themselves.
            if (b < 128 || kCodePageTables[i].table[b - 128] != 0xFFFD) assigned.push_back(static_cast<uint8_t>(b));
        }
        YString text = codec.Decode(BufferOf(all));
        ASSERT_EQ(text.Length(), 255);
        // Unassigned bytes decode to U+FFFD, which no byte stands for when encoding.
        EXPECT_EQ(ToBytes(codec.Encode(text, false)), assigned) << codec.GetName().Length() << " #" << i;

        YMemoryStream out;
        // The sink's buffer is far smaller than the text, so WriteText has to pass it on several
        // times.
        uint8_t buffer[16];
        YByteSink sink(out, buffer, sizeof buffer);
        codec.WriteText(sink, text);
        sink.Flush();
        EXPECT_EQ(EncodedBytes(out), assigned) << "#" << i;
    }
}

TEST(Codec, Utf8AndUtf16RoundTrip) {
    YString text = YString::FromUtf16(u"K\u00F6ln \u20AC \U0001F600");
    EXPECT_EQ(YCodec::Utf8().Decode(YCodec::Utf8().Encode(text, true)), text);
    YByteBuffer wide = YCodec::Utf16().Encode(text, true);
    // The text has 9 units, as the last character is a surrogate pair, so 18 bytes and a zero unit
    // of two bytes make 20.
    EXPECT_EQ(wide.size, 2 * text.Length() + 2);
    EXPECT_EQ(wide.data[wide.size - 1], 0);
    EXPECT_EQ(wide.data[wide.size - 2], 0);
    // The buffer still has its zero unit at the end, which must not become a character of the
    // decoded text.
    EXPECT_EQ(YCodec::Utf16().Decode(wide), text);
    EXPECT_EQ(YCodec::Utf16().Decode(BufferOf({0x41, 0x00, 0x42})), YString("A"));  // odd byte ignored
    EXPECT_EQ(ToBytes(YCodec::Utf16().Encode(YString("\xE9"), false)), (Bytes{0xE9, 0x00}));
}

// Encode turns U+0101 into a plain a, and U+4E2D, which has no such base letter, into its low byte
// 2D. WriteLine keeps the low byte in both cases, so the same U+0101 is written as 01.
TEST(Codec, AsciiEncodeFoldsButWriteTextDoesNot) {
    struct {
        char16_t c;
        uint8_t encoded;
    } cases[] = {{0x00E9, 0xE9}, {0x0101, 'a'}, {0x4E2D, 0x2D}, {0x0041, 'A'}};
    for (auto& c : cases)
        EXPECT_EQ(ToBytes(ToLatin1(YString::FromUtf16(std::u16string(1, c.c)), false)), Bytes{c.encoded});
    EXPECT_EQ(ToBytes(YCodec::Ascii().Encode(YString("x\xFF"), true)), (Bytes{'x', 0xFF, 0}));

    YMemoryStream out;
    uint8_t buffer[8];
    YByteSink sink(out, buffer, sizeof buffer);
    YCodec::Ascii().WriteLine(sink, YString::FromUtf16(u"\u0101\u00E9"));
    sink.Flush();
    EXPECT_EQ(EncodedBytes(out), (Bytes{0x01, 0xE9, '\n'}));
    EXPECT_EQ(YCodec::Ascii().Decode(BufferOf({'h', 0xE9, 0, 'x'})), YString("h\xE9"));
}

TEST(Codec, SinkPassesFullBuffersOnAndWritesLargeBlocksDirectly) {
    YMemoryStream out;
    uint8_t buffer[4];
    YByteSink sink(out, buffer, sizeof buffer);
    for (uint8_t b : {1, 2, 3}) sink.PutByte(b);
    // Three bytes are the most this buffer of four holds back, so nothing has reached the stream
    // yet.
    EXPECT_EQ(out.GetSize(), 0);
    sink.PutByte(4);  // the buffer held capacity - 1 bytes: they go first
    EXPECT_EQ(EncodedBytes(out), (Bytes{1, 2, 3}));
    EXPECT_EQ(sink.fill, 1);

    // The waiting byte 4 has to go out before the block, or the bytes would change order in the
    // stream.
    WriteToBuffer(YString("abc"), sink, true);  // 1 + 4 bytes do not stay below 4
    EXPECT_EQ(EncodedBytes(out), (Bytes{1, 2, 3, 4, 'a', 'b', 'c', 0}));
    // The block went straight to the stream and left nothing in the buffer, so no flush is needed
    // before the comparison.
    EXPECT_EQ(sink.fill, 0);

    YMemoryStream second;
    uint8_t big[16];
    YByteSink roomy(second, big, sizeof big);
    WriteToBuffer(YString("abc"), roomy, true);  // a borrowed text of 3 bytes with its zero
    // Three letters and the zero make 4 bytes, which stay below 16 and so remain in the buffer.
    EXPECT_EQ(roomy.fill, 4);
    EXPECT_EQ(Bytes(big, big + 4), (Bytes{'a', 'b', 'c', 0}));
    WriteToBuffer(YString::FromUtf16(u"\u00E9"), roomy, false);  // other texts as UTF-8
    EXPECT_EQ(Bytes(big + 4, big + 6), (Bytes{0xC3, 0xA9}));
}

TEST(Codec, Utf8WriteTextGivesTheBytesOfEncodeForEveryBufferSize) {
    // ASCII runs around sequences, a surrogate pair, a lone high surrogate before a unit, a lone
    // low surrogate, raw-byte escapes (U+10FE2E stands for no byte, U+10FEE9 for 0xE9) and a high
    // surrogate at the very end; then a borrowed Latin-1 text.
    const std::u16string wide = std::u16string(70, u'a') + u"\u00E9bc\u20AC\U0001F600d" + u'\xD800' + u"ef" + u'\xDC00' +
                                u"\U0010FE2E\U0010FEE9" + std::u16string(40, u'g') + u'\xD800';
    for (const YString& text : {YString::FromUtf16(wide), YString("plain \xE9 latin")}) {
        // The encoder for whole texts gives the expected bytes, so both ways of encoding have to
        // treat lone surrogates and escapes alike.
        const Bytes expected = ToBytes(YUtf8Codec::Encode(text, false));
        // With 1 or 2 bytes the buffer is smaller than a single three or four byte sequence.
        for (int32_t capacity : {1, 2, 5, 1024}) {
            YMemoryStream out;
            std::vector<uint8_t> buffer(static_cast<size_t>(capacity));
            YByteSink sink(out, buffer.data(), capacity);
            YCodec::Utf8().WriteText(sink, text);
            sink.Flush();
            EXPECT_EQ(EncodedBytes(out), expected) << capacity;
        }
    }
}

// The storing codec writes what EncodeStored gives, and its lines read back the raw-byte escapes
// (a path that is not UTF-8) as they were; it reads as the plain codec does.
TEST(Codec, TheStoringUtf8CodecKeepsRawByteEscapes) {
    // E9 before a slash and FF are not valid UTF-8 and become escapes, while C3 A9 is a proper
    // sequence, so the text mixes both. The run of 70 letters is longer than the two smaller
    // buffers.
    const YString text = FromNative(std::string(70, 'a') + "/r_caf\xE9/\xFF\xC3\xA9");
    const YByteBuffer stored = YUtf8Codec::EncodeStored(text, false);
    for (int32_t capacity : {1, 5, 1024}) {
        YMemoryStream out;
        std::vector<uint8_t> buffer(static_cast<size_t>(capacity));
        YByteSink sink(out, buffer.data(), capacity);
        YCodec::Utf8Stored().WriteText(sink, text);
        sink.Flush();
        EXPECT_EQ(EncodedBytes(out), Bytes(stored.data, stored.data + stored.size)) << capacity;
    }
    EXPECT_EQ(ToBytes(YCodec::Utf8Stored().Encode(text, false)), Bytes(stored.data, stored.data + stored.size));
    YMemoryStream in;
    in.Write(stored.data, stored.size);
    // The line feed ends the line, so one ReadLine returns the whole stored text.
    in.Write("\n", 1);
    in.Seek(0, 0);
    uint8_t buffer[16];
    YByteSource source(in, buffer, sizeof buffer);
    YString line;
    ASSERT_TRUE(YCodec::Utf8Stored().ReadLine(source, line));
    // Comparing the native forms shows that the path comes back byte for byte, which is what
    // opening the file again depends on.
    EXPECT_EQ(ToNative(line), ToNative(text));
    // The usual name leads to the plain codec and not to the storing one.
    EXPECT_EQ(&YCodec::FindByName(YString("utf-8")), &YCodec::Utf8());
}

TEST(Codec, Utf16WriteTextKeepsUnitsWhole) {
    YMemoryStream out;
    // Two units fill 4 of the 5 bytes, so the third would be cut in half if the sink split it.
    uint8_t buffer[5];
    YByteSink sink(out, buffer, sizeof buffer);
    YCodec::Utf16().WriteText(sink, YString::FromUtf16(u"\u20ACab"));
    sink.Flush();
    EXPECT_EQ(EncodedBytes(out), (Bytes{0xAC, 0x20, 'a', 0, 'b', 0}));
}

// ReadLine reports the end of the data by returning false, whereas a direct Refill on an exhausted
// stream throws.
TEST(Codec, RefillWithoutDataThrows) {
    Source empty(Bytes{});
    uint8_t buffer[4];
    YByteSource source(empty.stream, buffer, sizeof buffer);
    try {
        source.Refill();
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("No more data in source stream."));
        EXPECT_EQ(e.Code(), 256);
    }
}

}  // namespace
