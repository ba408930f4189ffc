/*
 * Tests the map with text keys, where hashing and comparing follow different rules: the hash folds
 * ASCII case only, while the comparison ignores accents too. The low bits of HashName choose one
 * of 32 buckets, and TextKeyTraits::Compare then orders and searches the entries in it. Two
 * spellings that compare equal therefore meet only if their hashes also agree on the bucket. The
 * remaining tests cover duplicates, bucket growth and the ownership of values held by unique_ptr.
 */
#include "core/containers/string_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "core/text/text_compare.h"

using namespace veltrane;

namespace {

// Adds one to the test's counter on destruction, so the counter has to outlive any map that owns
// such an object.
struct CountedValue {
    explicit CountedValue(int* deaths) : deaths(deaths) {}
    virtual ~CountedValue() { ++*deaths; }
    int* deaths;
};

TEST(StringMap, KeysMatchWithoutRegardToCase) {
    YStringMap<uint8_t> names;
    names.Insert(YString("Settings.xml"), 1);
    // Both spellings must reach the same bucket before the comparison can match them at all.
    EXPECT_EQ(names.BucketOf(YString("SETTINGS.XML")), names.BucketOf(YString("settings.xml")));
    EXPECT_TRUE(names.Contains(YString("SETTINGS.XML")));
    EXPECT_TRUE(names.Contains(YString::FromUtf16(u"settings.xml")));
    EXPECT_FALSE(names.Contains(YString("settings.xm")));
}

TEST(StringMap, AccentedKeyIsFoundOnlyWhenBothHashesShareTheBucket) {
    // Find an accented spelling whose hash falls into the plain key's bucket and one that does not.
    int same = -1, other = -1;
    // The search ends as soon as it has one number of each kind; -1 means not found yet.
    for (int i = 0; i < 200 && (same < 0 || other < 0); ++i) {
        std::string n = std::to_string(i);
        YString plain = YString::FromLatin1("e" + n);
        std::u16string accented = u"\u00E9" + std::u16string(n.begin(), n.end());
        // The XOR has zeros where the hashes agree, so masking with 31 tests just the five bits
        // that select one of 32 buckets.
        bool sameBucket = ((HashName(plain) ^ HashName(YString::FromUtf16(accented))) & 31) == 0;
        (sameBucket ? same : other) = i;
    }
    // Without both numbers the cases below would be built from -1 and prove nothing.
    ASSERT_GE(same, 0);
    ASSERT_GE(other, 0);
    for (auto [i, found] : {std::pair{same, true}, std::pair{other, false}}) {
        YStringMap<uint8_t> map;
        std::string n = std::to_string(i);
        map.Insert(YString::FromLatin1("e" + n), 1);
        EXPECT_EQ(map.Contains(YString::FromUtf16(u"\u00E9" + std::u16string(n.begin(), n.end()))), found) << i;
    }
}

TEST(StringMap, FortyKeysOfOneBucketStaySortedIgnoringCaseAndAccents) {
    std::vector<YString> keys;
    for (int i = 0; keys.size() < 40; ++i) {
        // The first letter cycles through an accented capital, a small and a capital e. All three
        // compare alike, so the digits behind them decide the order.
        std::u16string k = (i % 3 == 0 ? u"\u00C9" : (i % 3 == 1 ? u"e" : u"E"));
        std::string n = std::to_string(i);
        k += std::u16string(n.begin(), n.end());
        YString key = YString::FromUtf16(k);
        // Only keys that hash to bucket 9 are kept, so the loop runs until 40 such keys have
        // turned up, however many numbers that takes.
        if ((HashName(key) & 31) == 9) keys.push_back(key);
    }
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    YStringMap<const void*> map;
    std::vector<int32_t> capacities;
    for (auto& k : keys) {
        // The value is the address of the key's own element in the vector. It stays valid because
        // the vector is neither shuffled nor extended after this point.
        map.Insert(k, &k);
        int32_t c = map.BucketAt(9).Capacity();
        if (capacities.empty() || capacities.back() != c) capacities.push_back(c);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 3, 4, 8, 16, 32, 64}));
    const auto& bucket = map.BucketAt(9);
    for (int32_t i = 1; i < bucket.Count(); ++i)
        EXPECT_LE(TextKeyTraits::Compare(bucket[i - 1].key, bucket[i].key), 0) << i;
    // Getting back the exact address shows that the search found this key's entry and not a
    // neighbour's.
    for (auto& k : keys) EXPECT_EQ(map.Find(k), &k);
}

// The key comparison skips the units both keys share before folding: every storage pairing
// gives exactly the whole folded comparison, across the four-unit steps, a shared terminator
// inside the texts, case and accents after a long common prefix, and one key ending first.
TEST(StringMap, KeyComparisonEqualsTheFoldedComparisonOfTheWholeTexts) {
    // The first numbered pair shares 17 units, so it differs just after the fourth step of four.
    // The texts with an embedded zero give their length, as the terminator would otherwise end
    // them early; the zero lies inside the first step in one pair and at the start of the second
    // in the other.
    const std::u16string cases[][2] = {
        {u"", u""},
        {u"a", u""},
        {u"Plugin.Setting_1234", u"Plugin.Setting_1243"},
        {u"Plugin.Setting_12", u"Plugin.Setting_123"},
        {u"Plugin.Setting_x", u"Plugin.Setting_X"},
        {u"Plugin.Setting_\u00E9", u"Plugin.Setting_e1"},
        {u"abcdefgh", u"abcdefgh"},
        {u"abcdefgH", u"abcdefgh"},
        {u"abc", u"abd"},
        {std::u16string(u"ab\0cdef", 7), std::u16string(u"ab\0xyzw", 7)},
        {std::u16string(u"abcd\0ef", 7), std::u16string(u"abcd\0gh", 7)},
        {u"abc\u8000def", u"abc\u8000deg"},
    };
    auto sign = [](int32_t v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        const YString wide[2] = {YString::FromUtf16(c[0]), YString::FromUtf16(c[1])};
        const std::string narrowText[2] = {std::string(c[0].begin(), c[0].end()), std::string(c[1].begin(), c[1].end())};
        // Only units below 0x80 mean the same character as a byte, so other pairs are compared in
        // 16-bit storage alone.
        const bool narrowable = std::all_of(c[0].begin(), c[0].end(), [](char16_t u) { return u < 0x80; }) &&
                                std::all_of(c[1].begin(), c[1].end(), [](char16_t u) { return u < 0x80; });
        // These strings refer to the bytes of narrowText, which must therefore live as long as
        // they do. Built from a plain char pointer, they also end at an embedded zero, so
        // "ab\0cdef" becomes "ab" here.
        const YString borrowed[2] = {YString(narrowText[0].c_str()), YString(narrowText[1].c_str())};
        // Bit 0 of mix picks the storage of a and bit 1 that of b: mix 2 compares a wide a with a
        // borrowed b.
        for (int mix = 0; mix < (narrowable ? 4 : 1); ++mix) {
            const YString& a = mix & 1 ? borrowed[0] : wide[0];
            const YString& b = mix & 2 ? borrowed[1] : wide[1];
            if (mix & 1) {
                ASSERT_NE(a.BorrowedBytes(), nullptr);
            }
            EXPECT_EQ(TextKeyTraits::Compare(a, b), CompareTextNoCase(a, b)) << mix << " " << narrowText[0];
            // With the arguments swapped only the sign must be reversed; the size of the result is
            // left open.
            EXPECT_EQ(sign(TextKeyTraits::Compare(b, a)), -sign(CompareTextNoCase(a, b))) << mix;
        }
    }
}

TEST(StringMap, KeyInsertedTwiceIsStoredTwice) {
    YStringMap<YString> table;
    table.Insert(YString("name"), YString("first"));
    table.Insert(YString("NAME"), YString("second"));
    EXPECT_EQ(table.EntryCount(), 2);
    int32_t b = table.BucketOf(YString("name"));
    EXPECT_EQ(table.BucketAt(b).Count(), 2);
    EXPECT_GE(table.SearchBucket(b, YString("Name")), 0);
    const YString* found = table.FindValue(YString("name"));
    ASSERT_NE(found, nullptr);
    // Both keys compare equal, and which of the two copies the search meets is not fixed.
    EXPECT_TRUE(*found == YString("first") || *found == YString("second"));
}

TEST(StringMap, EmptyMapAnswersWithoutATableAndClearStartsOver) {
    int deaths = 0;
    YStringMap<std::unique_ptr<CountedValue>> modules;
    EXPECT_FALSE(modules.Contains(YString("x")));
    EXPECT_EQ(modules.FindValue(YString("x")), nullptr);
    EXPECT_EQ(modules.Find(YString("x")), nullptr);
    EXPECT_EQ(modules.AllocatedBuckets(), 0);

    for (int i = 0; i < 100; ++i)
        modules.Insert(YString::FromLatin1("module " + std::to_string(i)), std::make_unique<CountedValue>(&deaths));
    // The bucket count does not follow the number of entries: after 100 insertions there are still
    // 32, and the buckets themselves have grown.
    EXPECT_EQ(modules.BucketCount(), 32);
    EXPECT_NE(modules.Find(YString("MODULE 42")), nullptr);
    modules.Clear();
    EXPECT_EQ(deaths, 100);
    EXPECT_EQ(modules.EntryCount(), 0);
    EXPECT_EQ(modules.AllocatedBuckets(), 0);
    modules.Insert(YString("again"), std::make_unique<CountedValue>(&deaths));
    EXPECT_EQ(modules.BucketCount(), 32);
    EXPECT_EQ(modules.Mask(), 31);
}

TEST(StringMap, RemovingAModuleDeletesItUnlessKept) {
    int deaths = 0;
    YStringMap<std::unique_ptr<CountedValue>> modules;
    modules.Insert(YString("a"), std::make_unique<CountedValue>(&deaths));
    // The bucket index stays usable for the whole test, since neither the key's hash nor the
    // bucket count changes.
    int32_t b = modules.BucketOf(YString("a"));
    CountedValue* kept = modules.Find(YString("a"));
    // The third argument keeps the object alive, and the test then has to delete it through the
    // pointer fetched beforehand.
    modules.RemoveAt(b, 0, true, true);
    EXPECT_EQ(deaths, 0);
    delete kept;
    modules.Insert(YString("a"), std::make_unique<CountedValue>(&deaths));
    modules.RemoveAt(b, 0, false, true);
    EXPECT_EQ(deaths, 2);
    // The bucket is empty again, so index 0 is out of range and the removal throws.
    EXPECT_THROW(modules.RemoveAt(b, 0, false, true), YException);
}

TEST(StringMap, TextValuesSurviveBucketGrowth) {
    YStringMap<YString> table;
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) {
        names.push_back("key " + std::to_string(i));
        // With 500 keys in 32 buckets at least one bucket holds 16 or more, so entries are moved
        // to larger storage several times. Each value ends in its own number, which would reveal a
        // text lost or swapped on the way.
        table.Insert(YString::FromLatin1(names.back()), YString::FromLatin1(std::string(70, 'v') + std::to_string(i)));
    }
    for (int i = 0; i < 500; ++i) {
        const YString* v = table.FindValue(YString::FromLatin1(names[i]));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*v, YString::FromLatin1(std::string(70, 'v') + std::to_string(i)));
    }
}

}  // namespace
