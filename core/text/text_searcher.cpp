/*
 * Finds a prepared pattern in texts by comparing one window at a time and letting the unit just
 * behind it decide how far to jump. SetPattern comes first: it folds the pattern into bytes and
 * fills the jump table that Find and the wide searches share. A caller with several patterns for
 * one text can instead fold the text once with FoldForSearch and pass the result to SearchFolded,
 * which uses the pattern but not the table.
 */
#include "core/text/text_searcher.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text/base_letter.h"
#include "core/text/text_units.h"

namespace veltrane::inline core {

namespace {

// Folding runs before lowering, so that a base letter from A to Z is still lowered.
char16_t FoldSearchUnit(char16_t c, bool noCase) {
    if (c >= 192) c = FoldToBaseLetter(c);
    return noCase ? LowerAscii(c) : c;
}

template <bool NoCase>
int32_t Search(const TextSearcher& searcher, const char16_t* text, int32_t n, int32_t start) {
    const int32_t k = searcher.PatternLength();
    if (start < 0 && k > 0) start = 0;
    if (n - k < start) return -1;
    if (k <= 0) return start;
    const uint8_t* pattern = searcher.Pattern();
    while (start <= n - k) {
        int32_t i = 0;
        while (i < k && FoldSearchUnit(text[start + i], NoCase) == pattern[i]) ++i;
        if (i == k) return start;
        // Example: "cab" in "abcab". The window at 0 fails, the unit behind it is 'a' with a
        // distance of 2, and the window at 2 matches. At the end of the text 0 is looked up; its
        // distance is at least 1, so the loop ends.
        const char16_t behind = start + k < n ? FoldSearchUnit(text[start + k], NoCase) : 0;
        // Units above 0xFF share the table entry of their low byte. That can only shorten the
        // jump, never skip a match, since no distance exceeds k + 1.
        start += searcher.Shift(static_cast<uint8_t>(behind & 0xFF));
    }
    return -1;
}

}  // namespace

TextSearcher::~TextSearcher() {
    if (!borrowed_) std::free(pattern_);
}

void TextSearcher::SetPattern(YString pattern, bool caseSensitive) {
    if (!borrowed_) std::free(pattern_);
    // Reset first: if the allocation below throws, the destructor then finds a null pointer and
    // not the freed buffer.
    pattern_ = nullptr;
    patternLength_ = 0;
    caseSensitive_ = caseSensitive ? 1 : 0;
    const int32_t k = pattern.Length();
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(k > 0 ? k : 1)));
    if (!bytes) throw std::bad_alloc();
    for (int32_t i = 0; i < k; ++i)
        bytes[i] = static_cast<uint8_t>(FoldSearchUnit(pattern.CharAt(i), !caseSensitive) & 0xFF);
    pattern_ = bytes;
    patternLength_ = k;
    borrowed_ = 0;
    for (int32_t& distance : shift_) distance = k + 1;
    // Later places overwrite earlier ones, so the last occurrence counts: "abab" gives 'a' 2 and
    // 'b' 1, and other bytes keep 5.
    for (int32_t i = 0; i < k; ++i) shift_[bytes[i]] = k - i;
}

int32_t TextSearcher::Find(const YString& text, int32_t start) const {
    const int32_t length = text.Length();
    if (const char16_t* units = text.Units()) {
        return caseSensitive_ ? SearchWide(*this, units, length, start) : SearchWideNoCase(*this, units, length, start);
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.BorrowedBytes());
    const int32_t k = patternLength_;
    if (start < 0 && k > 0) start = 0;
    const int32_t n = length - k;
    if (start > n) return -1;
    if (k == 0) return start;
    auto lower = [this](unsigned char c) -> unsigned char {
        return !caseSensitive_ && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
    };
    while (start <= n) {
        int32_t i = 0;
        while (i < k && lower(bytes[start + i]) == pattern_[i]) ++i;
        if (i == k) return start;
        start += shift_[lower(bytes[start + k])];  // at the very end, the terminating zero
    }
    return -1;
}

int32_t SearchWide(const TextSearcher& searcher, const char16_t* text, int32_t n, int32_t start) {
    return Search<false>(searcher, text, n, start);
}

int32_t SearchWideNoCase(const TextSearcher& searcher, const char16_t* text, int32_t n, int32_t start) {
    return Search<true>(searcher, text, n, start);
}

void FoldForSearch(const char16_t* text, int32_t n, bool caseSensitive, char16_t* out) {
    // Below U+00C0 folding only lowers A to Z: that part goes eight units at a time; the few
    // units from U+00C0 up are folded one by one afterwards.
    int32_t i = 0;
    bool above = false;
#if defined(__SSE2__)
    const __m128i baseA = _mm_set1_epi16(u'A'), span = _mm_set1_epi16(25), up = _mm_set1_epi16(32);
    const __m128i below192 = _mm_set1_epi16(191), zero = _mm_setzero_si128();
    __m128i high = zero;
    for (; i + 8 <= n; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // The saturating subtraction gives 0 for units up to 191 and more above, so `high` stays
        // zero until some unit needs its base letter.
        high = _mm_or_si128(high, _mm_subs_epu16(v, below192));
        // 'Z' minus 'A' is 25 and saturates to 0, '[' gives 26 and leaves 1, and '@' wraps to
        // 65535, so only A to Z are raised by 32.
        if (!caseSensitive) {
            // c - 'A' at most 25 (unsigned): an upper-case letter.
            const __m128i upper = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, baseA), span), zero);
            v = _mm_add_epi16(v, _mm_and_si128(upper, up));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    }
    above = _mm_movemask_epi8(_mm_cmpeq_epi16(high, zero)) != 0xFFFF;
#endif
    for (; i < n; ++i) {
        const char16_t c = text[i];
        above = above || c >= 192;
        out[i] = caseSensitive ? c : LowerAscii(c);
    }
    if (!above) return;
    for (i = 0; i < n; ++i) {
        if (text[i] >= 192) out[i] = FoldSearchUnit(text[i], !caseSensitive);
    }
}

int32_t SearchFolded(const TextSearcher& searcher, const char16_t* folded, int32_t n, int32_t start) {
    const int32_t k = searcher.PatternLength();
    if (start < 0 && k > 0) start = 0;
    if (n - k < start) return -1;
    if (k <= 0) return start;
    const uint8_t* pattern = searcher.Pattern();
    const auto matchesAt = [&](int32_t at) {
        for (int32_t j = 0; j < k; ++j)
            if (folded[at + j] != pattern[j]) return false;
        return true;
    };
    int32_t at = start;
#if defined(__SSE2__)
    // Eight windows at a time: those whose first and last units are the pattern's are tried in
    // order, so the first occurrence is found first.
    const __m128i first = _mm_set1_epi16(static_cast<int16_t>(pattern[0]));
    const __m128i last = _mm_set1_epi16(static_cast<int16_t>(pattern[k - 1]));
    // The bound keeps the load of the last units inside the text: at + k - 1 + 7 is at most n - 1.
    for (; at + 8 <= n - k + 1; at += 8) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(folded + at));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(folded + at + k - 1));
        auto candidates = static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(heads, first), _mm_cmpeq_epi16(tails, last))));
        while (candidates != 0) {
            // Each window owns two mask bits: window 3 sets bits 6 and 7, so bit / 2 is its
            // number, and both bits are cleared after a failed try.
            const int32_t bit = __builtin_ctz(candidates);
            if (matchesAt(at + bit / 2)) return at + bit / 2;
            candidates &= ~(3u << bit);
        }
    }
#endif
    for (; at <= n - k; ++at)
        if (matchesAt(at)) return at;
    return -1;
}

}  // namespace veltrane::inline core
