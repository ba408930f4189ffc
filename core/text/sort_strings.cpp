/*
 * Sorts texts through the shared merge sort with an accent- and case-folding comparison.
 */
#include "core/text/sort_strings.h"

#include <algorithm>

#include "core/base/merge_sort.h"

namespace veltrane::inline core {

void SortStrings(YArray<YString>& strings) {
    StableMergeSort<1600>(strings, [](const YString& left, const YString& right) {
        // The longer length is the count, so a prefix is not taken as equal: "ab" meets its end
        // against the 'c' of "abc" and ranks lower.
        return left.CompareNoCase(0, right, 0, std::max(left.Length(), right.Length()));
    });
}

}  // namespace veltrane::inline core
