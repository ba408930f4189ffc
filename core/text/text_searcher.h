#pragma once
// A fixed pattern found fast in many texts (Sunday's quick search), with or without regard to
// letter case and always without regard to accents in UTF-16 texts. Prepared on one thread;
// afterwards Find only reads it, so several threads may search with one searcher.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline core {

class TextSearcher {
public:
    TextSearcher() = default;
    ~TextSearcher();
    TextSearcher(const TextSearcher&) = delete;
    TextSearcher& operator=(const TextSearcher&) = delete;

    /// Prepares the searcher; the pattern's accents are removed and, ignoring case, its A to Z
    /// lowered. Each character becomes one byte (the low 8 bits of its base letter).
    void SetPattern(YString pattern, bool caseSensitive);
    /// The first occurrence at or after start (a negative start counts as 0), or -1. An empty
    /// pattern is found at start when start is not beyond the text's length. A borrowed 8-bit
    /// text is searched byte for byte, without removing accents.
    int32_t Find(const YString& text, int32_t start) const;

    bool CaseSensitive() const noexcept { return caseSensitive_ != 0; }
    const uint8_t* Pattern() const noexcept { return pattern_; }
    int32_t PatternLength() const noexcept { return patternLength_; }
    /// The distance the window jumps when this byte stands just behind it.
    int32_t Shift(uint8_t byte) const noexcept { return shift_[byte]; }

private:
    uint8_t caseSensitive_ = 0;
    uint8_t* pattern_ = nullptr;
    int32_t patternLength_ = 0;
    uint8_t borrowed_ = 0;
    int32_t shift_[256] = {};
};

/// The UTF-16 half of TextSearcher::Find: the searcher's prepared pattern (k bytes) in a text of
/// n units from start; text characters from U+00C0 up are compared by their base letter, and
/// SearchWideNoCase compares the text's A to Z as a to z. Returns the position or -1.
int32_t SearchWide(const TextSearcher& searcher, const char16_t* text, int32_t n, int32_t start);
int32_t SearchWideNoCase(const TextSearcher& searcher, const char16_t* text, int32_t n, int32_t start);

/// The n units as the wide search compares them for searchers of that `caseSensitive` (from
/// U+00C0 by their base letter, without case A to Z as a to z), into `out` (room for n units):
/// several searchers then search one text folded once.
void FoldForSearch(const char16_t* text, int32_t n, bool caseSensitive, char16_t* out);
/// The wide search over a text that FoldForSearch folded for the searcher's `caseSensitive`:
/// the same answer as SearchWide or SearchWideNoCase over the text before folding.
int32_t SearchFolded(const TextSearcher& searcher, const char16_t* folded, int32_t n, int32_t start);

}  // namespace veltrane::inline core
