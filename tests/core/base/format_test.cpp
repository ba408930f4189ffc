/*
 * Builds a YFormat from a pattern, adds arguments and compares the finished text. The constructor
 * parses the pattern and throws if it breaks off inside a placeholder. Each Add call then supplies
 * the next index, counted from 0, and the result can be read from the text member at any point.
 */
#include "core/base/exception.h"
#include "core/base/format.h"
#include "tests/core/text_test_util.h"

#include <gtest/gtest.h>

#include <string>

using namespace veltrane;

namespace {

// Argument 0 is "3" and argument 1 is "5". Doubled braces give one brace, a lone closing brace
// disappears, and of two placeholders with the same index only the later is filled.
TEST(Format, TextArgumentsAndPlaceholderOrder) {
    struct Case {
        const char* format;
        std::u16string expected;
    } cases[] = {
        {"{0} of {1}", u"3 of 5"},
        {"{1}, {0}", u"5, 3"},
        {"{0}{1}", u"35"},
        {"{1}{0}", u"53"},
        {"{{{0}}}", u"{3}"},
        {"a}b", u"ab"},
        {"{}-{x}", u"-3"},  // both index 0: the later one takes it
        {"{0} and {0}", u" and 3"},
        {"Value: {2}", u"Value: "},  // never filled
        {"{1}{2}{0}",
         u"5"
         u"3"},
        {"trailing}", u"trailing"},
        {"ab{{cd}}ef{0}gh x", u"ab{cd}ef3gh x"},
        {"{32} {-1} {0}", u"{32} {-1} 3"},  // outside 0..31: kept as written
        {"{0:063}|{1}", u"{0:063}|5"},      // width beyond 62: kept as written
        {"{0.-1}{1}", u"{0.-1}5"},          // negative precision: kept as written
    };
    for (const Case& c : cases) {
        YFormat f{YString(c.format)};
        f.AddText(YString("3")).AddText(YString("5"));
        EXPECT_EQ(U16(f.text), c.expected) << c.format;
    }
}

// The fill character follows the colon, then the width, which counts digits without the sign: -7
// with "{0:04}" becomes "-0007". A plus sign is shown for positive values but not for zero.
TEST(Format, IntegerOptions) {
    struct Case {
        const char* format;
        int64_t value;
        std::u16string expected;
    } cases[] = {
        {"{0:04}", 7, u"0007"},
        {"{0:04}", -7, u"-0007"},
        {"{0:04}", 12345, u"12345"},
        {"{0: 4}", -7, u"-   7"},
        {"{0x;02}", 10, u"0A"},
        {"{0x}", 255, u"FF"},
        {"{0x}", -255, u"-FF"},
        {"{0+}", 5, u"+5"},
        {"{0+}", 0, u"0"},
        {"{0+}", -5, u"-5"},
        {"{0+:04}", 42, u"+0042"},
        {"{0:062}", 1, std::u16string(61, u'0') + u"1"},
        {"{0}", INT64_MIN, u"-9223372036854775808"},
        {"{0:0-5}", 3, u"3"},
    };
    for (const Case& c : cases) {
        YFormat f{YString(c.format)};
        f.AddInt(c.value);
        EXPECT_EQ(U16(f.text), c.expected) << c.format << " " << c.value;
    }
    YFormat u{YString("{0+}|{1x}")};
    u.AddUInt64(UINT64_MAX).AddUInt64(0);
    EXPECT_EQ(U16(u.text), u"+18446744073709551615|0");
}

// Four decimals are the default. With 12 the value is written without padding zeros, and 1e-12
// gets no plus sign because it is shown as zero.
TEST(Format, DoubleOptions) {
    struct Case {
        const char* format;
        double value;
        std::u16string expected;
    } cases[] = {
        {"{0}", 3.14159265, u"3.1416"}, {"{0.1}", 3.14159265, u"3.1"}, {"{0.0}", 3.14159265, u"3"},
        {"{0;+.02}", 2.5, u"+2.50"},    {"{0+}", 1e-12, u"0.0000"},    {"{0.12}", 1234.5678, u"1234.5678"},
    };
    for (const Case& c : cases) {
        YFormat f{YString(c.format)};
        f.AddDouble(c.value);
        EXPECT_EQ(U16(f.text), c.expected) << c.format;
    }
}

TEST(Format, LongAndWideFormats) {
    // 600 units are far more than a text can hold inline, so the pattern and result live on the
    // heap.
    std::string format(600, 'a');
    format += "{0}";
    YFormat f{YString(format.c_str())};
    f.AddText(YString("Z"));
    EXPECT_EQ(U16(f.text), std::u16string(600, u'a') + u"Z");

    YFormat w{Wide(u"\u00E9{1}\u20AC{0}")};
    w.AddText(Wide(u"\u03A9")).AddText(YString("caf\xE9"));
    EXPECT_EQ(U16(w.text), u"\u00E9caf\u00E9\u20AC\u03A9");

    YString shared("x={0}");
    YFormat copy = YFormat::FromText(shared);
    // Filling changes the text of the format, so the copy must part from the string it was made
    // from.
    copy.AddInt(1);
    EXPECT_EQ(U16(copy.text), u"x=1");
    EXPECT_EQ(U16(shared), u"x={0}");
}

TEST(Format, ExtraArgumentsAreIgnored) {
    YFormat f{YString("{0}")};
    f.AddText(YString("a"));
    // These 160 further arguments run well past index 31, the highest a placeholder can name.
    for (int i = 0; i < 40; ++i) f.AddInt(i).AddDouble(1.0).AddUInt64(2).AddText(YString("b"));
    EXPECT_EQ(U16(f.text), u"a");
}

TEST(Format, UnterminatedPlaceholderThrows) {
    // The patterns stop after an index, a brace, a width, a precision and an option separator.
    for (const char* format : {"Value: {0", "{", "{0:0", "{0.", "x{1x;"}) {
        try {
            YFormat f{YString(format)};
            ADD_FAILURE() << format;
        } catch (const YException& e) {
            EXPECT_EQ(U16(e.Message()), u"Formatting string ends in an argument specification.");
            EXPECT_EQ(e.Code(), 0);
        }
    }
}

}  // namespace
