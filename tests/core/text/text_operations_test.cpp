#include "core/base/array.h"
#include "core/base/ystring.h"
#include "tests/core/text_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace veltrane;

namespace {

YString Long(const std::u16string& s) { return Wide(s + std::u16string(70, u'.')); }

TEST(TextOperations, Substring) {
    const YString five("abcde");
    struct Case {
        int32_t start, count;
        std::u16string expected;
    } cases[] = {
        {-5, 3, u"abc"}, {2, 1000, u"cde"}, {7, 2, u""}, {5, 1, u""}, {1, 0, u""}, {1, -3, u""}, {1, 2, u"bc"},
    };
    for (const Case& c : cases) EXPECT_EQ(U16(five.Substring(c.start, c.count)), c.expected) << c.start;
    EXPECT_EQ(five.Substring(0, 5).StorageMode(), YString::kBorrowed);
    EXPECT_EQ(five.Substring(1, 2).StorageMode(), YString::kInline);
    EXPECT_EQ(five.Substring(7, 1).StorageMode(), YString::kBorrowed);

    const YString heap = Long(u"x");
    const YString whole = heap.Substring(0, heap.Length());
    EXPECT_EQ(heap.SharedCount(), 2);
    EXPECT_EQ(U16(heap.Substring(0, 1)), u"x");
}

TEST(TextOperations, Search) {
    const YString text("say hello");
    EXPECT_EQ(text.FindNoCase("HELLO", 0), 4);
    EXPECT_EQ(text.Find("HELLO", 0), -1);
    EXPECT_EQ(text.Find("hello", 0), 4);
    EXPECT_EQ(text.Find("hello", 5), -1);
    EXPECT_EQ(text.Find("a", 20), -1);
    EXPECT_EQ(text.Find("say", -3), 0);
    EXPECT_EQ(YString("ab").Find("abc", 0), -1);
    // False starts, a first unit in the other case, the last place, the empty pattern.
    EXPECT_EQ(YString("aaab").Find("aab", 0), 1);
    EXPECT_EQ(YString("aAaB").FindNoCase("AAB", 0), 1);
    EXPECT_EQ(YString("xSaY").FindNoCase("say", 0), 1);
    EXPECT_EQ(YString("xSaY").Find("say", 0), -1);
    EXPECT_EQ(text.FindNoCase("O", 0), 8);
    EXPECT_EQ(text.Find("", 3), 3);
    EXPECT_EQ(text.Find("", 10), -1);

    const YString path("a/b/c");
    EXPECT_EQ(path.FindLastNoCase("/", 0x7fffffff), 3);
    EXPECT_EQ(path.FindLastNoCase("/", 2), 1);
    EXPECT_EQ(path.FindLastNoCase("/", 0), -1);
    EXPECT_EQ(path.FindLastNoCase("A/B", 0x7fffffff), 0);
    EXPECT_EQ(YString("a").FindLastNoCase("abc", 0x7fffffff), -1);

    // A borrowed byte 0xE9 and the UTF-16 character U+00E9 are the same character.
    EXPECT_EQ(YString("caf\xE9").Find(Wide(u"\u00E9"), 0), 3);
    EXPECT_EQ(Wide(u"caf\u00E9").Find(YString("\xE9"), 0), 3);
    EXPECT_EQ(Wide(u"\u00C9").FindNoCase(Wide(u"\u00E9"), 0), -1);  // only A to Z fold
}

TEST(TextOperations, ReplaceCharacters) {
    YString banana("banana");
    EXPECT_EQ(banana.ReplaceCharWithText(u'a', "xa"), 3);
    EXPECT_EQ(U16(banana), u"bxanxanxa");

    YString mixed("AbA");
    EXPECT_EQ(mixed.ReplaceCharWithText(u'a', ""), 2);
    EXPECT_EQ(U16(mixed), u"b");

    YString dots("a.b.c");
    EXPECT_EQ(dots.ReplaceChar(u'.', u'/'), 2);
    EXPECT_EQ(U16(dots), u"a/b/c");
    YString empty;
    EXPECT_EQ(empty.ReplaceChar(u'a', u'b'), 0);
    EXPECT_EQ(empty.StorageMode(), YString::kBorrowed);

    YString range("hello world");
    range.ReplaceRange(0, 5, "bye");
    EXPECT_EQ(U16(range), u"bye world");
    range.ReplaceRange(4, 100, range);  // the replacement may be the text itself
    EXPECT_EQ(U16(range), u"bye bye world");
}

TEST(TextOperations, ReplaceAllNoCaseRunsPassesUntilNothingChanges) {
    YArray<YString> patterns, replacements;
    patterns.Append_String("$A");
    replacements.Append_String("1");
    patterns.Append_String("$B");
    replacements.Append_String("$A-2");
    YString text("$b");
    EXPECT_EQ(text.ReplaceAllNoCase(patterns, replacements), 2);
    EXPECT_EQ(U16(text), u"1-2");

    YString many("x$a$A$a");
    EXPECT_EQ(many.ReplaceAllNoCase(patterns, replacements), 3);
    EXPECT_EQ(U16(many), u"x111");

    // A replacement holding its own pattern is not searched again in the same pass.
    YArray<YString> p2, r2;
    p2.Append_String("ab");
    r2.Append_String("b");
    YString shrink("aab");
    EXPECT_EQ(shrink.ReplaceAllNoCase(p2, r2), 2);
    EXPECT_EQ(U16(shrink), u"b");
}

TEST(TextOperations, InsertAppendRepeatedAndDelete) {
    YString t("ace");
    t.Insert(1, "b");
    t.Insert(3, Wide(u"d"));
    t.Insert(100, "f");
    t.Insert(0, "");
    EXPECT_EQ(U16(t), u"abcdef");
    t.Insert(3, t);
    EXPECT_EQ(U16(t), u"abcabcdefdef");
    t.AppendRepeated(u'!', 3);
    t.AppendRepeated(u'?', 0);
    EXPECT_EQ(U16(t), u"abcabcdefdef!!!");

    struct Case {
        int32_t position, count;
        std::u16string expected;
    } cases[] = {
        {1, 2, u"ade"}, {-1, 2, u"abcde"}, {3, 100, u"abc"}, {5, 1, u"abcde"}, {2, 0, u"abcde"}, {0, 5, u""},
    };
    for (const Case& c : cases) {
        YString d("abcde");
        d.Delete(c.position, c.count);
        EXPECT_EQ(U16(d), c.expected) << c.position << "," << c.count;
    }

    // Deleting from a shared block leaves the other copy alone; the private block keeps its size.
    YString original = Long(u"0123456789");
    YString copy(original);
    copy.Delete(0, 60);
    EXPECT_EQ(original.SharedCount(), 1);
    EXPECT_EQ(copy.Length(), 20);
    EXPECT_EQ(copy.HeapBlockBytes(), original.HeapBlockBytes());
    EXPECT_EQ(U16(original).substr(0, 10), u"0123456789");
}

TEST(TextOperations, OwnCharactersCanBeInsertedAndAppended) {
    // Growing moves the block, so the source must be read before it goes.
    YString a = Long(u"ab");
    const std::u16string before = U16(a);
    a.InsertUnits(1, a.Units(), a.Length());
    EXPECT_EQ(U16(a), before.substr(0, 1) + before + before.substr(1));
    YString b = Long(u"cd");
    const std::u16string b0 = U16(b);
    for (int i = 0; i < 3; ++i) b.AppendUnits(b.Units(), b.Length());
    EXPECT_EQ(b.Length(), static_cast<int32_t>(b0.size() * 8));
}

TEST(TextOperations, RemoveWhitespaceAndKeepIf) {
    YString a = Wide(std::u16string(u" S\u0001e\tgoe\0 UI\u00A0", 13));
    a.RemoveWhitespace();
    EXPECT_EQ(U16(a), u"SegoeUI\u00A0");
    YString b("Ab-Cd_9\xE9");
    b.KeepIf([](char16_t c) { return c >= u'A' && c <= u'Z'; });
    EXPECT_EQ(U16(b), u"AC");
}

TEST(TextOperations, SplitTextAtASeparatorText) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::u16string> fields;
    } cases[] = {
        {"a;b", ";", {u"a", u"b"}},
        {"a;;b", ";", {u"a", u"", u"b"}},
        {"a;", ";", {u"a"}},
        {";a", ";", {u"", u"a"}},
        {"abc", ";", {u"abc"}},
        {"", ";", {}},
        {"17.00.00", ".", {u"17", u"00", u"00"}},
        {"xANDyandz", "and", {u"x", u"y", u"z"}},
    };
    for (const Case& c : cases) {
        YArray<YString> out;
        out.Append_String("kept");
        YString(c.text).SplitText(YString(c.separator), out);
        ASSERT_EQ(out.Count(), static_cast<int32_t>(c.fields.size()) + 1) << c.text;
        for (size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(U16(out[static_cast<int32_t>(i) + 1]), c.fields[i]) << c.text;
    }
}

TEST(TextOperations, EditingABorrowedLiteralLeavesItUntouched) {
    static const char literal[] = "abcdef";
    YString deleted(literal);
    deleted.Delete(2, 10);
    EXPECT_EQ(U16(deleted), u"ab");
    EXPECT_EQ(deleted.StorageMode(), YString::kInline);
    YString blanks(" \t\n ");
    blanks.RemoveWhitespace();
    EXPECT_TRUE(blanks.IsEmpty());
    YString spaced(" a b ");
    spaced.RemoveWhitespace();
    EXPECT_EQ(U16(spaced), u"ab");
    EXPECT_STREQ(literal, "abcdef");
}

TEST(TextOperations, Cleaning) {
    YString lower("MiXeD 123 \xC9");
    lower.MakeLowerAscii();
    EXPECT_EQ(U16(lower), u"mixed 123 \u00C9");

    struct Case {
        std::u16string in, trimLeft, trimRight, alnum, noControl, noAccents;
    } cases[] = {
        {u"   ", u"", u"", u"", u"   ", u"   "},
        {u"x\t\n", u"x\t\n", u"x", u"x", u"x\t\n", u"x\t\n"},
        {u" \u0001a b\r\n", u"a b\r\n", u" \u0001a b", u"ab", u" a b\n", u" \u0001a b\r\n"},
        {u"\u00C9mile-42", u"\u00C9mile-42", u"\u00C9mile-42", u"mile42", u"\u00C9mile-42", u"Emile-42"},
        {std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3), u"ab",
         std::u16string(u"a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        YString a = Wide(c.in), b = Wide(c.in), d = Wide(c.in), e = Wide(c.in), f = Wide(c.in);
        a.TrimLeft();
        b.TrimRight();
        d.KeepAlphanumeric();
        e.RemoveControlChars();
        f.RemoveAccents();
        EXPECT_EQ(U16(a), c.trimLeft);
        EXPECT_EQ(U16(b), c.trimRight);
        EXPECT_EQ(U16(d), c.alnum);
        EXPECT_EQ(U16(e), c.noControl);
        EXPECT_EQ(U16(f), c.noAccents);
    }

    // Cleaning a copy never reaches the shared original.
    const YString shared = Long(u"  ABC");
    YString copy(shared);
    copy.TrimLeft();
    copy.MakeLowerAscii();
    EXPECT_EQ(U16(shared).substr(0, 5), u"  ABC");
    EXPECT_EQ(U16(copy).substr(0, 3), u"abc");

    YString borrowed("  lit");
    borrowed.TrimLeft();
    EXPECT_EQ(U16(borrowed), u"lit");
}

}  // namespace
