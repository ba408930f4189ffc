#include "xml/dom/xml_names.h"

#include <cstdint>
#include <cstring>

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

// Whether units and bytes (a borrowed byte b reads as U+00bb) are the same, one for one.
bool SameUnitsAndBytes(const char16_t* units, const char* bytes, int32_t n) noexcept {
    for (int32_t i = 0; i < n; ++i)
        if (units[i] != static_cast<unsigned char>(bytes[i])) return false;
    return true;
}

// Whether both names hold the same units, each read in its own storage.
template <typename A>
bool SameUnits(const A& a, const YString& b) noexcept {
    const size_t n = static_cast<size_t>(a.Length());
    const char16_t* unitsA = a.Units();
    const char16_t* unitsB = b.Units();
    if (unitsA && unitsB) return std::memcmp(unitsA, unitsB, sizeof(char16_t) * n) == 0;
    if (unitsA) return SameUnitsAndBytes(unitsA, b.BorrowedBytes(), a.Length());
    if (unitsB) return SameUnitsAndBytes(unitsB, a.BorrowedBytes(), a.Length());
    return std::memcmp(a.BorrowedBytes(), b.BorrowedBytes(), n) == 0;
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
