#include "core/text/text_searcher.h"

#include <gtest/gtest.h>

using namespace veltrane;

namespace {

int32_t FindIn(const char16_t* pattern, bool caseSensitive, const YString& text, int32_t start = 0) {
    TextSearcher searcher;
    searcher.SetPattern(YString::FromUtf16(pattern), caseSensitive);
    return searcher.Find(text, start);
}

TEST(TextSearcherTest, CaseIsIgnoredOnlyWhenAsked) {
    YString wide = YString::FromUtf16(u"electric bass guitar");
    EXPECT_EQ(FindIn(u"Bass", false, wide), 9);
    EXPECT_EQ(FindIn(u"Bass", false, YString::FromUtf16(u"BASS")), 0);
    EXPECT_EQ(FindIn(u"Bass", true, wide), -1);
    EXPECT_EQ(FindIn(u"Bass", true, YString::FromUtf16(u"BASS")), -1);
    // The same through borrowed 8-bit texts.
    EXPECT_EQ(FindIn(u"Bass", false, YString("electric bass guitar")), 9);
    EXPECT_EQ(FindIn(u"Bass", true, YString("BASS")), -1);
    EXPECT_EQ(FindIn(u"bass", true, YString("a bass")), 2);
}

TEST(TextSearcherTest, AccentsAreIgnoredInWideTextsOnly) {
    EXPECT_EQ(FindIn(u"e", false, YString::FromUtf16(u"Caf\u00e9")), 3);
    EXPECT_EQ(FindIn(u"e", false, YString("Caf\xe9")), -1);
    EXPECT_EQ(FindIn(u"\u00c9cole", false, YString::FromUtf16(u"une ecole")), 4);
    EXPECT_EQ(FindIn(u"\u00b0", false, YString::FromUtf16(u"45\u00b0 angle")), 2);
}

TEST(TextSearcherTest, StartPositionsAndEmptyPatterns) {
    EXPECT_EQ(FindIn(u"abc", true, YString::FromUtf16(u"xxabc"), 3), -1);
    EXPECT_EQ(FindIn(u"abc", true, YString::FromUtf16(u"xxabc"), 2), 2);
    EXPECT_EQ(FindIn(u"abc", true, YString("xxabc"), 3), -1);
    EXPECT_EQ(FindIn(u"abc", true, YString::FromUtf16(u"abc"), -5), 0);
    EXPECT_EQ(FindIn(u"", false, YString::FromUtf16(u"abc"), 3), 3);
    EXPECT_EQ(FindIn(u"", false, YString::FromUtf16(u"abc"), 4), -1);
    EXPECT_EQ(FindIn(u"", false, YString("ab"), 1), 1);
    // The window's jump reads the character just behind it, also at the very end.
    EXPECT_EQ(FindIn(u"ab", true, YString::FromUtf16(u"xxxxxxab")), 6);
    EXPECT_EQ(FindIn(u"abab", false, YString::FromUtf16(u"abaXabaabab")), 7);
}

TEST(TextSearcherTest, ShiftTableKeepsTheLastOccurrence) {
    TextSearcher searcher;
    searcher.SetPattern("aba", true);
    EXPECT_EQ(searcher.Shift('a'), 1);
    EXPECT_EQ(searcher.Shift('b'), 2);
    for (int byte : {0, int{'c'}, int{'A'}, 255}) EXPECT_EQ(searcher.Shift(static_cast<uint8_t>(byte)), 4);
    searcher.SetPattern("XY", false);  // a new pattern replaces everything
    EXPECT_EQ(searcher.PatternLength(), 2);
    EXPECT_EQ(searcher.Pattern()[0], 'x');
    EXPECT_EQ(searcher.Shift('a'), 3);
}

TEST(TextSearcherTest, WideSearchFunctionsDirectly) {
    TextSearcher searcher;
    searcher.SetPattern("ab", false);
    const char16_t text[] = u"xAB";
    EXPECT_EQ(SearchWideNoCase(searcher, text, 3, 0), 1);
    EXPECT_EQ(SearchWide(searcher, text, 3, 0), -1);
    EXPECT_EQ(SearchWideNoCase(searcher, text, 3, 2), -1);  // beyond n - k
    searcher.SetPattern("", false);
    EXPECT_EQ(SearchWideNoCase(searcher, text, 3, 2), 2);
}

}  // namespace
