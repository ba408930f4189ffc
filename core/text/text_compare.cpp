/*
 * Compares texts by folded characters, where accents are dropped and ASCII case is ignored on
 * request, and builds folded keys from the same rule. Templates serve byte and 16-bit text in any
 * pairing; the YString functions reach them through VisitUnits, while the comparisons from a start
 * position go through a bounds-checked path of their own. A zero character ends a text throughout
 * the folding code, and a negative, zero or positive result gives the order. The version functions
 * at the end rank by leading numbers instead.
 */
#include "core/text/text_compare.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "core/base/array.h"
#include "core/text/base_letter.h"
#include "core/text/text_units.h"

namespace veltrane::inline core {

namespace {

// The accent goes before the case, because the base letter may itself be a capital: U+00C9 becomes
// 'E' and then, with noCase, 'e'.
inline uint32_t Fold(uint32_t c, bool noCase) {
    if (c >= 192) c = FoldToBaseLetter(static_cast<char16_t>(c));
    if (noCase && c >= 'A' && c <= 'Z') c += 32;
    return c;
}

// The result is the difference of the first two folded characters that differ, so only its sign is
// an order. Each text must hold a zero character or at least limit characters.
template <typename A, typename B>
int32_t CompareFolded(const A* a, const B* b, int32_t limit, bool noCase) {
    for (; limit > 0; --limit, ++a, ++b) {
        const uint32_t ra = *a, rb = *b;
        // Equal characters fold alike: keys that share a long start are compared without folding it.
        if (ra == rb) {
            if (ra == 0) return 0;
            continue;
        }
        const uint32_t x = Fold(ra, noCase), y = Fold(rb, noCase);
        if (x != y) return static_cast<int32_t>(x) - static_cast<int32_t>(y);
        if (x == 0) return 0;
    }
    return 0;
}

inline bool IsRunChar(uint32_t c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }

// The run of digits, '+' and '-' at p (at most limit characters) and its value; '+' and '-'
// count as -5 and -3. Unsigned arithmetic so that long runs wrap instead of overflowing.
template <typename T>
int32_t ReadRun(const T* p, int32_t limit, int64_t& value) {
    uint64_t v = 0;
    int32_t n = 0;
    while (n < limit && IsRunChar(p[n])) {
        // Each character adds its code minus 48, so "-5" gives -3 * 10 + 5 = -25. The value serves
        // to rank runs and is not the arithmetic value of a signed number.
        v = v * 10 + static_cast<uint64_t>(static_cast<int64_t>(p[n]) - 48);
        ++n;
    }
    value = static_cast<int64_t>(v);
    return n;
}

// Runs are compared by value only where both texts have one at the start or after a blank: "track
// 9" ranks below "track 10". Inside a word, digits compare as characters, so "a9" ranks above
// "a10".
template <typename A, typename B>
int32_t NaturalImpl(const A* a, const B* b, int32_t limit) {
    while (limit > 0) {
        if (IsRunChar(*a) && IsRunChar(*b)) {
            int64_t va, vb;
            int32_t la = ReadRun(a, limit, va);
            int32_t lb = ReadRun(b, limit, vb);
            if (va != vb) return va < vb ? -1 : 1;
            // The runs have equal values here, though perhaps not equal lengths, as with "007" and
            // "7". What follows them decides, and a text that ends here ranks below one that goes
            // on.
            const uint32_t ea = a[la], eb = b[lb];
            if (ea == 0) return -static_cast<int32_t>(eb);
            if (eb == 0) return 1;
            // One blank after a run is skipped in each text on its own, so "1 a" and "1a" compare
            // equal.
            if (ea <= 32) ++la;
            if (eb <= 32) ++lb;
            a += la;
            b += lb;
            // Both runs hold at least one character, so the limit shrinks on each pass and the
            // loop ends.
            limit -= la < lb ? la : lb;
            continue;
        }
        for (;;) {
            const uint32_t x = Fold(*a, true), y = Fold(*b, true);
            if (x != y) return static_cast<int32_t>(x) - static_cast<int32_t>(y);
            if (x == 0) return 0;
            ++a;
            ++b;
            if (--limit == 0) return 0;
            // After a blank a number may begin, so control goes back to the run test.
            if (x <= 32) break;
        }
    }
    return 0;
}

// Up to `count` folded characters of two texts from their starts; positions outside a text read
// as its terminator.
int32_t CompareFoldedAt(const YString& a, int32_t aStart, const YString& b, int32_t bStart, int32_t count, bool noCase) {
    // The 64-bit index keeps start plus offset from overflowing. A negative start reads as an
    // ended text.
    auto at = [](const YString& s, int64_t i) -> uint32_t {
        return (i >= 0 && i < s.Length()) ? s[static_cast<int32_t>(i)] : 0u;
    };
    for (int64_t k = 0; k < count; ++k) {
        const uint32_t x = Fold(at(a, aStart + k), noCase);
        const int32_t d = static_cast<int32_t>(x) - static_cast<int32_t>(Fold(at(b, bStart + k), noCase));
        if (d != 0 || x == 0) return d;
    }
    return 0;
}

// Bytes are read as unsigned, so that 0xE9 is U+00E9 and not a sign-extended negative value.
const unsigned char* U8(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// The integer at the start of a version component: optional '-', digits; at most n characters.
int64_t LeadingNumber(const YString& text, int32_t n) {
    // n must not exceed the text's length. Reading stops at the first other character: "12b" gives
    // 12, and a component without digits gives 0.
    int32_t i = 0;
    bool negative = false;
    if (n > 0 && text[0] == u'-') {
        negative = true;
        i = 1;
    }
    uint64_t v = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) v = v * 10 + (text[i] - u'0');
    return static_cast<int64_t>(negative ? 0 - v : v);
}

}  // namespace

// In the suffixes, A stands for byte text and W for 16-bit text, in the order of the arguments.
int32_t CompareTextNoCase_AA(const char* a, const char* b, int32_t n) { return CompareFolded(U8(a), U8(b), n, true); }
int32_t CompareTextNoCase_AW(const char* a, const char16_t* b, int32_t n) { return CompareFolded(U8(a), b, n, true); }
int32_t CompareTextNoCase_WA(const char16_t* a, const char* b, int32_t n) { return CompareFolded(a, U8(b), n, true); }
int32_t CompareTextNoCase_WW(const char16_t* a, const char16_t* b, int32_t n) { return CompareFolded(a, b, n, true); }

int32_t CompareTextNoAccent_AA(const char* a, const char* b, int32_t n) { return CompareFolded(U8(a), U8(b), n, false); }
int32_t CompareTextNoAccent_AW(const char* a, const char16_t* b, int32_t n) { return CompareFolded(U8(a), b, n, false); }
int32_t CompareTextNoAccent_WA(const char16_t* a, const char* b, int32_t n) { return CompareFolded(a, U8(b), n, false); }
int32_t CompareTextNoAccent_WW(const char16_t* a, const char16_t* b, int32_t n) { return CompareFolded(a, b, n, false); }

int32_t CompareNatural_AA(const char* a, const char* b, int32_t n) { return NaturalImpl(U8(a), U8(b), n); }
int32_t CompareNatural_AW(const char* a, const char16_t* b, int32_t n) { return NaturalImpl(U8(a), b, n); }
int32_t CompareNatural_WA(const char16_t* a, const char* b, int32_t n) { return NaturalImpl(a, U8(b), n); }
int32_t CompareNatural_WW(const char16_t* a, const char16_t* b, int32_t n) { return NaturalImpl(a, b, n); }

int32_t CompareTextNoCase(const YString& a, const YString& b) {
    // The nested visits give each pairing of unit types its own instance of the comparison. The
    // lengths are not passed on, so a zero character inside a text ends it.
    return VisitUnits(a, [&](auto x) {
        return VisitUnits(b, [&](auto y) { return CompareFolded(x, y, kWholeText, true); });
    });
}

int32_t CompareTextNoAccent(const YString& a, const YString& b) {
    return VisitUnits(a, [&](auto x) {
        return VisitUnits(b, [&](auto y) { return CompareFolded(x, y, kWholeText, false); });
    });
}

int32_t CompareNatural(const YString& a, const YString& b) {
    return VisitUnits(a, [&](auto x) { return VisitUnits(b, [&](auto y) { return NaturalImpl(x, y, kWholeText); }); });
}

namespace {

// The folded units up to the first zero unit, written in place.
template <typename Unit>
std::u16string FoldedUnits(const Unit* units, int32_t length, bool noCase) {
    std::u16string key(static_cast<size_t>(length), u'\0');
    int32_t n = 0;
    for (; n < length; ++n) {
        // Made unsigned first, as a plain char may be negative from byte 128 up.
        const uint32_t c = Fold(static_cast<std::make_unsigned_t<Unit>>(units[n]), noCase);
        if (c == 0) break;
        key[static_cast<size_t>(n)] = static_cast<char16_t>(c);
    }
    key.resize(static_cast<size_t>(n));
    return key;
}

// TextNoAccentKey's units appended to out. Units from 1 to 191 fold to themselves, so units are
// copied in one piece and only the others looked at again.
void AppendNoAccentUnits(const char16_t* units, int32_t length, std::u16string& out) {
    const size_t start = out.size();
    out.append(units, static_cast<size_t>(length));
    // Taken after the append, which may move the buffer. What out held before start stays
    // untouched.
    char16_t* key = out.data() + start;
    int32_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four units a step while all of them lie from 1 to 191.
        for (; n + 4 <= length; n += 4) {
            uint64_t w;
            std::memcpy(&w, key + n, sizeof w);
            // Besides finding large units, this test guarantees that each unit is at most 255, so
            // the addition in the next one cannot carry into a neighbour.
            if ((w & 0xFF00FF00FF00FF00ull) != 0) break;                                 // a unit from 256 up
            // Adding 0x40 sets bit 8 exactly from 192 up: 0xBF gives 0xFF, 0xC0 gives 0x100.
            if (((w + 0x0040004000400040ull) & 0x0100010001000100ull) != 0) break;       // from 192 up
            // Subtracting 1 from a zero unit borrows into its top bit. Leaving early costs only
            // speed, since the loop below takes over at the same n.
            if (((w - 0x0001000100010001ull) & ~w & 0x8000800080008000ull) != 0) break;  // a zero
        }
    }
    for (; n < length; ++n) {
        const char16_t c = key[n];
        // One comparison covers 1 to 191: a zero wraps to 65535 and goes on to the check that ends
        // the key.
        if (static_cast<char16_t>(c - 1) < 191) continue;
        const uint32_t folded = Fold(c, false);
        if (folded == 0) {  // the key ends at the first unit that is (or folds to) zero
            // Also drops the copied units behind the end, which have not been folded.
            out.resize(start + static_cast<size_t>(n));
            return;
        }
        key[n] = static_cast<char16_t>(folded);
    }
}

void AppendNoAccentUnits(const char* bytes, int32_t length, std::u16string& out) {
    const std::u16string key = FoldedUnits(bytes, length, false);
    out.append(key);
}

std::u16string FoldedKey(const YString& text, bool noCase) {
    // A null Units() marks a text that borrows bytes, which are then folded from where they lie.
    if (const char16_t* units = text.Units()) return FoldedUnits(units, text.Length(), noCase);
    return FoldedUnits(text.BorrowedBytes(), text.Length(), noCase);
}

}  // namespace

// A key folds its text once, after which keys can be compared by plain unit values.
std::u16string TextNoAccentKey(const YString& text) { return FoldedKey(text, false); }
std::u16string TextNoCaseKey(const YString& text) { return FoldedKey(text, true); }

namespace {

// One body for YString and YShortString, which offer the same three accessors.
template <typename Text>
void AppendNoAccentKeyOf(const Text& text, std::u16string& out) {
    if (const char16_t* units = text.Units()) return AppendNoAccentUnits(units, text.Length(), out);
    AppendNoAccentUnits(text.BorrowedBytes(), text.Length(), out);
}

}  // namespace

void AppendTextNoAccentKey(const YString& text, std::u16string& out) { AppendNoAccentKeyOf(text, out); }
void AppendTextNoAccentKey(const YShortString& text, std::u16string& out) { AppendNoAccentKeyOf(text, out); }

// Accents are ignored here as well as case; CompareFolded below ignores accents only.
int32_t YString::CompareNoCase(int32_t ownStart, const YString& other, int32_t otherStart, int32_t count) const {
    return CompareFoldedAt(*this, ownStart, other, otherStart, count, true);
}

int32_t YString::CompareFolded(int32_t ownStart, const YString& other, int32_t otherStart, int32_t count) const {
    return CompareFoldedAt(*this, ownStart, other, otherStart, count, false);
}

// Returns -1, 0 or 1. The numbers decide first and the letters only on a tie: "00a" ranks below
// "00b", and both rank below "01".
int32_t CompareVersionPart(const YString& own, const YString& other) {
    // The number is the whole leading run, so "100" ranks above "99"; the letter is the third
    // character when the number does not reach it ("00a" has the letter 'a', "123" none).
    auto numberEnd = [](const YString& part) {
        int32_t i = part.Length() > 0 && part[0] == u'-' ? 1 : 0;
        while (i < part.Length() && part[i] >= u'0' && part[i] <= u'9') ++i;
        return i;
    };
    const int32_t ownEnd = numberEnd(own), otherEnd = numberEnd(other);
    const int64_t a = LeadingNumber(own, ownEnd);
    const int64_t b = LeadingNumber(other, otherEnd);
    if (a != b) return a < b ? -1 : 1;
    const bool ownLetter = own.Length() >= 3 && ownEnd <= 2, otherLetter = other.Length() >= 3 && otherEnd <= 2;
    // With equal numbers, a part with a letter ranks above one without: "01a" above "01".
    if (!ownLetter || !otherLetter) return ownLetter == otherLetter ? 0 : (ownLetter ? 1 : -1);
    // Only the low byte counts, as a signed value, so 0x80 to 0xFF rank below ASCII.
    const int8_t x = static_cast<int8_t>(own[2] & 0xFF), y = static_cast<int8_t>(other[2] & 0xFF);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// True only when own is strictly newer. The first pair of components with different leading
// numbers decides, so "1.10" is newer than "1.9". Letters behind a number and components beyond
// the shorter version do not count: neither of "1.2" and "1.2.1" is newer than the other.
bool CompareVersionsNewer(const YString& own, const YString& other) {
    if (CompareTextNoCase(own, other) == 0) return false;
    YArray<YString> a, b;
    own.Split(u'.', a, YString());
    other.Split(u'.', b, YString());
    const int32_t n = a.count < b.count ? a.count : b.count;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t x = LeadingNumber(a[i], a[i].Length());
        const int64_t y = LeadingNumber(b[i], b[i].Length());
        if (x != y) return x > y;
    }
    return false;
}

}  // namespace veltrane::inline core
