#include "core/text/text_compare.h"
#include "tests/core/text_test_util.h"

#include <gtest/gtest.h>

#include <string>

using namespace veltrane;

namespace {

int Sign(int32_t v) { return (v > 0) - (v < 0); }

TEST(TextCompare, NoCaseAndNoAccent) {
    EXPECT_EQ(CompareTextNoCase_WW(u"\u00C9ole", u"EOLE", kWholeText), 0);
    EXPECT_EQ(CompareTextNoAccent_WW(u"\u00C9ole", u"EOLE", kWholeText), u'o' - u'O');
    EXPECT_EQ(CompareTextNoCase_AW("\xE9", u"e", kWholeText), 0);
    EXPECT_EQ(CompareTextNoCase_WA(u"E", "\xE9", kWholeText), 0);
    EXPECT_EQ(CompareTextNoCase_AA("Stra\xDF"
                                   "e",
                                   "STRA\xDF"
                                   "E",
                                   kWholeText),
              0);
    EXPECT_EQ(CompareTextNoCase_WW(u"abc", u"abcd", kWholeText), -u'd');
    EXPECT_EQ(CompareTextNoCase_AA("abcd", "abc", kWholeText), u'd');
    EXPECT_EQ(CompareTextNoCase_AA("abcX", "abcY", 3), 0);
    EXPECT_EQ(CompareTextNoCase_AA("x", "y", 0), 0);
    EXPECT_EQ(CompareTextNoAccent_AA("a", "A", kWholeText), 'a' - 'A');
    EXPECT_EQ(CompareTextNoAccent_AW("\xC0", u"A", kWholeText), 0);
    EXPECT_EQ(CompareTextNoAccent_WA(u"\u00C6", "A", kWholeText), 0xC6 - 'A');  // no decomposition
    // Differences are of unsigned 16-bit codes.
    EXPECT_EQ(CompareTextNoCase_WW(u"\uFFFF", u"a", kWholeText), 0xFFFF - 'a');

    EXPECT_EQ(CompareTextNoCase(YString("R\xE9sum\xE9"), Wide(u"RESUME")), 0);
    EXPECT_GT(CompareTextNoAccent(YString("b"), Wide(u"B")), 0);
}

// Each key stands for the text exactly where its comparison counts texts equal, whatever
// their storage (8-bit or 16-bit).
TEST(TextCompare, KeysMatchTheComparisons) {
    const YString texts[] = {YString("Cafe"), Wide(u"Caf\u00E9"), YString("Caf\xE9"), YString("cafe"), Wide(u"CAF\u00C9"),
                             YString(""), Wide(std::u16string(u"Cafe\0x", 6)), Wide(u"\u00C6"), YString("A"),
                             Wide(u"\u00BF\u00C0x\u00FF\uFFFF"), YString("\xBF\xC0x\xFF"),
                             // Past a first word of plain units: a unit to fold, a zero, one from 256 up.
                             Wide(u"abcdefg\u00C9ij"), Wide(std::u16string(u"abcdefgh\0ij", 11)),
                             Wide(std::u16string(u"abcde\0ghij", 10)), Wide(u"abcdefgh\u0100ij"),
                             Wide(u"abcd\u00BF\u00BF\u00BF\u00BF")};
    for (const YString& a : texts) {
        for (const YString& b : texts) {
            const std::u16string keyA = TextNoCaseKey(a), keyB = TextNoCaseKey(b);
            const std::string pair = std::string(keyA.begin(), keyA.end()) + " / " + std::string(keyB.begin(), keyB.end());
            EXPECT_EQ(CompareTextNoAccent(a, b) == 0, TextNoAccentKey(a) == TextNoAccentKey(b)) << pair;
            EXPECT_EQ(CompareTextNoCase(a, b) == 0, TextNoCaseKey(a) == TextNoCaseKey(b)) << pair;
        }
    }
    EXPECT_EQ(TextNoAccentKey(Wide(u"Caf\u00E9")), u"Cafe");
    EXPECT_EQ(TextNoCaseKey(Wide(u"CAF\u00C9")), u"cafe");
    // Appended behind other keys, a key is the same, from a text or a short text.
    for (const YString& a : texts) {
        std::u16string keys = u"key:";
        AppendTextNoAccentKey(a, keys);
        EXPECT_EQ(keys, u"key:" + TextNoAccentKey(a));
        keys = u"key:";
        AppendTextNoAccentKey(YShortString(a), keys);
        EXPECT_EQ(keys, u"key:" + TextNoAccentKey(a));
    }
}

TEST(TextCompare, YStringRanges) {
    const YString a("xxHello"), b = Wide(u"h\u00C9LLO!");
    EXPECT_EQ(a.CompareNoCase(2, b, 0, 5), 0);
    EXPECT_EQ(a.CompareNoCase(2, b, 0, kWholeText), -u'!');
    EXPECT_EQ(YString("abc").CompareNoCase(0, YString("ABC"), 0, kWholeText), 0);
    EXPECT_EQ(YString("abc").CompareNoCase(0, YString("ABC"), 10, kWholeText), u'a');
}

TEST(TextCompare, NaturalOrder) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Track 9", "Track 10", -1},
        {"file10", "file9", -1},  // digits inside a word compare as characters
        {"2", "02", 0},
        {"10", "10a", -1},
        {"10a", "10", 1},
        {"-5", "5", -1},
        {"a 2 b", "A 2 B", 0},
        {"x 3 y", "x 3 z", -1},
        {"1 5", "1 10", -1},  // a run after a run, past the blank
        {"abc", "abd", -1},
        {"", "", 0},
        {"", "a", -1},
        {"\xC9t\xE9 2", "ete 10", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareNatural_AA(c.a, c.b, kWholeText)), c.sign) << c.a << " | " << c.b;
        EXPECT_EQ(Sign(CompareNatural(YString(c.a), YString::FromLatin1(c.b))), c.sign) << c.a << " | " << c.b;
    }
    EXPECT_LT(CompareNatural_WW(u"Track 9", u"Track 10", kWholeText), 0);
    EXPECT_LT(CompareNatural_AW("Track 9", u"Track 10", kWholeText), 0);
    EXPECT_LT(CompareNatural_WA(u"Track 9", "Track 10", kWholeText), 0);
    EXPECT_EQ(CompareNatural_AA("10", "10a", kWholeText), -'a');
    // A very long run wraps in 64 bits instead of overflowing.
    const std::string digits(40, '9');
    EXPECT_EQ(CompareNatural_AA(digits.c_str(), digits.c_str(), kWholeText), 0);
}

TEST(TextCompare, VersionPart) {
    struct Case {
        const char* own;
        const char* other;
        int result;
    } cases[] = {
        {"05", "5", 0},
        {"10", "9", 1},
        {"00a", "00", 1},
        {"00", "00a", -1},
        {"00a", "00b", -1},
        {"123", "124", -1},
        {"", "0", 0},
        {"-1", "0", -1},
        {"7", "07", 0},
        {"1x", "1", 0},
        // The whole digit run counts; a letter is only a third character outside it.
        {"100", "99", 1},
        {"99", "100", -1},
        {"123", "12a", 1},
        {"00a", "0", 1},
        {"-1a", "-1", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersionPart(YString(c.own), YString(c.other)), c.result) << c.own << " | " << c.other;
    }
}

TEST(TextCompare, VersionsNewer) {
    struct Case {
        const char* own;
        const char* other;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},         {"1.9", "1.10", false},     {"1.2.1", "1.2", false},
        {"1.2", "1.2.1", false},       {"2.0", "2.0", false},      {"2.0beta", "1.9", true},
        {"2.0BETA", "2.0beta", false}, {"17.0.3", "17.0.2", true}, {"", "1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersionsNewer(YString(c.own), YString(c.other)), c.newer) << c.own << " | " << c.other;
    }
}

}  // namespace
