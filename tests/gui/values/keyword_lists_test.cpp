/*
 * Checks the tables that turn a name into its index, ignoring letter case, both against
 * hand-picked entries and against a rebuild of their hash chains. The first tests look up and read
 * back fixed names, so a shifted or misspelt entry shows up by name. CheckList then finds the
 * named entries of a list as written and in upper case, and counts the chain links each look-up
 * needs.
 */
#include "gui/values/keyword_lists.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "gui/values/standard_name_lists.h"

using namespace veltrane;

namespace {

// One expected result of Find: the index for text, or -1 when the list holds no such name.
struct Lookup {
    const char* text;
    int32_t index;
};

TEST(KeywordLists, WorkedLookUps) {
    // Letter case is ignored but blanks are not, so "Round " misses. The short "Round" and the
    // longer name that starts with it keep separate indices, 1 and 5.
    const Lookup cornerTypes[] = {{"Round", 1}, {"round", 1}, {"ROUND", 1}, {"Round ", -1}, {"Round left & right line", 5},
                                  {"", -1}};
    for (const Lookup& c : cornerTypes) EXPECT_EQ(CornerTypeNames().Find(YString(c.text)), c.index) << c.text;
    const Lookup placements[] = {{"center,center", 0},
                                 {"center, center", -1},
                                 {"yyy", 3},
                                 {"xxx", 7},
                                 {"right,bottom", 10}};
    for (const Lookup& c : placements) EXPECT_EQ(PlacementNames().Find(YString(c.text)), c.index) << c.text;
    // A match needs the whole text: "menubarx" has the same first six characters as "menubar", and
    // six is the prefix length expected for this list, yet it must miss.
    const Lookup controlTypes[] = {{"menubar", 24}, {"menu", 23}, {"menubarx", -1}, {"value", 19}};
    for (const Lookup& c : controlTypes) EXPECT_EQ(ControlTypeNames().Find(YString(c.text)), c.index) << c.text;
    // The two rotate names first differ at their eighth character, which is the prefix length
    // expected for the icons.
    const Lookup icons[] = {{"UP", 2},
                            {"rotate-left", 18},
                            {"rotate-right", 19},
                            {"Rotate-Left", 18},
                            {"stepsequencer", 137}};
    for (const Lookup& c : icons) EXPECT_EQ(StdIconNames().Find(YString(c.text)), c.index) << c.text;
    const Lookup metrics[] = {{"MaxStdIconSizeX", 18},
                              {"maxstdiconsizex", 18},
                              {"MAXSTDICONSIZEX", 18},
                              {"MaxStdIconSize", -1}};
    for (const Lookup& c : metrics) EXPECT_EQ(StdMetricNames().Find(YString(c.text)), c.index) << c.text;
    const Lookup languages[] = {{"C", 1}, {"c", 1}, {"Nynorsk", 141}, {"Default", 0}, {"English", 31}};
    for (const Lookup& c : languages) EXPECT_EQ(LanguageNames().Find(YString(c.text)), c.index) << c.text;
    const Lookup countries[] = {{"Default", 0},
                                {"SouthGeorgiaAndTheSouthSandwichIslands", 196},
                                {"Zimbabwe", 240},
                                {"IvoryCoast", 53},
                                {"USVirginIslands", 234}};
    for (const Lookup& c : countries) EXPECT_EQ(CountryNames().Find(YString(c.text)), c.index) << c.text;
}

TEST(KeywordLists, UpHasHomeSlot94AmongTheIcons) {
    // The home slot is the hash modulo the number of entries, here 138. "UP" is shorter than the
    // prefix length of 8, so the hash must also cope with texts that end early.
    EXPECT_EQ(keyword_detail::PrefixHash(YString("UP"), StdIconNames().PrefixLength()) % 138, 94u);
    EXPECT_EQ(StdIconNames().Find(YString("UP")), 2);
}

TEST(KeywordLists, CountsAndSampleEntries) {
    // Callers see indices, so an inserted or dropped entry would shift the later ones; the counts
    // and the samples near the ends catch that.
    EXPECT_EQ(StdMetricNames().Count(), 50);
    EXPECT_EQ(StdIconNames().Count(), 138);
    EXPECT_EQ(LanguageNames().Count(), 142);
    EXPECT_EQ(CountryNames().Count(), 241);
    EXPECT_STREQ(StdMetricNames().Name(49), "UnitColorizeTracker");
    EXPECT_STREQ(StdIconNames().Name(26), "close");
    EXPECT_STREQ(StdIconNames().Name(84), "zoomdefault");
    EXPECT_STREQ(LanguageNames().Name(140), "Zulu");
    EXPECT_STREQ(CountryNames().Name(50), "PeoplesRepublicOfCongo");
    EXPECT_STREQ(CountryNames().Name(75), "MetropolitanFrance");
    EXPECT_STREQ(StdCursorNames().Name(13), "hollow");
    EXPECT_STREQ(StdCursorNames().Name(14), "");  // the two nameless cursor kinds
    EXPECT_STREQ(StdCursorNames().Name(15), "");
    // Entries 14 and 15 have an empty text, but looking up an empty text must return neither.
    EXPECT_EQ(StdCursorNames().Find(YString("")), -1);
}

// Each list: its settled prefix length (-1 where none is documented), and the most comparisons
// a present name may take.
template <int32_t N>
void CheckList(const char* label, const KeywordTable<N>& table, int32_t prefix, int32_t maxComparisons) {
    SCOPED_TRACE(label);
    if (prefix > 0) {
        EXPECT_EQ(table.PrefixLength(), prefix);
    }
    const char* names[N];
    // Nameless entries are passed as null, which is also how the loop below knows to skip them.
    for (int32_t i = 0; i < N; ++i) names[i] = table.Name(i)[0] ? table.Name(i) : nullptr;
    int32_t slot[N], next[N];
    // Build fills slot with the entry held at each position and next with the position that
    // follows in the chain; p is the prefix length it settled on.
    const int32_t p = keyword_detail::Build(names, N, slot, next);
    for (int32_t i = 0; i < N; ++i) {
        if (!names[i]) continue;
        std::string upper = names[i];
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(table.Find(YString(names[i])), i) << names[i];
        EXPECT_EQ(table.Find(YString::FromLatin1(upper)), i) << upper;
        int32_t comparisons = 1;
        // Walks from the home slot along the chain until entry i turns up. An entry in its home
        // slot costs 1 comparison, one that is two links further costs 3. Only the entry itself
        // ends the loop, so Build must have linked it into this chain.
        for (int32_t s = static_cast<int32_t>(keyword_detail::PrefixHash(names[i], p) % N); slot[s] != i; s = next[s])
            ++comparisons;
        EXPECT_LE(comparisons, maxComparisons) << names[i];
    }
}

TEST(KeywordLists, EveryListSettlesItsPrefixAndFindsEveryName) {
    CheckList("horizontal", HorizontalAlignNames(), 1, 4);
    CheckList("vertical", VerticalAlignNames(), 2, 4);
    CheckList("check box", CheckBoxStateNames(), 1, 4);
    CheckList("thread priority", ThreadPriorityNames(), 1, 4);
    CheckList("caption type", CaptionTypeNames(), 1, 4);
    CheckList("inversion", InversionNames(), 1, 4);
    CheckList("std bitmap", StdBitmapNames(), 2, 4);
    CheckList("std color", StdColorNames(), 2, 4);
    CheckList("modal value", ModalValueNames(), 2, 4);
    CheckList("fill mode", FillModeNames(), 3, 4);
    CheckList("corner target", CornerTargetNames(), 2, 4);
    CheckList("font", FontNames(), 6, 4);
    CheckList("gradient type", GradientTypeNames(), 13, 4);
    CheckList("placement", PlacementNames(), 8, 4);
    CheckList("corner type", CornerTypeNames(), 8, 4);
    CheckList("control type", ControlTypeNames(), 6, 4);
    CheckList("std cursor", StdCursorNames(), -1, 4);
    // The metrics have a tighter limit than the other lists: 3 comparisons, not 4.
    CheckList("std metric", StdMetricNames(), 10, 3);
    CheckList("std icon", StdIconNames(), 8, 4);
    CheckList("language", LanguageNames(), 9, 4);
    CheckList("country", CountryNames(), 10, 4);
}

}  // namespace
