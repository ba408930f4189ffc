// Text operations on YString: extraction, search, replacement, insertion and cleaning.
#include "core/base/array.h"
#include "core/text/base_letter.h"
#include "core/text/text_units.h"
#include "core/base/ystring.h"

#include <cstring>
#include <new>

namespace veltrane::inline core {

namespace {

// Compares `length` units without checking either end, so the caller must ensure that both texts
// hold that many. Ignoring case covers A to Z only; accented letters must match exactly.
template <typename A, typename B>
bool MatchesAt(const A* text, const B* pattern, int32_t length, bool noCase) {
    for (int32_t k = 0; k < length; ++k) {
        char16_t t = text[k], p = pattern[k];
        if (noCase) {
            t = LowerAscii(t);
            p = LowerAscii(p);
        }
        if (t != p) return false;
    }
    return true;
}

int32_t FindForward(const YString& text, const YString& pattern, int32_t start, bool noCase) {
    if (start < 0) start = 0;
    // The last place where the pattern fits: 5 units and a pattern of 2 give 3. A pattern longer
    // than the text makes it negative, so the test below returns -1; an empty pattern is found at
    // `start` up to the text's length.
    const int32_t last = text.Length() - pattern.Length();
    if (start > last) return -1;
    if (pattern.Length() == 0) return start;
    return VisitUnits(text, [&](auto t) {
        return VisitUnits(pattern, [&](auto p) -> int32_t {
            // Only a place whose first unit matches is compared in full.
            const char16_t first = noCase ? LowerAscii(p[0]) : static_cast<char16_t>(p[0]);
            for (int32_t i = start; i <= last; ++i) {
                const char16_t unit = noCase ? LowerAscii(t[i]) : static_cast<char16_t>(t[i]);
                if (unit == first && MatchesAt(t + i, p, pattern.Length(), noCase)) return i;
            }
            return -1;
        });
    });
}

// Takes the sum in 64 bits, so that callers can test it before it could overflow an int32_t.
void CheckLength(int64_t n) {
    if (n > 0x3FFFFFF0) throw std::bad_alloc();
}

// Makes room for `count` units at `position` (clamped to the text) and returns where they go.
char16_t* OpenGap(YString& text, int32_t position, int32_t count) {
    const int32_t length = text.Length();
    if (position > length) position = length;
    if (position < 0) position = 0;
    CheckLength(static_cast<int64_t>(length) + count);
    text.Reserve(length + count);
    char16_t* p = text.Data();
    // The extra unit moves the terminating zero along with the tail. The caller must fill the gap,
    // whose units still hold old content.
    std::memmove(p + position + count, p + position, sizeof(char16_t) * static_cast<size_t>(length - position + 1));
    text.SetLength(length + count);
    return p + position;
}

}  // namespace

YString YString::Substring(int32_t start, int32_t count) const {
    if (start < 0) start = 0;
    const int32_t length = Length();
    if (start >= length || count <= 0) return YString();
    // Compared by subtraction, since start + count could overflow. With 6 units, start 4 and count
    // 10 leave 2.
    if (count > length - start) count = length - start;
    if (start == 0 && count == length) return *this;
    if (StorageMode() == 0) {
        YString part;
        part.AppendLatin1(BorrowedBytes() + start, count);
        return part;
    }
    return YString(Units() + start, count);
}

int32_t YString::Find(const YString& pattern, int32_t start) const { return FindForward(*this, pattern, start, false); }

int32_t YString::FindNoCase(const YString& pattern, int32_t start) const {
    return FindForward(*this, pattern, start, true);
}

int32_t YString::FindLastNoCase(const YString& pattern, int32_t position) const {
    // The search runs down from the last place where the pattern fits, or from `position` if that
    // is smaller.
    int32_t from = Length() - pattern.Length();
    if (position < from) from = position;
    if (from < 0) return -1;
    return VisitUnits(*this, [&](auto t) {
        return VisitUnits(pattern, [&](auto p) -> int32_t {
            for (int32_t i = from; i >= 0; --i) {
                if (MatchesAt(t + i, p, pattern.Length(), true)) return i;
            }
            return -1;
        });
    });
}

// Matches the exact unit, while ReplaceCharWithText ignores the case of A to Z.
int32_t YString::ReplaceChar(char16_t from, char16_t to) {
    if (Length() == 0) return 0;
    MakeWritable();
    char16_t* p = Data();
    int32_t replaced = 0;
    for (int32_t i = 0; i < Length(); ++i) {
        if (p[i] == from) {
            p[i] = to;
            ++replaced;
        }
    }
    return replaced;
}

int32_t YString::ReplaceCharWithText(char16_t c, const YString& replacement) {
    const YString keep(replacement);  // the replacement may be this very text
    const char16_t wanted = LowerAscii(c);
    int32_t replaced = 0;
    int32_t i = 0;
    while (i < Length()) {
        if (LowerAscii((*this)[i]) != wanted) {
            ++i;
            continue;
        }
        ReplaceRange(i, 1, keep);
        // Skips what was just inserted, so a replacement containing the character is not replaced
        // again: '-' to "--" in "a-b" gives "a--b" and returns 1.
        i += keep.Length();
        ++replaced;
    }
    return replaced;
}

void YString::ReplaceRange(int32_t position, int32_t count, const YString& replacement) {
    // The copy keeps the replacement intact when it is this very text, which Delete changes before
    // Insert reads it. With a position past the end nothing is deleted and the replacement is
    // appended.
    const YString keep(replacement);
    Delete(position, count);
    Insert(position, keep);
}

int32_t YString::ReplaceAllNoCase(const YArray<YString>& patterns, const YArray<YString>& replacements) {
    int32_t total = 0;
    // Entries beyond the shorter list have no partner and are ignored.
    const int32_t pairs = patterns.count < replacements.count ? patterns.count : replacements.count;
    // A replacement can form a new match with its neighbours, so passes repeat until one replaces
    // nothing. "aa" to "a" in "aaaa" takes 2 replacements, then 1, then none, and returns 3.
    for (;;) {
        int32_t pass = 0;
        for (int32_t k = 0; k < pairs; ++k) {
            const YString& pattern = patterns[k];
            if (pattern.Length() == 0) continue;  // would match everywhere without progress
            const YString& replacement = replacements[k];
            int32_t at = FindNoCase(pattern, 0);
            while (at >= 0) {
                Delete(at, pattern.Length());
                Insert(at, replacement);
                ++pass;
                const int32_t next = at + replacement.Length();
                if (next > Length()) break;
                at = FindNoCase(pattern, next);
            }
        }
        total += pass;
        if (pass == 0) return total;
    }
}

void YString::InsertUnits(int32_t position, const char16_t* units, int32_t count) {
    if (count <= 0) return;
    if (PointsIntoOwnStorage(units)) {  // growing may move or free them
        const YString copy(units, count);
        // The copy has storage of its own, so this call goes straight to the memcpy.
        InsertUnits(position, copy.Units(), count);
        return;
    }
    std::memcpy(OpenGap(*this, position, count), units, sizeof(char16_t) * static_cast<size_t>(count));
}

void YString::Insert(int32_t position, const YString& text) {
    const int32_t count = text.Length();
    if (count == 0) return;
    if (&text == this) {
        const YString copy(text);
        Insert(position, copy);
        return;
    }
    if (text.StorageMode() != 0) {
        InsertUnits(position, text.Units(), count);
        return;
    }
    char16_t* gap = OpenGap(*this, position, count);
    // Unsigned bytes widen without a sign: 0xE9 becomes U+00E9, where a signed char would give
    // U+FFE9.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.BorrowedBytes());
    for (int32_t i = 0; i < count; ++i) gap[i] = bytes[i];
}

void YString::AppendRepeated(char16_t c, int32_t n) {
    if (n <= 0) return;
    const int32_t length = Length();
    CheckLength(static_cast<int64_t>(length) + n);
    Reserve(length + n);
    char16_t* p = Data();
    for (int32_t i = 0; i < n; ++i) p[length + i] = c;
    SetLength(length + n);
}

void YString::Delete(int32_t position, int32_t count) {
    const int32_t length = Length();
    if (position < 0 || position >= length) return;
    if (count > length - position) count = length - position;
    if (count < 1) return;
    MakeWritable();
    char16_t* p = Data();
    // Moves the tail and its terminating zero: of 10 units, deleting 3 at position 2 moves 5 + 1.
    std::memmove(p + position, p + position + count,
                 sizeof(char16_t) * static_cast<size_t>(length - position - count + 1));
    SetLength(length - count);
}

void YString::MakeLowerAscii() {
    MakeWritable();
    char16_t* p = Data();
    for (int32_t i = 0; i < Length(); ++i) p[i] = LowerAscii(p[i]);
}

// Removes blanks and control characters (units up to 32), with one Delete for the whole run; a
// no-break space (U+00A0) stays.
void YString::TrimLeft() {
    MakeWritable();
    int32_t skip = 0;
    while (skip < Length() && (*this)[skip] <= 32) ++skip;
    if (skip > 0) Delete(0, skip);
}

void YString::TrimRight() {
    MakeWritable();
    int32_t end = Length();
    while (end > 0 && (*this)[end - 1] <= 32) --end;
    if (end < Length()) SetLength(end);
}

namespace {

// Keeps the characters for which keep(c) holds, in order, in a text already made writable.
template <typename Keep>
void Filter(YString& text, Keep keep) {
    text.MakeWritable();
    char16_t* p = text.Data();
    // `out` never passes `i`, so writing in place cannot overwrite a unit that is not yet read.
    int32_t out = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        if (keep(p[i])) p[out++] = p[i];
    }
    if (out < text.Length()) text.SetLength(out);
}

}  // namespace

// Only ASCII letters and digits stay, so "Zoé 7" becomes "Zo7".
void YString::KeepAlphanumeric() {
    Filter(*this,
           [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); });
}

void YString::RemoveWhitespace() {
    Filter(*this, [](char16_t c) { return c > 32; });
}

void YString::KeepIf(bool (*keep)(char16_t)) { Filter(*this, keep); }

// Carriage returns are dropped, not turned into line feeds, so where lone ones end lines
// NormalizeLineBreaks has to run first.
void YString::RemoveControlChars() {
    Filter(*this, [](char16_t c) { return c == 0 || c == 9 || c == 10 || c >= 32; });
}

// Turns "\r\n" and a lone '\r' into '\n': "a\r\nb\rc" shrinks from 6 units to 5. A text without
// '\r' returns before MakeWritable.
void YString::NormalizeLineBreaks() {
    int32_t i = 0;
    const int32_t length = Length();
    while (i < length && CharAt(i) != u'\r') ++i;
    if (i == length) return;
    MakeWritable();
    char16_t* p = Data();
    // Everything before the first '\r' is already in place.
    int32_t out = i;
    for (; i < length; ++i) {
        if (p[i] != u'\r') {
            p[out++] = p[i];
            continue;
        }
        p[out++] = u'\n';
        if (i + 1 < length && p[i + 1] == u'\n') ++i;
    }
    SetLength(out);
}

void YString::RemoveAccents() {
    MakeWritable();
    char16_t* p = Data();
    for (int32_t i = 0; i < Length(); ++i) p[i] = FoldToBaseLetter(p[i]);
}

// Appends the fields to `target` without emptying it. "aXbxxc" split at "x" gives a, b, an empty
// text and c; a separator at the end adds no field, and an empty separator leaves the text whole.
void YString::SplitText(const YString& separator, YArray<YString>& target) const {
    const int32_t length = Length();
    const int32_t step = separator.Length();
    int32_t position = 0;
    while (position < length) {
        const int32_t found = step > 0 ? FindNoCase(separator, position) : -1;
        if (found < 0) {
            target.Append_String(Substring(position, length - position));
            return;
        }
        target.Append_String(Substring(position, found - position));
        position = found + step;
    }
}

void YString::Split(char16_t separator, YArray<YString>& target, const YString& placeholder) const {
    const int32_t length = Length();
    int32_t start = 0;
    // The turn at `length` closes the last field as a separator would. "a||b|" at '|' gives a, the
    // placeholder and b; an empty text gives no field.
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && (*this)[i] != separator) continue;
        if (i == length && start == length) break;  // an empty last field is dropped
        if (i == start) {
            target.Append_String(placeholder);
        } else {
            target.Append_String(Substring(start, i - start));
        }
        start = i + 1;
    }
}

}  // namespace veltrane::inline core
