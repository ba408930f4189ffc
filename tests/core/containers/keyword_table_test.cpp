/*
 * Checks fixed-size tables that turn a keyword into its index, ignoring case. Build chooses a
 * prefix length and links the names into chains, so that a name can be reached from the slot its
 * prefix hash gives. Find must then still compare the whole name, since different names can share
 * a prefix. The lower-level tests call Build and PrefixHash directly and walk the chains by hand.
 */
#include "core/containers/keyword_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

using namespace veltrane;

namespace {

TEST(KeywordTable, FindsEveryNameInAnyCaseAndOnlyWholeNames) {
    static NameTable<3> states("off", "on", "grayed");
    // The misses include a stored name with a letter added and stored names cut short, so a
    // matching prefix alone must not count as a hit.
    struct {
        const char* key;
        int32_t index;
    } cases[] = {{"off", 0}, {"ON", 1}, {"Grayed", 2}, {"onx", -1}, {"", -1}, {"of", -1}, {"gray", -1}};
    for (auto& c : cases) EXPECT_EQ(states.Find(YString(c.key)), c.index) << c.key;
    EXPECT_EQ(states.Find(YString::FromUtf16(u"GRAYED")), 2);
    EXPECT_EQ(states.Find(YString::FromLatin1(std::string(80, 'o'))), -1);  // a heap text
}

TEST(KeywordTable, EveryCoreTableFindsAllItsNames) {
    static NameTable<3> quality("Quick", "Accurate by detection", "Accurate by pitch");
    static NameTable<3> brightness("Full brightness", "Linear brightness", "Brightness only saturated");
    static NameTable<3> envelope("Normal", "Drawing", "Bells");
    static NameTable<2> modes("Mode 1", "Mode 2");
    static NameTable<2> generator("Normal", "Harmonics");
    static NameTable<13> shapes("Mode 1", "Mode 2", "Mode 3", "Free 1", "Double 1", "Double 2", "Smooth 1", "Smooth 2",
                                "Stairs", "Pulses", "Saw", "Triangles", "Sines");
    // The lambda is generic because each table size is a type of its own. It expects index i back
    // for name i, so the names within one table must differ by more than case.
    auto check = [](const auto& table) {
        for (int32_t i = 0; i < table.Count(); ++i) {
            std::string upper = table.Name(i);
            // toupper is undefined for negative char values other than EOF, hence the cast to
            // unsigned char.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(table.Find(table.Text(i)), i) << table.Name(i);
            EXPECT_EQ(table.Find(YString::FromLatin1(upper)), i) << upper;
        }
        EXPECT_EQ(table.Find(YString("nothing like it")), -1);
    };
    check(quality);
    check(brightness);
    check(envelope);
    check(modes);
    check(generator);
    check(shapes);
    EXPECT_EQ(modes.PrefixLength(), 1);  // two names always take the first prefix length
}

TEST(KeywordTable, BuildPlacesEveryNameOnTheChainOfItsHomeSlot) {
    const char* names[] = {"Mode 1",   "Mode 2", "Mode 3", "Free 1", "Double 1",  "Double 2", "Smooth 1",
                           "Smooth 2", "Stairs", "Pulses", "Saw",    "Triangles", "Sines"};
    const int32_t n = 13;
    // slot[s] is the index of the name held in slot s, and next[s] is the slot that follows it on
    // the chain, with n marking the end.
    int32_t slot[n], next[n];
    const int32_t p = keyword_detail::Build(names, n, slot, next);
    std::vector<int> seen(n, 0);
    for (int32_t s = 0; s < n; ++s) ++seen[slot[s]];
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(seen[i], 1);  // every slot holds exactly one name
    for (int32_t i = 0; i < n; ++i) {
        // The home slot comes out right only with the prefix length that Build returned.
        int32_t s = static_cast<int32_t>(keyword_detail::PrefixHash(names[i], p) % n);
        bool found = false;
        // The walk goes on after a hit, so it also requires that the chain reaches its end mark.
        for (; s != n; s = next[s]) found = found || slot[s] == i;
        EXPECT_TRUE(found) << names[i];
    }
}

TEST(KeywordTable, HashesAsDocumented) {
    // "UP" folds to "up": 1 ^ (117 * 5) ^ (112 * 6) = 232.
    EXPECT_EQ(keyword_detail::PrefixHash(YString("UP"), 8), 232u);
    EXPECT_EQ(keyword_detail::PrefixHash(YString::FromUtf16(u"Up"), 8), 232u);
    // An empty text leaves the start value 1, even though the prefix length is 8.
    EXPECT_EQ(keyword_detail::PrefixHash(YString(""), 8), 1u);
    // Only the prefix is read; a byte above 0x7F enters with its sign (0xE9 is -23).
    EXPECT_EQ(keyword_detail::PrefixHash(YString("upward"), 2), 232u);
    EXPECT_EQ(keyword_detail::PrefixHash(YString("\xE9"), 1), 1u ^ static_cast<uint32_t>(-23 * 5));
}

TEST(KeywordTable, NamelessEntriesAreNeverFound) {
    // A null entry still takes up its index, so "cross" is 3 and not 2.
    static const char* const names[] = {"arrow", "wait", nullptr, "cross", nullptr};
    static KeywordTable<5> table(names);
    EXPECT_EQ(table.Find(YString("cross")), 3);
    EXPECT_EQ(table.Find(YString("ARROW")), 0);
    EXPECT_EQ(table.Find(YString("")), -1);
    EXPECT_STREQ(table.Name(2), "");
    // Indices outside 0 to 4 give an empty text, as a nameless entry does.
    EXPECT_STREQ(table.Name(7), "");
    EXPECT_STREQ(table.Name(-1), "");
}

TEST(KeywordTable, DuplicateNameGivesTheCopyFirstOnItsChain) {
    // Both copies share a home slot; the lower index holds it and comes first.
    static NameTable<3> table("same", "other", "same");
    EXPECT_EQ(table.Find(YString("same")), 0);
}

TEST(KeywordTable, AccentBehindThePrefixDoesNotMatter) {
    static NameTable<3> vertical("Top", "Center", "Bottom");
    // Were the fifth letter part of the prefix, the accent would change the hash. Behind it, only
    // the comparison sees the accent, and that ignores it.
    ASSERT_LT(vertical.PrefixLength(), 5);
    EXPECT_EQ(vertical.Find(YString::FromUtf16(u"Cent\u00E8r")), 1);  // accent on the fifth letter
}

}  // namespace
