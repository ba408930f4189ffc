#include "core/containers/string_map.h"

#include "core/text/text_compare.h"

namespace veltrane::inline core {

int32_t TextKeyTraits::Compare(const YString& a, const YString& b) {
    const char* a8 = a.BorrowedBytes();
    const char* b8 = b.BorrowedBytes();
    if (a8) return b8 ? CompareTextNoCase_AA(a8, b8, kWholeText) : CompareTextNoCase_AW(a8, b.Units(), kWholeText);
    return b8 ? CompareTextNoCase_WA(a.Units(), b8, kWholeText) : CompareTextNoCase_WW(a.Units(), b.Units(), kWholeText);
}

}  // namespace veltrane::inline core
