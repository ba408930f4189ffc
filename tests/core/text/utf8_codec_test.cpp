#include "core/text/base_letter.h"
#include "core/base/byte_buffer.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "tests/core/text_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace veltrane;

namespace {

std::u16string Decode(const std::vector<uint8_t>& bytes) {
    return U16(YUtf8Codec::Decode(bytes.data(), static_cast<int64_t>(bytes.size())));
}

// The bytes of YUtf8Codec::Encode, which ToNative must give too.
std::vector<uint8_t> Encode(const YString& text, bool terminate = false) {
    YByteBuffer b = YUtf8Codec::Encode(text, terminate);
    std::vector<uint8_t> bytes(b.data, b.data + b.size);
    const std::string native = ToNative(text);
    EXPECT_EQ(std::vector<uint8_t>(native.begin(), native.end()),
              std::vector<uint8_t>(bytes.begin(), bytes.end() - (terminate ? 1 : 0)));
    return bytes;
}

TEST(BaseLetter, FoldsAccentedLettersOnly) {
    struct Case {
        char16_t in, out;
    } cases[] = {
        {u'A', u'A'},     {0x00BF, 0x00BF}, {0x00C0, u'A'},   {0x00C9, u'E'},   {0x00E7, u'c'},   {0x00E9, u'e'},
        {0x00C6, 0x00C6}, {0x0130, u'I'},   {0x1E9B, 0x017F}, {0x2260, u'='},   {0x304C, 0x304B}, {0xFB4E, 0x05E4},
        {0x212B, 0x212B}, {0x0344, 0x0344}, {0xAC00, 0xAC00}, {0xFF21, 0xFF21}, {0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(FoldToBaseLetter(c.in), c.out) << std::hex << int(c.in);
}

TEST(HexDigit, ValuesAndRejects) {
    EXPECT_EQ(HexDigitValue(u'0'), 0);
    EXPECT_EQ(HexDigitValue(u'9'), 9);
    EXPECT_EQ(HexDigitValue(u'A'), 10);
    EXPECT_EQ(HexDigitValue(u'f'), 15);
    for (char16_t bad : {u'g', u'G', u'/', u':', u'@', u' ', char16_t(0xFF10)}) {
        try {
            HexDigitValue(bad);
            ADD_FAILURE() << "no throw for " << int(bad);
        } catch (const YException& e) {
            EXPECT_EQ(U16(e.Message()), u"Invalid character to be converted to a number.");
            EXPECT_EQ(e.Code(), 0);
        }
    }
}

TEST(Utf8Decode, WellFormedAndBrokenInput) {
    struct Case {
        std::vector<uint8_t> in;
        std::u16string out;
    } cases[] = {
        {{0xEF, 0xBB, 0xBF, 0x41}, u"A"},
        {{0x41, 0xEF, 0xBB, 0xBF, 0x42}, u"AB"},  // a BOM anywhere is dropped
        {{0xC3, 0xA9}, u"\u00E9"},
        {{0xE2, 0x82, 0xAC}, u"\u20AC"},
        {{0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},
        {{0xF4, 0x8F, 0xBF, 0xBF}, u"\U0010FFFF"},
        {{0xC3, 0x41, 0x42}, u"\u0001AB"},                  // interrupted: the 'A' stays
        {{'c', 'a', 'f', 0xE9, '/', 'h'}, u"caf\u0001/h"},  // ... and so does a separator
        {{0xE2, 0x82, 0xC3, 0xA9}, u"\u0001\u00E9"},        // the interrupting byte starts anew
        {{0xE2, 0x82}, u""},                                // cut short at the end: dropped
        {{0x41, 0x00, 0x42}, u"A"},                         // zero ends the text
        {{0xC3, 0x00, 0x42}, u""},                          // ... inside a sequence too
        {{0x80, 0xBF, 0xF8, 0xFF, 0x41}, u"A"},             // stray bytes skipped
        {{0xC0, 0x80}, u"\uFFFD"},                          // over-long zero
        {{0xC1, 0xBF}, u"\uFFFD"},                          // over-long 2-byte
        {{0xE0, 0x80, 0xAF}, u"\uFFFD"},                    // over-long 3-byte
        {{0xF0, 0x8F, 0xBF, 0xBF}, u"\uFFFD"},              // over-long 4-byte
        {{0xED, 0xA0, 0x80}, u"\uFFFD"},                    // encoded surrogate
        {{0xED, 0xBF, 0xBF, 0x41}, u"\uFFFDA"},
        {{0xF4, 0x90, 0x80, 0x80}, u"\uFFFD"},  // above U+10FFFF
        {{0xF7, 0xBF, 0xBF, 0xBF}, u"\uFFFD"},
        {{}, u""},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.in), c.out);
}

TEST(Utf8Decode, StreamingDecoderGivesTheInterruptingByteItsOwnUnits) {
    YUtf8Decoder decoder;
    char16_t units[2];
    EXPECT_EQ(decoder.Put(0xE2, units), 0);
    ASSERT_EQ(decoder.Put('/', units), 2);
    EXPECT_EQ(units[0], 0x0001);
    EXPECT_EQ(units[1], u'/');
    EXPECT_EQ(decoder.Put(0xC3, units), 0);
    EXPECT_EQ(decoder.Put(0xF0, units), 1);  // a new lead byte: U+0001, then it waits itself
    EXPECT_TRUE(decoder.InSequence());
}

TEST(Utf8Decode, FromByteBufferAndLongInput) {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "\xC3\xA9x";
    YByteBuffer b = YByteBuffer::Borrow(s.data(), static_cast<int64_t>(s.size()));
    YString t = YUtf8Codec::Decode(b);
    ASSERT_EQ(t.Length(), 200);
    EXPECT_EQ(t[198], 0x00E9);
    EXPECT_EQ(t[199], u'x');
}

TEST(Utf8Encode, CodePointsSurrogatesAndRawBytes) {
    using V = std::vector<uint8_t>;
    EXPECT_EQ(Encode(Wide(u"\u00E9")), (V{0xC3, 0xA9}));
    EXPECT_EQ(Encode(Wide(u"\U0001F600x")), (V{0xF0, 0x9F, 0x98, 0x80, 0x78}));
    EXPECT_EQ(Encode(Wide(u"\u20AC")), (V{0xE2, 0x82, 0xAC}));
    EXPECT_EQ(Encode(Wide(u"\U0010FE00")), (V{0xF4, 0x8F, 0xB8, 0x80}));    // below the escapes
    EXPECT_EQ(Encode(YString("caf\xE9")), (V{'c', 'a', 'f', 0xC3, 0xA9}));  // borrowed Latin-1
    EXPECT_EQ(Encode(YString("ab"), true), (V{'a', 'b', 0}));
    EXPECT_EQ(Encode(YString(""), true), V{0});
    EXPECT_EQ(Encode(YString("")), V{});
}

// Names and header lines are made of these bytes: no text may reach '.', '/', '\', CR, LF or NUL
// but through those characters themselves.
TEST(Utf8Encode, EscapesStandOnlyForHighBytesAndLoneSurrogatesBecomeReplacements) {
    using V = std::vector<uint8_t>;
    const V fffd{0xEF, 0xBF, 0xBD};
    auto join = [](std::initializer_list<V> parts) {
        V all;
        for (const V& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const char16_t high = 0xD800, low = 0xDC00;
    struct Case {
        std::u16string text;
        V expected;
    };
    for (const Case& c : {
             // An archive entry "../name" in disguise: U+10FE2E U+10FE2E U+10FE2F, then the name.
             Case{Decode({0xF4, 0x8F, 0xB8, 0xAE, 0xF4, 0x8F, 0xB8, 0xAE, 0xF4, 0x8F, 0xB8, 0xAF, 'n'}),
                  join({fffd, fffd, fffd, {'n'}})},
             Case{u"\U0010FE0D\U0010FE0A", join({fffd, fffd})},                      // CR LF in a header line
             Case{u"\U0010FE5C\U0010FE00", join({fffd, {0xF4, 0x8F, 0xB8, 0x80}})},  // '\'; U+10FE00 is a character
             Case{u"\U0010FE01\U0010FE7F\U0010FE80\U0010FEFF", join({fffd, fffd, {0x80, 0xFF}})},
             Case{std::u16string(u"..") + low, join({{'.', '.'}, fffd})},      // stays a name, never ".."
             Case{std::u16string(1, high) + u"/x", join({fffd, {'/', 'x'}})},  // the unit after it is kept
             Case{std::u16string(u"a") + high, join({{'a'}, fffd})},
             Case{std::u16string{low, high, low}, join({fffd, {0xF0, 0x90, 0x80, 0x80}})},
             Case{std::u16string{high, high, low}, join({fffd, {0xF0, 0x90, 0x80, 0x80}})},
         }) {
        EXPECT_EQ(Encode(Wide(c.text)), c.expected);
    }
}

// A stored text keeps its raw-byte escapes: each is written as its own code point, which the
// decoder reads back as the same escape, so a name that is not UTF-8 comes back byte for byte;
// the text for the system still has the byte itself.
TEST(Utf8EncodeStored, RawByteEscapesComeBackFromTheDecoder) {
    using V = std::vector<uint8_t>;
    const auto stored = [](const YString& text) {
        const YByteBuffer b = YUtf8Codec::EncodeStored(text, false);
        return V(b.data, b.data + b.size);
    };
    EXPECT_EQ(stored(FromNative("caf\xE9/x")), (V{'c', 'a', 'f', 0xF4, 0x8F, 0xBB, 0xA9, '/', 'x'}));
    EXPECT_EQ(Encode(FromNative("caf\xE9/x")), (V{'c', 'a', 'f', 0xE9, '/', 'x'}));
    // The rest as Encode writes it: characters, replacements, escapes of plain ASCII.
    for (const std::u16string& text :
         {std::u16string(u"\u00E9\U0001F600\U0010FE00"), std::u16string(u"\U0010FE2Ea") + char16_t(0xD800) + u"/"}) {
        const YByteBuffer plain = YUtf8Codec::Encode(Wide(text), true);
        EXPECT_EQ(stored(Wide(text)), V(plain.data, plain.data + plain.size - 1));
    }
    const YByteBuffer terminated = YUtf8Codec::EncodeStored(YString("ab"), true);
    EXPECT_EQ(V(terminated.data, terminated.data + terminated.size), (V{'a', 'b', 0}));

    std::string every = "/r_caf\xE9/home/";
    for (int b = 0x80; b <= 0xFF; ++b) every += {'x', static_cast<char>(b), '/'};
    every += "\xC3/\xE2\x82/\xF4\x8F\xBA\x80";
    const V bytes = stored(FromNative(every));
    EXPECT_EQ(ToNative(YUtf8Codec::Decode(bytes.data(), static_cast<int64_t>(bytes.size()))), every);
}

TEST(Utf8, RoundTripsEveryCodePoint) {
    std::u16string all;
    for (uint32_t c = 1; c < 0x110000; c += (c < 0x800 ? 1 : 37)) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF || (c >= 0x10FE01 && c <= 0x10FEFF)) continue;
        if (c < 0x10000) {
            all.push_back(static_cast<char16_t>(c));
        } else {
            all.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    YByteBuffer bytes = YUtf8Codec::Encode(Wide(all), false);
    EXPECT_TRUE(U16(YUtf8Codec::Decode(bytes)) == all);  // too long to print
}

// Names the system reports come back to it byte for byte, whatever they hold.
TEST(Native, EveryNameRoundTripsAndBrokenBytesBecomeEscapes) {
    const std::string cases[] = {
        "caf\xE9/home",                      // Latin-1 before a separator
        "caf\xE9",                           // ... at the end
        "\xC3/\xE2\x82/\xF0\x9F\x98/x",      // sequences cut short by separators
        "\x80\xBF\xF8\xFF\xFE",              // stray bytes
        "\xC0\xAF\xE0\x80\xAF",              // over-long '/' forms
        "\xED\xA0\x80\xED\xBF\xBF",          // encoded surrogates
        "\xF4\x90\x80\x80",                  // above U+10FFFF
        "\xF4\x8F\xB8\xAE\xF4\x8F\xBA\x80",  // the encodings of escapes themselves
        "\xEF\xBB\xBF"
        "a\xEF\xBB\xBF",  // byte-order marks stay
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xB8\x80",
        "",
    };
    for (const std::string& name : cases) EXPECT_EQ(ToNative(FromNative(name)), name) << name;

    // Every pair of bytes, and each byte before a separator.
    for (int a = 0; a < 256; ++a) {
        for (int b = 1; b < 256; ++b) {
            const std::string name{static_cast<char>(a == 0 ? 'x' : a), static_cast<char>(b)};
            ASSERT_EQ(ToNative(FromNative(name)), name) << a << " " << b;
        }
    }

    EXPECT_EQ(U16(FromNative("caf\xE9/home")), u"caf\U0010FEE9/home");
    EXPECT_EQ(U16(FromNative("\xE2\x82/")), u"\U0010FEE2\U0010FE82/");
    EXPECT_EQ(U16(FromNative("\xC3\xA9\xF0\x9F\x98\x80")), u"\u00E9\U0001F600");
    EXPECT_EQ(U16(FromNative("\xF4\x8F\xB8\xAE")), u"\U0010FEF4\U0010FE8F\U0010FEB8\U0010FEAE");
}

TEST(ByteBuffer, ResizeKeepsLeadingBytes) {
    YByteBuffer b(4);
    std::memcpy(b.data, "abcd", 4);
    b.Resize(2);
    ASSERT_EQ(b.size, 2);
    EXPECT_EQ(std::memcmp(b.data, "ab", 2), 0);
    b.Resize(1000);
    ASSERT_EQ(b.size, 1000);
    EXPECT_EQ(std::memcmp(b.data, "ab", 2), 0);
    b.Resize(0);
    EXPECT_EQ(b.size, 0);
}

TEST(ByteBuffer, ResizeOfBorrowedBlockCopiesIt) {
    char outside[4] = {'w', 'x', 'y', 'z'};
    YByteBuffer b = YByteBuffer::Borrow(outside, 4);
    b.Resize(6);
    EXPECT_FALSE(b.borrowed);
    EXPECT_NE(static_cast<void*>(b.data), static_cast<void*>(outside));
    EXPECT_EQ(std::memcmp(b.data, "wxyz", 4), 0);
    b.data[0] = 'Q';
    EXPECT_EQ(outside[0], 'w');
}

TEST(ByteBuffer, GetStringLength) {
    char bytes[] = {'a', 'b', 0, 0, 'c'};
    YByteBuffer b = YByteBuffer::Borrow(bytes, 5);
    EXPECT_EQ(b.GetStringLength(0), 2);
    EXPECT_EQ(b.GetStringLength(2), 0);
    EXPECT_EQ(b.GetStringLength(3), 0);
    struct Bad {
        int64_t offset;
        const char16_t* message;
    } bad[] = {
        {5, u"Invalid buffer GetStringLength call."},
        {-1, u"Invalid buffer GetStringLength call."},
        {4, u"Not a terminated string for GetStringLength."},
    };
    for (const Bad& c : bad) {
        try {
            b.GetStringLength(c.offset);
            ADD_FAILURE() << c.offset;
        } catch (const YException& e) {
            EXPECT_EQ(U16(e.Message()), c.message);
            EXPECT_EQ(e.Code(), 0);
        }
    }
}

TEST(ByteBufferPool, RecordsAreReusedAndBlocksFreed) {
    YByteBuffer* a = ByteBufferPool::Allocate();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->data, nullptr);
    a->Resize(64);  // owned block: freed by Free (ASan reports a leak otherwise)
    ByteBufferPool::Free(a);
    YByteBuffer* b = ByteBufferPool::Allocate();
    EXPECT_EQ(b, a);
    EXPECT_EQ(b->data, nullptr);
    EXPECT_EQ(b->size, 0);
    char outside[3];
    *b = YByteBuffer::Borrow(outside, 3);
    ByteBufferPool::Free(b);  // a borrowed block is left alone
    ByteBufferPool::Free(nullptr);
}

}  // namespace
