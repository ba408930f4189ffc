/*
 * Checks how YString and YShortString store text, as borrowed literal bytes, inline units or a
 * counted heap block, and when an operation moves it from one form to another. The tests build
 * texts at the lengths where the form changes, then look at mode, block size and share count along
 * with the content. Writing to a shared block must leave the other holders untouched. Further
 * tests cover the batching TextAppender, copying of C strings and the naming of notes by
 * frequency.
 */
#include "core/base/ystring.h"

#include <gtest/gtest.h>

#include <string>

using namespace veltrane;

namespace {

// Appends unit by unit, so the result is never borrowed: it stays inline up to 59 units and is on
// the heap from 60.
YString Repeat(char c, int n) {
    YString text;
    for (int i = 0; i < n; ++i) text.AppendChar(static_cast<char16_t>(c));
    return text;
}

// The sizes follow from 2 bytes per unit, 2 for the terminator and 8 for the header. 123 units
// need exactly 256 bytes, while 124 need 258 and take a block of 512.
TEST(YStringTest, HeapBlockSizeIsSmallestPowerOfTwoForTextHeaderAndTerminator) {
    struct Case {
        int32_t n, bytes;
    };
    for (const Case c : {Case{60, 256}, Case{123, 256}, Case{124, 512}, Case{0, 16}, Case{3, 16}, Case{4, 32}}) {
        EXPECT_EQ(YString::HeapBlockSizeFor(c.n), c.bytes) << c.n;
    }
}

TEST(YStringTest, LiteralIsBorrowedAndReadAsLatin1) {
    YString text("caf\xE9");
    EXPECT_EQ(text.StorageMode(), YString::kBorrowed);
    EXPECT_EQ(text.Length(), 4);
    // The literal has one byte per character, so byte 0xE9 reads as U+00E9 with no decoding step.
    EXPECT_EQ(text.CharAt(3), u'\u00E9');
    EXPECT_EQ(text, YString::FromUtf16(u"caf\u00E9"));
}

TEST(YStringTest, CopyRulesFollowLengthAndMode) {
    YString inline59 = Repeat('a', 59);
    EXPECT_EQ(inline59.StorageMode(), YString::kInline);
    YString copy59(inline59);
    EXPECT_EQ(copy59.StorageMode(), YString::kInline);

    YString heap60 = Repeat('b', 60);
    ASSERT_EQ(heap60.StorageMode(), YString::kHeap);
    EXPECT_EQ(heap60.HeapBlockBytes(), 256);
    {
        // A heap text is shared by raising the count and not copied; the end of this scope lowers
        // it again.
        YString shared(heap60);
        EXPECT_EQ(shared.StorageMode(), YString::kHeap);
        EXPECT_EQ(heap60.SharedCount(), 2);
    }
    EXPECT_EQ(heap60.SharedCount(), 1);

    YString literal("borrowed");
    YString borrowedCopy(literal);
    EXPECT_EQ(borrowedCopy.StorageMode(), YString::kBorrowed);
    EXPECT_EQ(borrowedCopy.BorrowedBytes(), literal.BorrowedBytes());
}

TEST(YStringTest, ShortenedHeapTextIsCopiedInline) {
    YString heap = Repeat('c', 100);
    heap.Data();
    heap.SetLength(10);
    YString copy(heap);
    // The present length decides, not the source's mode: 10 units fit inline, so the copy takes no
    // share in the block.
    EXPECT_EQ(copy.StorageMode(), YString::kInline);
    EXPECT_EQ(heap.SharedCount(), 1);
    EXPECT_EQ(copy, Repeat('c', 10));
}

TEST(YStringTest, WritingToASharedCopyLeavesTheOtherUnchanged) {
    YString original = Repeat('d', 80);
    YString copy(original);
    ASSERT_EQ(original.SharedCount(), 2);
    // Asking for writable units gives the copy a block of its own first, which brings both counts
    // back to 1.
    copy.Data()[0] = u'X';
    EXPECT_EQ(original.CharAt(0), u'd');
    EXPECT_EQ(copy.CharAt(0), u'X');
    EXPECT_EQ(original.SharedCount(), 1);
    EXPECT_EQ(copy.SharedCount(), 1);
}

TEST(YStringTest, AppendingKeepsBorrowedTextUntilItChanges) {
    YString text("0123456789");
    // Appending nothing must not cost a copy, so the text stays borrowed; the first real unit
    // forces one.
    text.Append(YString());
    EXPECT_EQ(text.StorageMode(), YString::kBorrowed);
    text.Append("x");
    EXPECT_EQ(text.StorageMode(), YString::kInline);
    EXPECT_EQ(text, YString("0123456789x"));
}

TEST(YStringTest, ReserveMovesToHeapOnlyPastInlineRoom) {
    YString text = Repeat('e', 5);
    text.Reserve(59);
    EXPECT_EQ(text.StorageMode(), YString::kInline);
    text.Reserve(60);
    EXPECT_EQ(text.StorageMode(), YString::kHeap);
    EXPECT_EQ(text.HeapBlockBytes(), 256);
    EXPECT_EQ(text, Repeat('e', 5));
}

TEST(YStringTest, AppendingATextToItselfDoublesIt) {
    // The source is also the target here. 3 stays inline, 40 moves from inline to the heap, and 70
    // outgrows its block of 256 bytes, so the units must stay readable until they are copied.
    for (int n : {3, 40, 70}) {
        YString text = Repeat('f', n);
        text.Append(text);
        EXPECT_EQ(text, Repeat('f', 2 * n)) << n;
    }
    YString literal("ab");
    literal.Append(literal);
    EXPECT_EQ(literal, YString("abab"));
}

TEST(YStringTest, AssignmentReleasesAndSharesAndSelfAssignmentIsHarmless) {
    YString a = Repeat('g', 70);
    YString b = Repeat('h', 70);
    b = a;
    EXPECT_EQ(a.SharedCount(), 2);
    YString& alias = b;
    // Both sides are the same object, so its text must not be lost when the old content is let go.
    b = alias;
    EXPECT_EQ(b, Repeat('g', 70));
    YString moved(std::move(b));
    EXPECT_TRUE(b.IsEmpty());  // NOLINT: a moved-from text is the shared empty text
    // The move hands over b's share of the block, so the count neither rises nor falls.
    EXPECT_EQ(a.SharedCount(), 2);
}

// YShortString holds 23 units inline against 59 in YString, but both use the same kind of heap
// block, so a long text can be shared between them.
TEST(YShortStringTest, SharesLongTextsWithYStringAndCopiesShortOnes) {
    YString long60 = Repeat('i', 60);
    YShortString shortCopy(long60);
    EXPECT_EQ(shortCopy.StorageMode(), YString::kHeap);
    EXPECT_EQ(long60.SharedCount(), 2);
    EXPECT_EQ(shortCopy.ToString(), long60);

    YString inline30 = Repeat('j', 30);
    YShortString fromInline(inline30);
    // 30 units are inline in the YString and too long for the inline room here, so there is no
    // block to share and a new one is made.
    EXPECT_EQ(fromInline.StorageMode(), YString::kHeap);
    EXPECT_EQ(fromInline.SharedCount(), 1);
    EXPECT_EQ(YString(fromInline), inline30);

    YShortString small(Repeat('k', 23));
    EXPECT_EQ(small.StorageMode(), YString::kInline);
    YShortString literal("name");
    EXPECT_EQ(literal.StorageMode(), YString::kBorrowed);

    // Short inline texts of either type copy whole and terminated, whatever lay behind them.
    for (const int n : {1, 2, 22, 23}) {
        YShortString wide;
        wide.Assign(Repeat('x', 23).Units(), 23);
        // Leftover units of the longer text lie behind the new terminator, and neither they nor a
        // missing terminator may show in the copy. 23 fills the inline room completely.
        wide.Assign(Repeat('m', n).Units(), n);  // a shorter text over a longer one
        const YShortString copy(wide);
        EXPECT_EQ(copy.StorageMode(), YString::kInline) << n;
        EXPECT_EQ(copy.ToString(), Repeat('m', n)) << n;
        EXPECT_EQ(copy.Units()[n], 0) << n;
        const YShortString fromText(Repeat('t', n));
        EXPECT_EQ(fromText.ToString(), Repeat('t', n)) << n;
        EXPECT_EQ(fromText.Units()[n], 0) << n;
    }
}

TEST(YShortStringTest, AssignCopiesUnitsAlsoFromItsOwnStorage) {
    const std::u16string units = std::u16string(40, u'a') + u"bcdefghijklmnopqrstuvwxyz";
    struct Case {
        int32_t count;
        YString::Mode mode;
    } cases[] = {{0, YString::kInline}, {23, YString::kInline}, {24, YString::kHeap}, {65, YString::kHeap}};
    for (const Case& c : cases) {
        // Starts out borrowed, so even assigning 0 units has to change the mode to inline.
        YShortString text("borrowed");
        text.Assign(units.data(), c.count);
        EXPECT_EQ(text.StorageMode(), c.mode) << c.count;
        EXPECT_EQ(YString(text), YString(units.data(), c.count)) << c.count;
    }
    // From its own block: to a shorter block, then inline (where the block pointer lived).
    YShortString own;
    own.Assign(units.data(), 65);
    // The source lies in the block being replaced, so that block may be released only after its
    // units are copied.
    own.Assign(own.Units() + 5, 50);
    EXPECT_EQ(YString(own), YString(units.data() + 5, 50));
    own.Assign(own.Units() + 30, 20);
    EXPECT_EQ(own.StorageMode(), YString::kInline);
    // The offsets add up: 5 and 30 make 35 here, and 2 more make the 37 below.
    EXPECT_EQ(YString(own), YString(units.data() + 35, 20));
    own.Assign(own.Units() + 2, 10);  // overlapping inline units
    EXPECT_EQ(YString(own), YString(units.data() + 37, 10));
    // A block shared with a copy stays whole for the copy.
    YShortString shared;
    shared.Assign(units.data(), 30);
    YShortString copy(shared);
    // Gives up its share of the block and does not write into it, which leaves the copy as sole
    // holder.
    shared.Assign(u"x", 1);
    EXPECT_EQ(YString(copy), YString(units.data(), 30));
    EXPECT_EQ(copy.SharedCount(), 1);
}

// Units compare alike whatever the storage on each side: borrowed bytes (also above 0x7F),
// inline and shared heap units; case counts.
TEST(YStringTest, SameUnitsWhateverTheStorage) {
    // The blank ends the hex escape; a following letter from a to f would be read as part of it.
    const YString literal("Caf\xe9 name");
    const YString copied = YString(u"Caf\u00e9 name", 9);
    const YString heap = Repeat('x', 80);
    YString heapCopy = Repeat('x', 80);
    EXPECT_TRUE(SameUnits(literal, copied));
    EXPECT_TRUE(SameUnits(copied, literal));
    EXPECT_TRUE(SameUnits(literal, YString("Caf\xe9 name")));
    EXPECT_TRUE(SameUnits(heap, heapCopy));
    EXPECT_TRUE(SameUnits(YShortString(copied), literal));
    EXPECT_TRUE(SameUnits(YShortString(literal), YShortString(copied)));
    EXPECT_FALSE(SameUnits(literal, YString("caf\xe9 name")));
    EXPECT_FALSE(SameUnits(literal, YString("Caf\xe9 nam")));
    heapCopy.AppendChar(u'x');
    EXPECT_FALSE(SameUnits(heap, heapCopy));
    // Same length and different only in the last unit, so neither the length nor the beginning
    // settles it.
    EXPECT_FALSE(SameUnits(YShortString("Caf\xe9 namf"), literal));
}

TEST(TextAppenderTest, AppendsInBatchesOf255) {
    YString target;
    {
        TextAppender appender(target);
        for (int i = 0; i < 600; ++i) {
            appender.Put(u'a' + i % 26);
            // The batch is passed on with the 255th unit itself, not when the next one arrives.
            if (i == 254) {
                EXPECT_EQ(target.Length(), 255);
            }
            if (i == 509) {
                EXPECT_EQ(target.Length(), 510);
            }
        }
        // The last 90 units are still in the appender. The target is complete only after the
        // appender's destructor has run, so read it outside this scope.
        EXPECT_EQ(target.Length(), 510);
    }
    EXPECT_EQ(target.Length(), 600);
    EXPECT_EQ(target.CharAt(599), u'a' + 599 % 26);
}

}  // namespace

namespace {

// AssignCString copies at once, unlike the constructor, which borrows the bytes. The row with 60
// is the first to need a heap block, and inline texts report a block size of 0.
TEST(YStringTest, AssignCStringCopiesAndWidensLatin1) {
    struct Case {
        int32_t n;
        YString::Mode mode;
        int32_t blockBytes;
    };
    for (const Case c : {Case{0, YString::kInline, 0}, Case{59, YString::kInline, 0}, Case{60, YString::kHeap, 256},
                         Case{123, YString::kHeap, 256}, Case{124, YString::kHeap, 512}}) {
        std::string bytes(static_cast<size_t>(c.n), 'a');
        const YString text = YString::AssignCString(bytes.c_str());
        EXPECT_EQ(text.Length(), c.n);
        EXPECT_EQ(text.StorageMode(), c.mode) << c.n;
        EXPECT_EQ(text.HeapBlockBytes(), c.blockBytes) << c.n;
        if (c.mode == YString::kHeap) {
            EXPECT_EQ(text.SharedCount(), 1);
        }
        // Holds for length 0 too: an empty text still has units to point at, with the terminator
        // first.
        ASSERT_NE(text.Units(), nullptr);
        EXPECT_EQ(text.Units()[c.n], 0);
        bytes[0] = 'b';  // a copy, never the caller's bytes
        if (c.n > 0) {
            EXPECT_EQ(text[0], u'a');
        }
    }
    // Bytes from 0x80 up must widen without a sign; sign extension would turn 0xE9 into 0xFFE9.
    const YString high = YString::AssignCString("\xE9\x80z");
    ASSERT_EQ(high.Length(), 3);
    EXPECT_EQ(high[0], u'\u00E9');
    EXPECT_EQ(high[1], u'\u0080');
    EXPECT_EQ(high[2], u'z');
}

}  // namespace

#include "core/text/note_name.h"
#include "core/text/utf8_codec.h"

namespace {

// Cents are hundredths of a semitone from the nearest note: 450 against 440 gives 1200 * log2(450
// / 440), about 38.9, shown as +39. The row with 0.5 does not follow this: B-2 lies near 7.7, yet
// the expected text is B-2 with +0 cents.
TEST(NoteName, NearestNoteAndCents) {
    struct Case {
        double frequency;
        const char* text;
    };
    for (const Case c : {Case{440, "A4 (+0 cents)"}, Case{261.6255653, "C4 (+0 cents)"}, Case{450, "A4 (+39 cents)"},
                         Case{430, "A4 (-40 cents)"}, Case{27.5, "A0 (+0 cents)"}, Case{0.5, "B-2 (+0 cents)"}})
        EXPECT_EQ(ToNative(FormatNoteName(c.frequency)), c.text) << c.frequency;
}

}  // namespace
