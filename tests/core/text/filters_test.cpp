/*
 * Checks the filters for searched text, typed characters and file types, and the lists that own
 * such records. A TextFilter splits its text at '|' into alternatives and at '&' into words that
 * must all occur, ignoring case and accents. File filters split their patterns at semicolons, and
 * a list looks through its filters for one that takes the extension.
 */
#include <gtest/gtest.h>

#include "core/text/character_filter.h"
#include "core/file_type_filter.h"
#include "core/text/text_filter.h"
#include "tests/core/text_test_util.h"

#include <string>
#include <vector>

using namespace veltrane;

namespace {

TEST(TextFilterTest, AlternativesAndWords) {
    TextFilter filter;
    // A filter that never got a text behaves like one set to an empty text: both let everything
    // pass.
    EXPECT_TRUE(filter.Matches("anything"));
    filter.SetText("");
    EXPECT_TRUE(filter.Matches("anything"));
    filter.SetText("piano|guitar");
    EXPECT_TRUE(filter.Matches("Grand Piano"));
    EXPECT_TRUE(filter.Matches(YString::FromUtf16(u"Guitars")));
    EXPECT_FALSE(filter.Matches("Drums"));
    filter.SetText("piano&grand");
    EXPECT_TRUE(filter.Matches("Grand Piano"));
    EXPECT_FALSE(filter.Matches("Piano"));
    filter.SetText("|drum|");  // empty alternatives are left out
    // Were the empty alternatives kept, they would match everything and "Piano" would pass.
    EXPECT_EQ(filter.AlternativeCount(), 1);
    EXPECT_FALSE(filter.Matches("Piano"));
    filter.SetText("a&&b");  // an empty word matches everything
    // The words may occur in any order, so "ba" satisfies both "a" and "b".
    EXPECT_TRUE(filter.Matches("ba"));
}

TEST(TextFilterTest, UnitsMatchAsTheTextHoldingThem) {
    TextFilter filter;
    filter.SetText(YString::FromUtf16(u"\u00e9cole&bass|lead"));
    // The padding puts the match far into a long text of 300 + 13 units. Cut to 305 units it ends
    // right after "Ecole", so "bass" is missing.
    std::u16string longText(300, u'x');
    longText += u"Ecole de BASS";
    for (const std::u16string& text :
         {std::u16string(u"une \u00c9COLE de bass"), std::u16string(u"bass seul"), std::u16string(u"LEAD"),
          std::u16string(u"le\u0101d"), std::u16string(), longText, longText.substr(0, 305)}) {
        const YString held = YString::FromUtf16(text);
        EXPECT_EQ(filter.Matches(text.data(), static_cast<int32_t>(text.size())), filter.Matches(held)) << text.size();
    }
    // The loop only shows that the two overloads agree; this pins down one result that must be
    // true.
    EXPECT_TRUE(filter.Matches(longText.data(), static_cast<int32_t>(longText.size())));
}

TEST(TextFilterTest, AccentsAndSpecialCharacters) {
    TextFilter filter;
    filter.SetText(YString::FromUtf16(u"caf\u00e9"));
    EXPECT_TRUE(filter.Matches(YString::FromUtf16(u"Cafe Noir")));
    EXPECT_TRUE(filter.Matches(YString::FromUtf16(u"CAF\u00c9")));
    // If folding dropped the degree sign, the filter would end up empty and "90" would match as
    // well.
    filter.SetText(YString::FromUtf16(u"\u00b0"));
    EXPECT_TRUE(filter.Matches(YString::FromUtf16(u"90\u00b0")));
    EXPECT_FALSE(filter.Matches(YString::FromUtf16(u"90")));
}

TEST(CharacterFilterTest, AcceptedCharactersAndKeyGroups) {
    // Each character is judged alone, so this says nothing about order or number: a minus sign
    // would pass anywhere in the text.
    auto acceptsAll = [](const CharacterFilter& filter, const char16_t* text) {
        for (const char16_t* c = text; *c; ++c)
            if (!filter.Accept(*c)) return false;
        return true;
    };
    EXPECT_TRUE(acceptsAll(TheIntegerFilter(), u"-12"));
    EXPECT_FALSE(TheIntegerFilter().Accept(u'.'));
    EXPECT_TRUE(acceptsAll(TheNumberFilter(), u"1,5"));
    EXPECT_TRUE(acceptsAll(TheNumberFilter(), u"-1.5"));
    EXPECT_FALSE(TheNumberFilter().Accept(u'e'));
    EXPECT_TRUE(acceptsAll(TheAlphanumericFilter(), u"Az09"));
    EXPECT_FALSE(TheAlphanumericFilter().Accept(u'_'));
    EXPECT_FALSE(TheAlphanumericFilter().Accept(u'\u00e9'));
    EXPECT_TRUE(acceptsAll(TheAnyTextFilter(), u"\u00e9_ -"));
    struct Case {
        const CharacterFilter* filter;
        uint8_t groups;
    };
    for (const Case c : {Case{&TheAnyTextFilter(), 23}, Case{&TheAlphanumericFilter(), 3}, Case{&TheIntegerFilter(), 2},
                         Case{&TheNumberFilter(), 6}}) {
        // Starting from 0 gives the same result whether GetKeyGroups assigns the value or adds
        // bits to it.
        uint8_t groups = 0;
        c.filter->GetKeyGroups(groups);
        EXPECT_EQ(groups, c.groups);
    }
    // Addresses are compared because the look-up returns the shared filter objects themselves.
    // Case is ignored but the name must match whole, so "integer" falls back to the any-text
    // filter.
    EXPECT_EQ(&CharacterFilterForAttribute("INT"), &TheIntegerFilter());
    EXPECT_EQ(&CharacterFilterForAttribute("Float"), &TheNumberFilter());
    EXPECT_EQ(&CharacterFilterForAttribute("integer"), &TheAnyTextFilter());
}

TEST(FileFilterTest, PatternsSplitAtSemicolonsAndSorted) {
    struct Case {
        const char* text;
        std::vector<const char*> patterns;
    } cases[] = {
        {"png;JPG;gif", {"gif", "JPG", "png"}},
        {"a;;b", {"", "a", "b"}},  // an empty field is an empty pattern
        {"wav;", {"wav"}},
        {"", {}},  // no patterns: every file passes
    };
    // Sorting ignores case, or "JPG" would come before "gif". An empty field in the middle is kept
    // and sorts first, but a semicolon at the end adds no pattern.
    for (const Case& c : cases) {
        const FileFilter filter(YString("Files"), YString(c.text));
        EXPECT_EQ(filter.description, YString("Files"));
        ASSERT_EQ(filter.patterns.Count(), static_cast<int32_t>(c.patterns.size())) << c.text;
        for (int32_t i = 0; i < filter.patterns.Count(); ++i)
            EXPECT_EQ(filter.patterns[i], YString(c.patterns[static_cast<size_t>(i)])) << c.text << " " << i;
    }
}

// The result is the difference of the first two units that differ after accents are removed, so
// 'c' against 'd' gives -1. The end of a text counts as 0, which is why "ab" against "abc" gives
// -'c'. A count of zero or less compares nothing and gives 0.
TEST(CompareFoldedTest, AccentsFoldCaseCounts) {
    struct Case {
        const char16_t* a;
        int32_t aStart;
        const char16_t* b;
        int32_t bStart;
        int32_t count;
        int32_t expected;
    } cases[] = {
        {u"\u00e9", 0, u"e", 0, 1, 0},  {u"E", 0, u"e", 0, 1, 'E' - 'e'},
        {u"abc", 0, u"abd", 0, 2, 0},   {u"abc", 0, u"abd", 0, 3, 'c' - 'd'},
        {u"xab", 1, u"ab", 0, 5, 0},     // both end together
        {u"ab", 0, u"abc", 0, 3, -'c'},  // the first text ends first
        {u"abc", 0, u"xyz", 0, 0, 0},    // nothing compared
        {u"abc", 0, u"xyz", 0, -3, 0},  {u"\u00c9t\u00e9", 0, u"Ete", 0, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Wide(c.a).CompareFolded(c.aStart, Wide(c.b), c.bStart, c.count), c.expected) << "case " << (&c - cases);
    }
    // A borrowed 8-bit text reads as Latin-1.
    EXPECT_EQ(YString("caf\xe9").CompareFolded(0, YString("cafe"), 0, 4), 0);
}

TEST(FileTypeFilterListTest, AcceptsByExtensionWithoutCase) {
    FileTypeFilterList list;
    // A list without filters accepts nothing, unlike a filter without patterns, which lets even
    // "README" through further down.
    EXPECT_FALSE(list.Accepts("song.wav"));
    list.Add("Image files", "png;JPG;bmp");
    list.Add("Audio files", "wav;aif");
    EXPECT_TRUE(list.Accepts("/x/song.WAV"));
    EXPECT_TRUE(list.Accepts("photo.jpg"));
    EXPECT_FALSE(list.Accepts("notes.txt"));
    EXPECT_FALSE(list.Accepts("README"));
    ASSERT_NE(list.FindFilter("aif"), nullptr);
    EXPECT_EQ(list.FindFilter("aif")->description, YString("Audio files"));
    list.Add("All files", "");
    EXPECT_TRUE(list.Accepts("README"));
    EXPECT_EQ(list.FindFilter("png")->description, YString("Image files"));  // first in the order added
    list.ClearArray(false, true);
    EXPECT_EQ(list.Count(), 0);
}


TEST(OwnedRecordListsTest, ClearingDeletesOrOnlyForgets) {
    StringTripleList list;
    auto record = std::make_unique<StringTriple>();
    record->first = "a";
    // The raw pointer has to be taken before the move, which leaves record empty.
    StringTriple* kept = record.get();
    list.Add(std::move(record));
    list.Clear(true, false);  // the caller has taken the record over
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(kept->first, YString("a"));
    // The list has only forgotten this record, so deleting it falls to the test. After the
    // Clear(false, true) below, the list has done the deleting and nothing is left to free.
    delete kept;
    list.Add(std::make_unique<StringTriple>());
    list.Clear(false, true);
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
