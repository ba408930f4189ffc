#include "core/text/format_scanner.h"

#include <gtest/gtest.h>

#include "core/base/exception.h"

using namespace veltrane;

namespace {

TEST(FormatScannerTest, CapturesThePiecesAtThePlaceholders) {
    struct Case {
        const char* format;
        const char* input;
        int matched;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"{0:04}-{1:02}-{2:02}", "2024-03-15", 3, {"2024", "03", "15"}},
        {"{0:02}:{1:02}:{2:02}.{3}", "07:05:09", 3, {"07", "05", "09"}},
        {"{0};{1}", "12;34", 2, {"12", "34"}},
        {"{0};{1}", "12", 1, {"12"}},
        {"{0}", "hello world", 1, {"hello"}},
        {"{0} {1}", "3    4", 2, {"3", "4"}},
        {"{0} {1}", "3\t \n4", 2, {"3", "4"}},
        {"a{0}", "b1", 0, {}},
        {"{{{0}", "{x", 1, {"x"}},
        {"{1},{0}", "a,b", 2, {"b", "a"}},
        {"x}}{0}", "x}7", 1, {"7"}},
        {"{0}", "", 0, {}},
    };
    for (const Case& c : cases) {
        FormatScanner scanner(c.format, c.input);
        EXPECT_EQ(scanner.MatchedCount(), c.matched) << c.format << " / " << c.input;
        for (size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(scanner.Field(static_cast<int32_t>(i)).text, YString(c.fields[i])) << c.format << " #" << i;
    }
}

TEST(FormatScannerTest, ReadsIntegersInTheirWidthAndBase) {
    int16_t year = 0;
    int8_t month = 0, day = 0;
    FormatScanner("{0:04}-{1:02}-{2:02}", "2024-03-15").ReadInt16(year).ReadInt8(month).ReadInt8(day);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 15);

    int32_t value = 0;
    FormatScanner("{0x}", "ff").ReadInt(value);
    EXPECT_EQ(value, 255);
    FormatScanner("{0x}", "-1A").ReadInt(value);
    EXPECT_EQ(value, -26);
    int8_t wrapped = 0;
    FormatScanner("{0}", "300").ReadInt8(wrapped);  // wraps in 8 bits
    EXPECT_EQ(wrapped, 44);
    int64_t big = 0;
    FormatScanner("{0}", "-9000000000xyz").ReadInt64(big);
    EXPECT_EQ(big, -9000000000LL);
}

TEST(FormatScannerTest, ReadsPastTheMatchedFieldsLeaveOutputsAlone) {
    int8_t h = 0, m = 0, s = 0;
    int32_t micro = 77;
    FormatScanner("{0:02}:{1:02}:{2:02}.{3}", "07:05:09").ReadInt8(h).ReadInt8(m).ReadInt8(s).ReadInt(micro);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(s, 9);
    EXPECT_EQ(micro, 77);
}

TEST(FormatScannerTest, AFieldWithoutNumberStopsOnlyTheNarrowIntegerReads) {
    int32_t first = 5, second = 5;
    FormatScanner("{0},{1}", "abc,12").ReadInt(first).ReadInt(second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 5);

    int64_t wide = 5;
    int32_t next = 5;
    FormatScanner("{0},{1}", "abc,12").ReadInt64(wide).ReadInt(next);
    EXPECT_EQ(wide, 0);
    EXPECT_EQ(next, 12);

    double d = 9;
    int32_t after = 5;
    FormatScanner("{0},{1}", "abc;12").ReadDouble(d).ReadInt(after);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(after, 5);  // only one field was reached
}

TEST(FormatScannerTest, DoublesAcceptAnyDecimalSeparator) {
    EXPECT_EQ(YString("1,5").ToDouble(), 1.5);
    EXPECT_EQ(YString("  2.25xyz").ToDouble(), 2.25);
    EXPECT_EQ(YString("").ToDouble(), 0.0);
    EXPECT_EQ(YString("abc").ToDouble(), 0.0);
    EXPECT_EQ(YString::FromUtf16(u"-3,75\u00e9").ToDouble(), -3.75);
    double x = 0, y = 0;
    float z = 0;
    FormatScanner("{0};{1};{2}", "0.5;-1,25;3").ReadDouble(x).ReadDouble(y).ReadFloat(z);
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, -1.25);
    EXPECT_EQ(z, 3.0f);
}

TEST(FormatScannerTest, AFormatEndingInsideAPlaceholderThrows) {
    for (const char* format : {"{0", "{0:0", "a{", "{0.1"}) {
        try {
            FormatScanner scanner(format, "a123");
            ADD_FAILURE() << format;
        } catch (const YException& e) {
            EXPECT_EQ(e.Message(), YString("Formatting string ends in an argument specification.")) << format;
            EXPECT_EQ(e.Code(), 0);
        }
    }
}

TEST(FormatScannerTest, IndicesOutsideTheTableMatchButKeepNothing) {
    FormatScanner scanner("{40},{-1},{0}", "a,b,7");
    EXPECT_EQ(scanner.MatchedCount(), 3);
    EXPECT_EQ(scanner.Field(0).text, YString("7"));
}

}  // namespace
