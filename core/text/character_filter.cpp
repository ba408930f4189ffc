/*
 * Decides which characters a text input takes and which key groups go with it. The filters hold no
 * state, and each accessor hands out a reference to a function-local static, so callers neither
 * own nor free a filter. CharacterFilterForAttribute compares the attribute with the known words
 * and falls back to the filter that accepts everything.
 */
#include "core/text/character_filter.h"

namespace veltrane::inline core {

namespace {

bool IsFilteredDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The word must be given in lower case, as only the text's letters are lowered: "INT" equals
// "int", while "integer" fails at the final length check.
bool EqualsNoCaseAscii(const YString& text, const char* word) {
    int32_t i = 0;
    for (; word[i]; ++i) {
        if (i >= text.Length()) return false;
        char16_t c = text.CharAt(i);
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (c != static_cast<char16_t>(word[i])) return false;
    }
    return i == text.Length();
}

}  // namespace

bool AnyTextFilter::Accept(char16_t) const { return true; }
// 23 is bits 0, 1, 2 and 4: letters, number pad and symbol keys.
void AnyTextFilter::GetKeyGroups(uint8_t& groups) const { groups = 23; }

bool AlphanumericFilter::Accept(char16_t c) const {
    return IsFilteredDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
void AlphanumericFilter::GetKeyGroups(uint8_t& groups) const { groups = 3; }

// Characters are judged without their position, so a '-' passes anywhere in the text.
bool IntegerFilter::Accept(char16_t c) const { return c == u'-' || IsFilteredDigit(c); }
void IntegerFilter::GetKeyGroups(uint8_t& groups) const { groups = 2; }

bool NumberFilter::Accept(char16_t c) const { return c == u',' || c == u'-' || c == u'.' || IsFilteredDigit(c); }
void NumberFilter::GetKeyGroups(uint8_t& groups) const { groups = 6; }

const AnyTextFilter& TheAnyTextFilter() {
    static const AnyTextFilter filter;
    return filter;
}
const AlphanumericFilter& TheAlphanumericFilter() {
    static const AlphanumericFilter filter;
    return filter;
}
const IntegerFilter& TheIntegerFilter() {
    static const IntegerFilter filter;
    return filter;
}
const NumberFilter& TheNumberFilter() {
    static const NumberFilter filter;
    return filter;
}

const CharacterFilter& CharacterFilterForAttribute(const YString& value) {
    if (EqualsNoCaseAscii(value, "int")) return TheIntegerFilter();
    if (EqualsNoCaseAscii(value, "float")) return TheNumberFilter();
    return TheAnyTextFilter();
}

}  // namespace veltrane::inline core
