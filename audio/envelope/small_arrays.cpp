/*
 * Sorts doubles by bottom-up merge passes that alternate between the caller's array and scratch
 * space.
 */
#include "audio/envelope/small_arrays.h"

#include <cstring>
#include <memory>

namespace veltrane::audio {

namespace {
constexpr int32_t kStackScratch = 25600;

void MergeSort(double* values, double* scratch, int32_t n) {
    double* from = values;
    double* to = scratch;
    for (int32_t w = 1; w < n; w *= 2) {
        for (int32_t s = 0; s < n; s += 2 * w) {
            // Both bounds stop at n: for n = 5 and w = 2, the run at s = 4 has an empty right half
            // and is only copied.
            const int32_t mid = s + w < n ? s + w : n;
            const int32_t end = s + 2 * w < n ? s + 2 * w : n;
            int32_t a = s, b = mid, o = s;
            while (a < mid && b < end) to[o++] = from[a] - from[b] > 1e-10 ? from[b++] : from[a++];
            while (a < mid) to[o++] = from[a++];
            while (b < end) to[o++] = from[b++];
        }
        double* t = from;
        from = to;
        to = t;
    }
    // An odd number of passes leaves the result in scratch: n = 2 takes one and is copied back, n
    // = 3 takes two and is not.
    if (from != values) std::memcpy(values, from, sizeof(double) * static_cast<size_t>(n));
}
}  // namespace

void SortDoubles(double* values, int32_t count) {
    if (count < 2) return;
    if (count < kStackScratch) {
        double scratch[kStackScratch];
        MergeSort(values, scratch, count);
    } else {
        std::unique_ptr<double[]> scratch(new double[static_cast<size_t>(count)]);
        MergeSort(values, scratch.get(), count);
    }
}

void SortDoubles(AlignedSmallArray8& values) { SortDoubles(values.Items(), values.Count()); }

}  // namespace veltrane::audio
