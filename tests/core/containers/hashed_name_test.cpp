#include "core/containers/hashed_name.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

YString Utf16(std::u16string_view s) { return YString::FromUtf16(s); }

TEST(HashName, ReproducesTheKnownHashes) {
    static_assert(HashNameLiteral("collapsed") == 0x1e4fe920u);
    EXPECT_EQ(HashName(YString("collapsed")), 0x1e4fe920u);
    EXPECT_EQ(HashName(YString("COLLAPSED")), 0x1e4fe920u);
    EXPECT_EQ(HashName(Utf16(u"Collapsed")), 0x1e4fe920u);
    EXPECT_EQ(HashName(YShortString("id")), 0x1b60404du);
    EXPECT_EQ(HashName(YString()), 0u);
}

TEST(HashName, FoldsOnlyAsciiLettersAndSignExtendsBytes) {
    // An accented capital is not folded.
    EXPECT_NE(HashName(Utf16(u"\u00C9t\u00E9")), HashName(Utf16(u"\u00E9t\u00E9")));
    // The same non-ASCII name as 8-bit and as UTF-16 text hashes differently...
    static const char latin1[] = "caf\xE9";
    EXPECT_NE(HashName(YString(latin1)), HashName(Utf16(u"caf\u00E9")));
    // ...because the byte enters as 0xFFE9.
    EXPECT_EQ(HashName(YString(latin1)), HashName(Utf16(u"caf\uFFE9")));
    EXPECT_EQ(HashNameLiteral(latin1), HashName(YString(latin1)));
}

TEST(HashedName, CompareIsZeroExactlyForEqualNames) {
    YHashedName lower = YHashedName::FromLiteral("collapsed");
    YHashedName upper;
    EXPECT_EQ(upper.Set(Utf16(u"COLLAPSED")), 0x1e4fe920u);
    EXPECT_EQ(CompareHashedName(lower, upper), 0);

    // Equal for the text comparison, but the accent changes the hash.
    YHashedName plain = YHashedName::FromLiteral("ete");
    YHashedName accented;
    accented.Set(Utf16(u"\u00E9t\u00E9"));
    EXPECT_NE(CompareHashedName(plain, accented), 0);

    YHashedName other = YHashedName::FromLiteral("id");
    EXPECT_EQ(CompareHashedName(lower, other), static_cast<int32_t>(0x1e4fe920u - 0x1b60404du));
}

TEST(HashedName, SetKeepsLongTextsShared) {
    YString longName = YString::FromLatin1(std::string(80, 'n'));
    YHashedName name;
    name.Set(longName);
    EXPECT_EQ(longName.SharedCount(), 2);
    EXPECT_EQ(name.Hash(), HashName(longName));
}

TEST(NameTable, FindsEveryNameInAnyCase) {
    static NameTable<3> states("off", "on", "grayed");
    struct {
        const char* key;
        int32_t index;
    } cases[] = {{"off", 0}, {"ON", 1}, {"Grayed", 2}, {"onx", -1}, {"", -1}, {"of", -1}, {"gray", -1}};
    for (auto& c : cases) EXPECT_EQ(states.Find(YString(c.key)), c.index) << c.key;
    EXPECT_EQ(states.Find(Utf16(u"GRAYED")), 2);
}

TEST(NameTable, EveryListedTableFindsAllItsNames) {
    static NameTable<3> align("Left", "Center", "Right");
    static NameTable<3> quality("Quick", "Accurate by detection", "Accurate by pitch");
    static NameTable<3> brightness("Full brightness", "Linear brightness", "Brightness only saturated");
    static NameTable<7> priorities("Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical");
    static NameTable<2> modes("Mode 1", "Mode 2");
    static NameTable<13> shapes("Mode 1", "Mode 2", "Mode 3", "Free 1", "Double 1", "Double 2", "Smooth 1",
                                "Smooth 2", "Stairs", "Pulses", "Saw", "Triangles", "Sines");
    auto check = [](const auto& table, std::vector<std::string> names) {
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(table.Find(YString::FromLatin1(names[i])), static_cast<int32_t>(i)) << names[i];
            std::string upper = names[i];
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(table.Find(YString::FromLatin1(upper)), static_cast<int32_t>(i)) << upper;
        }
        EXPECT_EQ(table.Find(YString("nothing like it")), -1);
    };
    check(align, {"Left", "Center", "Right"});
    check(quality, {"Quick", "Accurate by detection", "Accurate by pitch"});
    check(brightness, {"Full brightness", "Linear brightness", "Brightness only saturated"});
    check(priorities, {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"});
    check(modes, {"Mode 1", "Mode 2"});
    check(shapes, {"Mode 1", "Mode 2", "Mode 3", "Free 1", "Double 1", "Double 2", "Smooth 1", "Smooth 2",
                   "Stairs", "Pulses", "Saw", "Triangles", "Sines"});
    EXPECT_EQ(modes.PrefixLength(), 1);  // two names always take the first prefix length
}

TEST(NameTable, BuildPlacesEveryNameOnItsOwnChain) {
    const char* names[] = {"Mode 1", "Mode 2", "Mode 3", "Free 1", "Double 1", "Double 2", "Smooth 1",
                           "Smooth 2", "Stairs", "Pulses", "Saw", "Triangles", "Sines"};
    const int32_t n = 13;
    int32_t slot[n], next[n];
    int32_t p = detail::BuildNameTable(names, n, slot, next);
    std::vector<int> seen(n, 0);
    for (int32_t s = 0; s < n; ++s) ++seen[slot[s]];
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(seen[i], 1);  // every slot is occupied once
    for (int32_t i = 0; i < n; ++i) {
        // Each name lies on the chain of its home slot.
        int32_t len = static_cast<int32_t>(std::strlen(names[i]));
        int32_t s = static_cast<int32_t>(detail::NamePrefixHash(names[i], len < p ? len : p) % n);
        bool found = false;
        for (; s != n; s = next[s]) found = found || slot[s] == i;
        EXPECT_TRUE(found) << names[i];
    }
}

TEST(NameTable, AccentBehindThePrefixDoesNotMatter) {
    static NameTable<3> vertical("Top", "Center", "Bottom");
    int32_t p = vertical.PrefixLength();
    ASSERT_LT(p, 5);
    EXPECT_EQ(vertical.Find(Utf16(u"Cent\u00E8r")), 1);  // accent on the fifth letter
}

}  // namespace
