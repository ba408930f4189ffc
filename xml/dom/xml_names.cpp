#include "xml/dom/xml_names.h"

#include <cstdint>

#include "core/text/text_compare.h"

namespace veltrane::inline xml {

namespace {

template <typename A>
int32_t CompareNoCase(const A& a, const YString& b, int32_t limit) noexcept {
    const char* narrowA = a.BorrowedBytes();
    const char* narrowB = b.BorrowedBytes();
    if (narrowA)
        return narrowB ? CompareTextNoCase_AA(narrowA, narrowB, limit) : CompareTextNoCase_AW(narrowA, b.Units(), limit);
    return narrowB ? CompareTextNoCase_WA(a.Units(), narrowB, limit) : CompareTextNoCase_WW(a.Units(), b.Units(), limit);
}

template <typename A>
bool NamesEqual(const A& a, const YString& b) noexcept {
    // Folding keeps one character one character, so texts of different lengths never match.
    if (a.Length() != b.Length()) return false;
    // Most names are spelt the same where they meet (an end tag and its start tag, a name and
    // the literal a reader looks for): equal units need no folding.
    if (SameUnits(a, b)) return true;
    return CompareNoCase(a, b, INT32_MAX) == 0;
}

template <typename A>
bool NameStartsWith(const A& name, const YString& prefix) noexcept {
    if (name.Length() < prefix.Length()) return false;
    if (prefix.IsEmpty()) return true;
    return CompareNoCase(name, prefix, prefix.Length()) == 0;
}

}  // namespace

bool XmlNamesEqual(const YString& a, const YString& b) noexcept { return NamesEqual(a, b); }
bool XmlNamesEqual(const YShortString& a, const YString& b) noexcept { return NamesEqual(a, b); }
bool XmlNameStartsWith(const YString& name, const YString& prefix) noexcept { return NameStartsWith(name, prefix); }
bool XmlNameStartsWith(const YShortString& name, const YString& prefix) noexcept { return NameStartsWith(name, prefix); }

}  // namespace veltrane::inline xml
