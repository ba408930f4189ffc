/*
 * Checks the growable array through its contents, its capacity and the share counts of the texts
 * it holds, and the splitting and joining of strings that build on it. Removal and clearing come
 * in variants that differ in what happens to an element: strings are destroyed, owned objects
 * deleted, plain pointers merely dropped. Long texts are used where a share count is read, because
 * these live in a counted heap block.
 */
#include "core/base/array.h"
#include "core/base/exception.h"
#include "tests/core/text_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veltrane;

namespace {

// Builds by appending, so the capacity is a power of two: three items leave room for four.
YArray<YString> Make(std::initializer_list<const char*> items) {
    YArray<YString> a;
    for (const char* s : items) a.Append_String(YString(s));
    return a;
}

std::vector<std::u16string> Items(const YArray<YString>& a) {
    std::vector<std::u16string> out;
    for (const YString& s : a) out.push_back(U16(s));
    return out;
}

// A text long enough to live in a shared heap block.
YString LongText(char16_t c) { return Wide(std::u16string(80, c)); }

TEST(YArray, AppendGrowsToPowersOfTwo) {
    YArray<YString> a;
    const int expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i) {
        a.Append_String(LongText(u'a'));
        EXPECT_EQ(a.capacity, expected[i]) << i;
        EXPECT_EQ(a.count, i + 1);
    }
    // The temporary passed to the append is destroyed by now, which brings the count back to 1.
    EXPECT_EQ(a[0].SharedCount(), 1);  // every element is its own copy of a fresh text
}

TEST(YArray, AppendOfOwnElementSurvivesGrowth) {
    YArray<YString> a;
    a.Append_String(LongText(u'x'));
    // The argument refers into the array's own block, which is replaced when the array grows at
    // counts 1, 2 and 4. The append must therefore secure the element before it releases the old
    // block.
    for (int i = 0; i < 5; ++i) a.Append_String(a[0]);
    ASSERT_EQ(a.count, 6);
    EXPECT_EQ(a[5].SharedCount(), 6);
    EXPECT_EQ(U16(a[5]), std::u16string(80, u'x'));
}

TEST(YArray, RemoveAtChecksIndexAndShrinksOnRequest) {
    YArray<YString> a = Make({"a", "b", "c"});
    // 3 equals the count and is the first index past the end. A refused removal must leave the
    // contents as they were.
    for (int bad : {3, -1}) {
        try {
            a.RemoveAt_String(bad, false, false);
            ADD_FAILURE() << bad;
        } catch (const YException& e) {
            EXPECT_EQ(U16(e.Message()), u"Index out of range.");
            EXPECT_EQ(e.Code(), 0);
        }
    }
    EXPECT_EQ(Items(a), (std::vector<std::u16string>{u"a", u"b", u"c"}));

    a.RemoveAt_String(1, false, false);
    EXPECT_EQ(Items(a), (std::vector<std::u16string>{u"a", u"c"}));
    EXPECT_EQ(a.capacity, 4);
    // The last argument asks for shrinking: one element left gives capacity 1, and none left frees
    // the block.
    a.RemoveAt_String(0, false, true);
    EXPECT_EQ(a.capacity, 1);
    a.RemoveAt_String(0, false, true);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.data, nullptr);

    // With `keep` the caller owns the element's bytes: the block's count stays as it was.
    YArray<YString> b;
    b.Append_String(LongText(u'k'));
    alignas(YString) unsigned char taken[sizeof(YString)];
    // The bytes are copied out before the removal, which with keep set closes the gap without
    // running the destructor. That moves ownership to the raw buffer, so the test has to call the
    // destructor itself or the text would leak.
    std::memcpy(taken, static_cast<void*>(&b[0]), sizeof(YString));
    b.RemoveAt_String(0, true, false);
    YString* owned = reinterpret_cast<YString*>(taken);
    EXPECT_EQ(owned->SharedCount(), 1);
    EXPECT_EQ(U16(*owned), std::u16string(80, u'k'));
    owned->~YString();
}

TEST(YArray, CopyAppendAllAndAssignSizeTheStorage) {
    YArray<YString> five = Make({"1", "2", "3", "4", "5"});
    YArray<YString> copy(five);
    EXPECT_EQ(copy.capacity, 8);
    EXPECT_EQ(Items(copy), Items(five));
    EXPECT_EQ(YArray<YString>(Make({"1", "2"})).capacity, 2);
    YArray<YString> empty;
    YArray<YString> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.data, nullptr);

    YArray<YString> two = Make({"a", "b"});
    // Source and target are the same array, so the number of items to add must be fixed before the
    // count starts to grow.
    two.AppendAll_Strings(two);
    EXPECT_EQ(Items(two), (std::vector<std::u16string>{u"a", u"b", u"a", u"b"}));
    EXPECT_EQ(two.capacity, 4);

    YArray<YString> target = Make({"x", "y", "z"});
    target.Assign_Strings(five);
    EXPECT_EQ(Items(target), Items(five));
    EXPECT_EQ(target.capacity, 8);
    target.Assign_Strings(target);
    EXPECT_EQ(target.count, 5);
    target.Assign_Strings(empty);
    EXPECT_EQ(target.count, 0);
    EXPECT_EQ(target.data, nullptr);

    YArray<YString> shared;
    shared.Append_String(LongText(u's'));
    YArray<YString> other(shared);
    // Copying the array copies the string handles, and both share one text. Clearing the copy
    // gives up its share and leaves the original as sole owner.
    EXPECT_EQ(other[0].SharedCount(), 2);
    other.Clear_Strings();
    EXPECT_EQ(shared[0].SharedCount(), 1);
    EXPECT_EQ(other.capacity, 0);
    EXPECT_EQ(other.data, nullptr);
}

TEST(YArray, ClearObjectsDeletesWhatTheEntriesOwn) {
    struct Base {
        explicit Base(int* deaths) : deaths(deaths) {}
        virtual ~Base() { ++*deaths; }
        int* deaths;
    };
    struct Derived : Base {
        Derived(int* deaths, int* own) : Base(deaths), own(own) {}
        ~Derived() override { ++*own; }
        int* own;
    };
    int deaths = 0, derived = 0;
    YArray<Base*> records;
    // Append_String takes any element type, here raw pointers that Clear_Objects later deletes.
    records.Append_String(new Base(&deaths));
    records.Append_String(nullptr);
    records.Append_String(new Derived(&deaths, &derived));
    records.Clear_Objects();
    // Two of the three entries are objects and the null one is skipped. The single count in
    // derived shows that deletion goes through the virtual destructor.
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(derived, 1);
    EXPECT_EQ(records.count, 0);
    EXPECT_EQ(records.data, nullptr);
    records.Clear_Objects();  // an array without storage stays empty
    EXPECT_EQ(records.capacity, 0);
}

TEST(YArray, Join) {
    EXPECT_EQ(U16(Make({"a", "b", "c"}).Join_Strings(";")), u"a;b;c");
    EXPECT_EQ(U16(Make({"a"}).Join_Strings(";")), u"a");
    EXPECT_EQ(U16(Make({}).Join_Strings(";")), u"");
    YArray<YString> many;
    for (int i = 0; i < 300; ++i) many.Append_String("ab");
    const YString joined = many.Join_Strings(", ");
    // Separators stand only between items: 300 items of 2 characters and 299 separators of 2 make
    // 1198.
    EXPECT_EQ(joined.Length(), 300 * 2 + 299 * 2);
}

TEST(YString, Split) {
    struct Case {
        const char* text;
        std::vector<std::u16string> fields;
    } cases[] = {
        {"a;;b", {u"a", u"P", u"b"}}, {";a", {u"P", u"a"}}, {"a;", {u"a"}},
        {"a;;", {u"a", u"P"}},        {";;", {u"P", u"P"}}, {"", {}},
        {"x;y;", {u"x", u"y"}},       {"abc", {u"abc"}},    {";", {u"P"}},
    };
    for (const Case& c : cases) {
        YArray<YString> target;
        // An empty field is replaced by the third argument. A separator at the very end closes its
        // field but opens no new one, so "a;" gives one field, "a;;" gives two and an empty text
        // none.
        YString(c.text).Split(u';', target, "P");
        EXPECT_EQ(Items(target), c.fields) << c.text;
    }
    // Split appends to the target, so the item already there stays in front.
    YArray<YString> kept = Make({"first"});
    Wide(u"\u00E9|b").Split(u'|', kept, "");
    EXPECT_EQ(Items(kept), (std::vector<std::u16string>{u"first", u"\u00E9", u"b"}));
}

}  // namespace

namespace {

TEST(YArray, RemoveAtPtrKeepsThePointeesAndShrinksOnRequest) {
    int values[5] = {0, 1, 2, 3, 4};
    YArray<int*> a;
    for (int i = 0; i < 3; ++i) a.Append_String(&values[i]);
    try {
        a.RemoveAt_Ptr(3, false);
        FAIL() << "index 3 of 3 was accepted";
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Index out of range."));
        EXPECT_EQ(e.Code(), 0);
    }
    EXPECT_THROW(a.RemoveAt_Ptr(-1, false), YException);
    EXPECT_EQ(a.Count(), 3);
    a.Append_String(&values[3]);
    a.Append_String(&values[4]);
    EXPECT_EQ(a.capacity, 8);
    // Five elements sit in a capacity of 8; removing one leaves 4, which fits a block of 4
    // exactly.
    a.RemoveAt_Ptr(0, true);  // 4 left, capacity 4
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(a.capacity, 4);
    EXPECT_EQ(a[0], &values[1]);
    // The pointees are locals of this test, so deleting one on removal would be undefined
    // behaviour.
    EXPECT_EQ(values[0], 0);
    YArray<int*> one;
    one.Append_String(&values[0]);
    one.RemoveAt_Ptr(0, true);  // the last one with shrink frees the block
    EXPECT_EQ(one.data, nullptr);
    EXPECT_EQ(one.capacity, 0);
}

}  // namespace
