/*
 * Checks how a YVariant is stored as bytes, read back, converted, compared and copied. A stored
 * value is a tag byte followed by its content, with numbers and sizes in little-endian order. The
 * helpers write a variant through a sink into memory and read one from a byte buffer, so a test
 * can compare exact bytes as well as the value that returns. Reading takes a start offset and
 * returns the offset behind the value, and a failed read has to leave the variant as it was. The
 * conversion tests fix the rules for rounding, limits and malformed text.
 */
#include "io/text/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "io/compression/zlib_stream.h"
#include "io/text/text_codec.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

namespace {

using Bytes = std::vector<uint8_t>;


// This and the next four helpers wrap a setter so that a variant can be written inside an
// expression or a table.
YVariant Int64(int64_t v) {
    YVariant x;
    x.SetInt64(v);
    return x;
}
YVariant Int32(int32_t v) {
    YVariant x;
    x.SetInt32(v);
    return x;
}
YVariant Float(float v) {
    YVariant x;
    x.SetFloat(v);
    return x;
}
YVariant Double(double v) {
    YVariant x;
    x.SetDouble(v);
    return x;
}
YVariant Text(const YString& t) {
    YVariant x;
    x.SetText(t);
    return x;
}

// A small capacity makes the value larger than the sink's buffer. The flush has to come before the
// copy, since short values would otherwise still wait in the sink.
Bytes Binary(const YVariant& v, int64_t capacity = 1024) {
    YMemoryStream out;
    std::vector<uint8_t> buffer(static_cast<size_t>(capacity));
    YByteSink sink(out, buffer.data(), capacity);
    v.Write(sink);
    sink.Flush();
    return Bytes(out.Data(), out.Data() + out.GetSize());
}

YByteBuffer ByteBufferOf(const Bytes& bytes) {
    YByteBuffer b(static_cast<int64_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), b.data);
    return b;
}

// The source buffer is gone when the function returns, so the variant must not refer to its bytes.
// If asked for, end receives the offset behind the value.
YVariant ReadBack(const Bytes& bytes, int64_t* end = nullptr) {
    YVariant v;
    YByteBuffer source = ByteBufferOf(bytes);
    int64_t e = v.Read(source, 0);
    if (end) *end = e;
    return v;
}

// ADD_FAILURE lets the function go on, so the check that the old text was kept runs even when
// nothing was thrown.
void ExpectReadBackThrows(const Bytes& bytes, const char* message) {
    YVariant v = Text(YString("kept"));
    YByteBuffer source = ByteBufferOf(bytes);
    try {
        v.Read(source, 0);
        ADD_FAILURE() << "no exception for " << message;
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString(message));
        EXPECT_EQ(e.Code(), 0);
    }
    EXPECT_EQ(v.ToString(), YString("kept"));  // unchanged after a failed read
}

// The width follows from the value and not from the setter: each case is set as 64 bits. 300 is
// 0x012C and is stored as 2C 01, and -129 no longer fits 8 bits and becomes 7F FF. Reading gives
// the narrow kind, so a caller must not expect the original kind to return.
TEST(Variant, IntegersTakeTheSmallestWidthThatHoldsThem) {
    struct {
        int64_t value;
        Bytes bytes;
        YVariant::Kind readBack;
    } cases[] = {
        {300, {0x32, 0x2C, 0x01}, YVariant::kInt16},
        {-1, {0x31, 0xFF}, YVariant::kInt8},
        {127, {0x31, 0x7F}, YVariant::kInt8},
        {-129, {0x32, 0x7F, 0xFF}, YVariant::kInt16},
        {70000, {0x34, 0x70, 0x11, 0x01, 0x00}, YVariant::kInt32},
        {2147483648LL, {0x38, 0, 0, 0, 0x80, 0, 0, 0, 0}, YVariant::kInt64},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Binary(Int64(c.value)), c.bytes) << c.value;
        int64_t end;
        YVariant back = ReadBack(c.bytes, &end);
        EXPECT_EQ(back.GetKind(), c.readBack);
        EXPECT_EQ(back.ToInt64(), c.value);
        // The end offset counts the tag byte too, so it equals the whole length.
        EXPECT_EQ(end, static_cast<int64_t>(c.bytes.size()));
    }
}

// A text in Latin-1 range takes one byte per character and ends with a zero. Others are UTF-8
// behind a four byte count, without a zero at the end. The count is in bytes and not characters: 5
// and the euro sign take 1 + 3 = 4.
TEST(Variant, TextsAreLatin1WhenTheyCanBeAndUtf8Otherwise) {
    YVariant latin = Text(YString::FromUtf16(u"\u00FCber\u00DF"));
    EXPECT_EQ(Binary(latin), (Bytes{0x73, 0xFC, 'b', 'e', 'r', 0xDF, 0x00}));
    EXPECT_EQ(ReadBack(Binary(latin)).ToString(), YString::FromUtf16(u"\u00FCber\u00DF"));

    YVariant euro = Text(YString::FromUtf16(u"5\u20AC"));
    EXPECT_EQ(Binary(euro), (Bytes{0x75, 4, 0, 0, 0, '5', 0xE2, 0x82, 0xAC}));
    EXPECT_EQ(ReadBack(Binary(euro)).ToString(), YString::FromUtf16(u"5\u20AC"));

    // A new variant is written as an empty text, so its bytes do not tell it from one.
    EXPECT_EQ(Binary(YVariant()), (Bytes{0x73, 0x00}));
    EXPECT_EQ(Binary(Text(YString("lit\xE9"))), (Bytes{0x73, 'l', 'i', 't', 0xE9, 0x00}));  // borrowed bytes

    // A path that is not UTF-8: its raw-byte escape is stored as its own character and read back.
    const YVariant path = Text(FromNative("/r_caf\xE9"));
    // The count of 10 is the 6 plain bytes and the 4 that U+10FEE9, the escape for E9, takes in
    // UTF-8.
    EXPECT_EQ(Binary(path), (Bytes{0x75, 10, 0, 0, 0, '/', 'r', '_', 'c', 'a', 'f', 0xF4, 0x8F, 0xBB, 0xA9}));
    EXPECT_EQ(ToNative(ReadBack(Binary(path)).ToString()), "/r_caf\xE9");
}

TEST(Variant, FloatsAndDoublesKeepTheirBits) {
    EXPECT_EQ(Binary(Float(1.5f)), (Bytes{0x66, 0x00, 0x00, 0xC0, 0x3F}));
    EXPECT_EQ(Binary(Double(-2.0)), (Bytes{0x64, 0, 0, 0, 0, 0, 0, 0, 0xC0}));
    YVariant f = ReadBack(Binary(Float(0.1f)));
    EXPECT_EQ(f.GetKind(), YVariant::kFloat);
    // 0.1 has no exact binary form, so equality holds only if no bit was changed on the way.
    EXPECT_EQ(f.ToFloat(), 0.1f);
    EXPECT_EQ(ReadBack(Binary(Double(0.1))).ToDouble(), 0.1);
}

TEST(Variant, BuffersKeepTheirStoredBytesAndPackedFlag) {
    YVariant plain;
    plain.SetBuffer("abc", 3, false);
    EXPECT_EQ(Binary(plain), (Bytes{0x62, 3, 0, 0, 0, 'a', 'b', 'c'}));
    // The text form of a buffer is a dollar sign and the base64 of its bytes.
    EXPECT_EQ(plain.ToString(), YString("$YWJj"));

    std::string text(5000, 'x');
    YVariant packed;
    packed.SetBuffer(text.data(), static_cast<int64_t>(text.size()), true);
    ASSERT_TRUE(packed.IsPacked());
    const YByteBuffer* stored = packed.Buffer();
    // 5000 equal bytes compress to very little, so a size below 100 shows that the compressed form
    // is what the variant holds.
    ASSERT_LT(stored->size, 100);
    Bytes expected = {0x7A};
    // The stored size goes out lowest byte first and is that of the compressed bytes, not 5000.
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<uint8_t>(stored->size >> (8 * i)));
    expected.insert(expected.end(), stored->data, stored->data + stored->size);
    Bytes written = Binary(packed, 16);  // larger than the sink's buffer: written around it
    EXPECT_EQ(written, expected);

    YVariant back = ReadBack(written);
    EXPECT_EQ(back.GetKind(), YVariant::kBuffer);
    EXPECT_TRUE(back.IsPacked());
    EXPECT_EQ(back.Compare(packed), 0);
    YMemoryStream out;
    // A buffer flagged as packed is inflated here although the second argument is false. The text
    // form of such a buffer, given the same arguments, stays compressed.
    EXPECT_EQ(back.WriteBufferTo(out, false, true, INT64_MAX), 5000);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.Data()), 5000), text);
}

// Sizes in the source cannot be relied on, so each is checked against the bytes that are there:
// the second case announces 10 bytes and has one.
TEST(Variant, ReadRefusesUnknownTagsAndValuesOutsideTheSource) {
    ExpectReadBackThrows({0x71}, "Unknown variant type.");
    ExpectReadBackThrows({0x62, 10, 0, 0, 0, 'a'}, "Data range not available.");
    ExpectReadBackThrows({0x62, 0xFF, 0xFF, 0xFF, 0xFF}, "Data range not available.");  // negative size
    // This tag has a size of eight bytes, and the set top bit makes it negative when read as a
    // signed number.
    ExpectReadBackThrows({0x42, 1, 0, 0, 0, 0, 0, 0, 0x80}, "Data range not available.");
    ExpectReadBackThrows({0x73, 'a', 'b'}, "Data range not available.");  // no zero byte
    ExpectReadBackThrows({0x75, 3, 0, 0, 0, 'a'}, "Data range not available.");
    ExpectReadBackThrows({0x38, 1, 2, 3}, "Data range not available.");
    // An empty source has not even a tag to read.
    ExpectReadBackThrows({}, "Data range not available.");

    YVariant v;
    YByteBuffer source = ByteBufferOf({0x31, 5, 0x31, 6});
    // The read starts at the second value and returns 4, which is also the size of the source.
    // Another read from there finds no tag and throws, as a negative offset does.
    EXPECT_EQ(v.Read(source, 2), 4);
    EXPECT_EQ(v.ToInt(), 6);
    EXPECT_THROW(v.Read(source, 4), YException);
    EXPECT_THROW(v.Read(source, -1), YException);
}

// An 8-bit text reads as its bytes widened one to a unit, whether it fits the variant's inline
// room (read without an intermediate text) or not; the end is behind its zero byte.
TEST(Variant, EightBitTextsReadAsTheirBytesAtEveryLength) {
    for (const int n : {0, 1, 4, 7, 8, 22, 23, 24, 40}) {
        Bytes bytes{0x73};
        YString expected;
        for (int i = 0; i < n; ++i) {
            // Odd positions hold E9 and even ones a letter, so from two characters on, both halves
            // of the 8-bit range occur in the text.
            const uint8_t b = static_cast<uint8_t>(i % 2 ? 0xE9 : 'a' + i % 26);
            bytes.push_back(b);
            expected.AppendChar(static_cast<char16_t>(b));
        }
        bytes.push_back(0);
        bytes.push_back(0x31);  // what follows is not read
        int64_t end = 0;
        const YVariant v = ReadBack(bytes, &end);
        EXPECT_EQ(v.GetKind(), YVariant::kText) << n;
        EXPECT_EQ(v.ToString(), expected) << n;
        // The tag and the zero add 2 to the text's length, so 4 characters end at offset 6, right
        // at the extra byte.
        EXPECT_EQ(end, n + 2) << n;
    }
}

// A stored text longer than any document may be (64 MiB) is refused before a text is made of
// it: the count of a 'u' text came from the file, and a large one ended in std::bad_alloc.
TEST(Variant, ReadRefusesTextsLongerThanADocument) {
    const int64_t n = kMaxInflatedDocument + 1;
    for (const uint8_t tag : {uint8_t{'s'}, uint8_t{'u'}}) {
        // The u form needs 5 bytes besides its text and the s form 2, so n + 6 holds either one
        // completely. The read is thus refused for the length alone and not because bytes are
        // missing.
        YByteBuffer source(n + 6);
        std::memset(source.data, 'a', static_cast<size_t>(source.size));
        source.data[0] = tag;
        if (tag == 'u') {
            // With the limit at 64 MiB, n is 0x04000001 and its count is stored as 01 00 00 04.
            for (int i = 0; i < 4; ++i) source.data[1 + i] = static_cast<uint8_t>(n >> (8 * i));
        } else {
            // The text fills offsets 1 to n, so its zero byte belongs at n + 1.
            source.data[n + 1] = 0;
        }
        YVariant v = Text(YString("kept"));
        try {
            v.Read(source, 0);
            ADD_FAILURE() << tag;
        } catch (const YException& e) {
            EXPECT_EQ(e.Message(), YString("Data range not available.")) << tag;
        }
        EXPECT_EQ(v.ToString(), YString("kept"));
    }
}

// Reading stops at the first character that is no digit, and a plus sign or a space in front
// already gives 0. A number beyond the range becomes the nearest limit instead of wrapping.
TEST(Variant, TextToIntegerReadsOnlyALeadingSignAndDigits) {
    struct {
        const char* text;
        int32_t value;
    } cases[] = {{"-42abc", -42},
                 {"abc", 0},
                 {"+5", 0},
                 {" 7", 0},
                 {"", 0},
                 {"-", 0},
                 {"99999999999", INT32_MAX},
                 {"-99999999999", INT32_MIN}};
    for (auto& c : cases) EXPECT_EQ(Text(YString(c.text)).ToInt(), c.value) << c.text;
    // The low byte of 256 is zero, so this would be false if the value were cut to 8 bits before
    // the test.
    EXPECT_TRUE(Text(YString("256")).ToBool());
    EXPECT_FALSE(Text(YString("0")).ToBool());
    EXPECT_EQ(Text(YString("99999999999999999999")).ToInt64(), INT64_MAX);
    // The magnitude of this value is one more than INT64_MAX, so digits gathered as a positive
    // 64-bit number would not hold it.
    EXPECT_EQ(Text(YString("-9223372036854775808")).ToInt64(), INT64_MIN);
    EXPECT_EQ(Text(YString::FromUtf16(u"-12")).ToInt16(), -12);
}

// A half goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Values outside the target
// type stop at its limits, which are applied for each width: 3e9 is cut for 32 bits and kept for
// 64. NaN gives 0.
TEST(Variant, FloatingPointRoundsHalfToEvenAndSaturates) {
    struct {
        double value;
        int32_t toInt;
        int64_t toInt64;
    } cases[] = {{2.5, 2, 2},
                 {3.5, 4, 4},
                 {-2.5, -2, -2},
                 {3e9, INT32_MAX, 3000000000LL},
                 {-3e9, INT32_MIN, -3000000000LL},
                 {1e300, INT32_MAX, INT64_MAX},
                 {std::nan(""), 0, 0}};
    for (auto& c : cases) {
        EXPECT_EQ(Double(c.value).ToInt(), c.toInt) << c.value;
        EXPECT_EQ(Double(c.value).ToInt64(), c.toInt64) << c.value;
    }
    EXPECT_EQ(Float(2.5f).ToInt(), 2);
    EXPECT_EQ(Double(40000.0).ToInt16(), INT16_MAX);
    EXPECT_EQ(Int64(5000000000LL).ToInt(), INT32_MAX);
    EXPECT_EQ(Int32(-70000).ToInt16(), INT16_MIN);
    // NaN counts as true although it converts to the integer 0, while a value as close to zero as
    // 1e-11 counts as false.
    EXPECT_TRUE(Double(std::nan("")).ToBool());
    EXPECT_FALSE(Double(1e-11).ToBool());
}

// Unlike the conversion to integers, this one accepts a space in front. What follows the number is
// ignored in both.
TEST(Variant, TextToDoubleAcceptsADecimalComma) {
    for (const YString& t : {YString("1,5"), YString("1.5"), YString::FromUtf16(u"1,5"), YString::FromUtf16(u" 1.5x")})
        EXPECT_EQ(Text(t).ToDouble(), 1.5);
    EXPECT_EQ(Text(YString("abc")).ToDouble(), 0.0);
    // 0.25 is exact in binary, so it can be compared without a tolerance.
    EXPECT_EQ(Text(YString("0,25")).ToFloat(), 0.25f);
}

TEST(Variant, ToStringOfEachKind) {
    EXPECT_EQ(Float(0.1f).ToString(), YString("0.100000"));
    // The value rounds to zero at six decimals, and the minus sign is dropped with it.
    EXPECT_EQ(Float(-0.0000001f).ToString(), YString("0.000000"));
    EXPECT_EQ(Double(0.1).ToString(), YString("0.1"));
    EXPECT_EQ(Int64(-1234).ToString(), YString("-1234"));
    YString text;
    AssignVariant(text, Int32(42));
    EXPECT_EQ(text, YString("42"));
}

TEST(Variant, CompareByKind) {
    // The difference of these two does not fit 32 bits, so a comparison by plain subtraction could
    // give the wrong sign.
    EXPECT_LT(Int32(INT32_MIN).Compare(Int32(INT32_MAX)), 0);
    // The values differ by 1e-11, which is within the tolerance and counts as equal.
    EXPECT_EQ(Double(1.0).Compare(Double(1.00000000001)), 0);
    YVariant three;
    three.SetInt8(3);
    EXPECT_EQ(three.Compare(Double(3.0)), 0);
    EXPECT_LT(Int32(10).Compare(Text(YString("9"))), 0);  // compared as the texts 10 and 9
    // The accent is ignored, so É and E compare as equal.
    EXPECT_EQ(Text(YString::FromUtf16(u"\u00C9cole")).Compare(Text(YString("Ecole"))), 0);
    EXPECT_NE(Text(YString("ecole")).Compare(Text(YString("Ecole"))), 0);  // case counts

    YVariant ab, abc, abd;
    ab.SetBuffer("ab", 2, false);
    abc.SetBuffer("abc", 3, false);
    abd.SetBuffer("abd", 3, false);
    // When one buffer is the beginning of the other, the shorter comes first.
    EXPECT_LT(ab.Compare(abc), 0);
    EXPECT_LT(abc.Compare(abd), 0);
    EXPECT_GT(abd.Compare(abc), 0);
}

TEST(Variant, EmptinessClearAndAppend) {
    YVariant v;
    // A buffer of size zero does not stay a buffer: the variant becomes an empty text, whatever
    // pointer was given.
    v.SetBuffer("x", 0, false);
    EXPECT_EQ(v.GetKind(), YVariant::kText);
    EXPECT_TRUE(v.IsEmpty());
    // A number is a value even when it is 0, so it does not count as empty.
    EXPECT_FALSE(Int32(0).IsEmpty());

    v.AppendText(YString("ab"));
    v.AppendText(YString::FromUtf16(u"\u20AC"));
    for (int i = 0; i < 30; ++i) v.AppendText(YString("c"));  // past the inline room
    // Two letters, the euro sign and 30 more letters make 33 units.
    EXPECT_EQ(v.Text().Length(), 33);
    EXPECT_EQ(v.ToString().CharAt(2), u'\u20AC');

    YVariant number = Int32(5);
    // Appending to a number does not turn it into text first: the 5 is lost and just x remains.
    number.AppendText(YString("x"));
    EXPECT_EQ(number.GetKind(), YVariant::kText);
    EXPECT_EQ(number.ToString(), YString("x"));

    YVariant buffer;
    buffer.SetBuffer("abc", 3, false);
    // The copy gets its own buffer object and its own bytes, so clearing the original below must
    // not affect it.
    YVariant copy(buffer);
    EXPECT_NE(copy.Buffer(), buffer.Buffer());
    EXPECT_NE(copy.Buffer()->data, buffer.Buffer()->data);
    EXPECT_FALSE(copy.Buffer()->borrowed);
    buffer.Clear();
    // Buffer returns null for a variant that holds no buffer, so callers have to test for it.
    EXPECT_EQ(buffer.Buffer(), nullptr);
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(copy.ToString(), YString("$YWJj"));
}

TEST(Variant, WriteBufferToDecodesTextsAndInflatesWhenAsked) {
    // "$" + base64 of bytes that are not zlib data: written as they are, even with unpack.
    YMemoryStream out;
    EXPECT_EQ(Text(YString("$YWJj")).WriteBufferTo(out, true, true, INT64_MAX), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.Data()), 3), "abc");

    // The text form of a packed buffer inflates with unpack and stays compressed without.
    std::string original(3000, 'q');
    YVariant packed;
    packed.SetBuffer(original.data(), static_cast<int64_t>(original.size()), true);
    // The text carries the compressed bytes in base64, so the variant made from it is a plain text
    // and no longer a packed buffer.
    YVariant asText = Text(packed.ToString());
    YMemoryStream inflated, raw;
    EXPECT_EQ(asText.WriteBufferTo(inflated, true, true, INT64_MAX), 3000);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inflated.Data()), 3000), original);
    EXPECT_EQ(asText.WriteBufferTo(raw, false, true, INT64_MAX), packed.Buffer()->size);

    YVariant plain;
    plain.SetBuffer("abcdef", 6, false);
    YMemoryStream limited;
    // The last argument limits how many bytes are written, and the result is the number written: 4
    // of the 6.
    EXPECT_EQ(plain.WriteBufferTo(limited, false, true, 4), 4);
    try {
        YMemoryStream target;
        // A number has no bytes to write, so it is refused instead of being turned into text.
        Int32(1).WriteBufferTo(target, false, true, 10);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Not a buffer variant."));
    }
}

}  // namespace
