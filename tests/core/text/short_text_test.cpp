#include <gtest/gtest.h>

#include <cstring>

#include "core/base/ystring.h"

using namespace veltrane;

namespace {

YString Text(const YShortString& s) { return s.ToString(); }

// The size field of the heap block in front of the units.
int32_t BlockBytes(const YShortString& s) {
    int32_t size;
    std::memcpy(&size, reinterpret_cast<const char*>(s.Units()) - 8, sizeof size);
    return size;
}

TEST(ShortText, SetDoubleFollowsThePrecisionRules) {
    struct {
        double value;
        uint8_t precision;
        const char* expected;
    } cases[] = {
        {-0.0000001, 6, "0.000000"}, {2.5, 0, "3"},       {-2.5, 0, "-3"},      {0.1, 12, "0.1"},
        {0.1, 6, "0.100000"},        {1e20, 12, "1e+20"}, {3.14159, 2, "3.14"}, {1e30, 0, "9223372036854775807"},
    };
    for (auto& c : cases) {
        YShortString s;
        s.SetDouble(c.value, c.precision);
        EXPECT_EQ(Text(s), YString(c.expected)) << c.value << " " << int(c.precision);
    }
}

TEST(ShortText, SetIntPutsTheSignOutsideTheWidth) {
    struct {
        int64_t value;
        int32_t base, width;
        char16_t fill;
        const char* expected;
    } cases[] = {
        {-5, 10, 3, u'0', "-005"},
        {255, 16, 0, u' ', "FF"},
        {0, 2, 0, u' ', "0"},
        {INT64_MIN, 10, 0, u' ', "-9223372036854775808"},
    };
    for (auto& c : cases) {
        YShortString s;
        s.SetInt(c.value, c.base, c.width, c.fill);
        EXPECT_EQ(Text(s), YString(c.expected));
    }
}

TEST(ShortText, LongResultsLiveInPowerOfTwoHeapBlocks) {
    YShortString s;
    s.SetInt(1, 10, 24, u'0');  // 24 characters
    EXPECT_EQ(s.StorageMode(), YString::kHeap);
    EXPECT_EQ(s.Length(), 24);
    EXPECT_EQ(BlockBytes(s), 64);  // 2 * 24 + 10 = 58 -> 64
    s.SetInt(1, 10, 23, u'0');
    EXPECT_EQ(s.StorageMode(), YString::kInline);
}

TEST(ShortText, ReplaceCharCopiesBorrowedAndSharedTexts) {
    static const char literal[] = "1,5";
    YShortString s(literal);
    EXPECT_EQ(s.ReplaceChar(u',', u'.'), 1);
    EXPECT_EQ(Text(s), YString("1.5"));
    EXPECT_STREQ(literal, "1,5");

    YShortString empty;
    EXPECT_EQ(empty.ReplaceChar(u'a', u'b'), 0);
    EXPECT_EQ(empty.StorageMode(), YString::kBorrowed);

    YString longText = YString::FromLatin1(std::string(70, 'a'));
    YShortString shared(longText);
    ASSERT_EQ(shared.SharedCount(), 2);
    EXPECT_EQ(shared.ReplaceChar(u'a', u'b'), 70);
    EXPECT_EQ(longText.CharAt(0), u'a');
    EXPECT_EQ(longText.SharedCount(), 1);
    EXPECT_EQ(Text(shared).CharAt(69), u'b');
}

TEST(ShortText, ReserveMakesRoomAndKeepsTheText) {
    YShortString s("hello");
    s.Reserve(3);  // borrowed: copied, cut to the room asked for
    EXPECT_EQ(Text(s), YString("hel"));
    EXPECT_EQ(s.StorageMode(), YString::kInline);

    s.Reserve(40);  // inline to heap, text kept
    EXPECT_EQ(s.StorageMode(), YString::kHeap);
    EXPECT_EQ(Text(s), YString("hel"));
    char16_t* units = s.WritableUnits();
    for (int i = 3; i < 40; ++i) units[i] = u'x';
    s.SetLength(40);
    s.Reserve(100);  // private block grows in place
    EXPECT_EQ(s.Length(), 40);
    EXPECT_EQ(Text(s).CharAt(39), u'x');
    EXPECT_EQ(BlockBytes(s), 256);

    YShortString copy(s);
    copy.Reserve(50);  // shared: the copy gets its own block
    EXPECT_EQ(s.SharedCount(), 1);
    EXPECT_EQ(copy.SharedCount(), 1);
    EXPECT_EQ(Text(copy), Text(s));
}

}  // namespace

namespace {

TEST(ShortText, AssignUtf8DecodesIntoTheText) {
    YString s("old");
    s.AssignUtf8("caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(s, YString::FromUtf16(u"caf\u00E9 \u20AC"));
    s.AssignUtf8("");
    EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
