#include "core/text/sort_strings.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool Greater(const YString& left, const YString& right) {
    return left.CompareNoCase(0, right, 0, std::max(left.Length(), right.Length())) > 0;
}

}  // namespace

void SortStrings(YArray<YString>& strings) {
    const int32_t n = strings.Count();
    if (n < 2) return;
    std::vector<YString> scratch(static_cast<size_t>(n));
    YString* source = &strings[0];
    YString* target = scratch.data();
    for (int32_t width = 1; width < n; width *= 2) {
        for (int32_t start = 0; start < n; start += 2 * width) {
            const int32_t middle = std::min(start + width, n);
            const int32_t end = std::min(start + 2 * width, n);
            int32_t left = start, right = middle, out = start;
            while (left < middle && right < end)
                target[out++] = std::move(Greater(source[left], source[right]) ? source[right++] : source[left++]);
            while (left < middle) target[out++] = std::move(source[left++]);
            while (right < end) target[out++] = std::move(source[right++]);
        }
        std::swap(source, target);
    }
    if (source != &strings[0])
        for (int32_t i = 0; i < n; ++i) strings[i] = std::move(source[i]);
}
