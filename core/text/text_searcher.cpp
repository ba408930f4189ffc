#include "core/text/text_searcher.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/text/base_letter.h"

namespace veltrane::inline core {

namespace {

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

char16_t Fold(char16_t c, bool noCase) {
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
        while (i < k && Fold(text[start + i], NoCase) == pattern[i]) ++i;
        if (i == k) return start;
        const char16_t behind = start + k < n ? Fold(text[start + k], NoCase) : 0;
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
    pattern_ = nullptr;
    patternLength_ = 0;
    caseSensitive_ = caseSensitive ? 1 : 0;
    const int32_t k = pattern.Length();
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(k > 0 ? k : 1)));
    if (!bytes) throw std::bad_alloc();
    for (int32_t i = 0; i < k; ++i) bytes[i] = static_cast<uint8_t>(Fold(pattern.CharAt(i), !caseSensitive) & 0xFF);
    pattern_ = bytes;
    patternLength_ = k;
    borrowed_ = 0;
    for (int32_t& distance : shift_) distance = k + 1;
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

}  // namespace veltrane::inline core
