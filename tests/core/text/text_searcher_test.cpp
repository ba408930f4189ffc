#include "core/text/text_searcher.h"

#include <gtest/gtest.h>

#include <string>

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

// Texts and patterns drawn from letters of both cases, accented letters (whose base letter is
// found), letters from U+00C0 without one (one of them with the low byte of 'A'), a CJK
// character and blanks.
TEST(TextSearcherTest, FoldedSearchFindsWhatTheWideSearchFinds) {
    const char16_t alphabet[] = {u'a',      u'A',      u'b',      u'B',      u' ',      u'\u00e9', u'\u00c9', u'e',
                                 u'\u0100', u'\u00c6', u'\u0141', u'\u4e00', u'\u00ff', u'Z',      u'z',      u'@'};
    uint32_t seed = 7;
    const auto next = [&](uint32_t bound) { return ((seed = seed * 1103515245u + 12345u) >> 16 & 0x7FFF) % bound; };
    TextSearcher searcher;
    for (int32_t round = 0; round < 3000; ++round) {
        std::u16string pattern, text;
        for (uint32_t i = next(5); i > 0; --i) pattern.push_back(alphabet[next(16)]);
        for (uint32_t i = next(42); i > 0; --i) text.push_back(alphabet[next(16)]);
        // Often the pattern itself, spelt in the other case, somewhere in the text.
        if (!pattern.empty() && next(2) == 0) {
            std::u16string planted = pattern;
            for (char16_t& c : planted) {
                if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
                else if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
            }
            text.insert(next(static_cast<uint32_t>(text.size()) + 1), planted);
        }
        const bool caseSensitive = next(4) == 0;
        searcher.SetPattern(YString::FromUtf16(pattern), caseSensitive);
        const auto n = static_cast<int32_t>(text.size());
        std::u16string folded(text.size(), u'\0');
        FoldForSearch(text.data(), n, caseSensitive, folded.data());
        for (int32_t start = -1; start <= n + 1; ++start) {
            const int32_t wide = caseSensitive ? SearchWide(searcher, text.data(), n, start)
                                               : SearchWideNoCase(searcher, text.data(), n, start);
            ASSERT_EQ(SearchFolded(searcher, folded.data(), n, start), wide) << "round " << round << " start " << start;
        }
    }
}

}  // namespace
