/*
 * Provides helpers for an index exception, aligned memory blocks, and a stable merge sort of
 * pointers ordered by the 32-bit integer at the start of each record.
 */
#include "core/containers/inline_array.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "core/exception.h"

namespace detail {

void ThrowIndexOutOfRange() {
    throw YException("Index out of range.", YException::kGeneral);
}

void* AllocateAligned(std::size_t bytes, std::size_t alignment) {
    // aligned_alloc wants a size that is a multiple of the alignment.
    std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    // Twenty bytes at alignment 16 round up to 32. A zero size still asks for one alignment unit,
    // so a null result can only mean failure.
    void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
    if (!p) throw std::bad_alloc();
    return p;
}

void FreeAligned(void* block) { std::free(block); }

namespace {
int32_t FirstInt(const void* record) {
    int32_t v;
    std::memcpy(&v, record, sizeof v);
    return v;
}
}  // namespace

namespace {
void MergeSort(void** items, int32_t count, void** scratch) {
    void** from = items;
    void** to = scratch;
    for (int32_t w = 1; w < count; w *= 2) {
        for (int32_t j = 0; j < count; j += 2 * w) {
            int32_t mid = j + w < count ? j + w : count;
            int32_t end = j + 2 * w < count ? j + 2 * w : count;
            int32_t a = j, b = mid, o = j;
            while (a < mid && b < end) {
                // Taking the left head on equal keys keeps the sort stable.
                if (FirstInt(from[a]) <= FirstInt(from[b]))
                    to[o++] = from[a++];
                else
                    to[o++] = from[b++];
            }
            while (a < mid) to[o++] = from[a++];
            while (b < end) to[o++] = from[b++];
        }
        std::swap(from, to);
    }
    // Each pass doubles the run length and swaps the buffers, so an odd number of passes leaves
    // the result in scratch: 5 items take widths 1, 2 and 4, three passes, and need this copy.
    if (from != items) std::memcpy(items, from, sizeof(void*) * static_cast<std::size_t>(count));
}
}  // namespace

void SortPointersByFirstInt(void** items, int32_t count) {
    constexpr int32_t kStackLimit = 25600;
    if (count < 2) return;
    if (count < kStackLimit) {
        // Smaller counts avoid the heap at the price of a fixed frame of 25600 pointers, 204800
        // bytes with 8-byte pointers, whatever the count.
        void* scratch[kStackLimit];
        MergeSort(items, count, scratch);
    } else {
        std::unique_ptr<void*[]> scratch(new void*[static_cast<std::size_t>(count)]);
        MergeSort(items, count, scratch.get());
    }
}

}  // namespace detail
