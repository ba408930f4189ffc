#pragma once
// The framework's one stable sort: a bottom-up merge sort over arrays whose elements may be moved
// by copying their bytes (pointers, YString, plain records). Every ordering of folder items,
// library entries, list rows, XML elements, directory items and file-list texts goes through it.
// No state and no locks: any thread, one array at a time.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/base/array.h"

namespace veltrane::inline core {

/// Sorts items[0..count) so that an element comes after another only when
/// `after(element, other)` > 0 held for them; equal elements keep their order. Elements move as
/// bytes, never through their copy or move operations, so T must hold no pointer into itself.
/// Below StackLimit elements the scratch area is on the caller's stack, from there one heap block
/// of count elements. Nothing else may read the array until the sort returns.
template <int32_t StackLimit = 25600, class T, class After>
void StableMergeSort(T* items, int32_t count, After&& after) {
    static_assert(StackLimit >= 2, "the stack area needs room for a merge");
    if (count < 2) return;
    alignas(T) unsigned char stackArea[sizeof(T) * (StackLimit - 1)];
    std::unique_ptr<unsigned char[]> heapArea;
    unsigned char* scratch = stackArea;
    if (count >= StackLimit) {
        heapArea.reset(new unsigned char[sizeof(T) * static_cast<size_t>(count)]);
        scratch = heapArea.get();
    }
    const auto move = [](T* to, const T* from, int32_t n) {
        std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), sizeof(T) * static_cast<size_t>(n));
    };
    T* from = items;
    T* to = reinterpret_cast<T*>(scratch);
    for (int32_t width = 1; width < count; width *= 2) {
        for (int32_t left = 0; left < count; left += 2 * width) {
            const int32_t middle = std::min(left + width, count);
            const int32_t right = std::min(left + 2 * width, count);
            int32_t i = left, j = middle, k = left;
            while (i < middle && j < right) {
                // The right run's head is taken only when strictly ahead: equal elements keep their order.
                if (after(from[i], from[j]) > 0) move(to + k++, from + j++, 1);
                else move(to + k++, from + i++, 1);
            }
            move(to + k, from + i, middle - i);
            k += middle - i;
            move(to + k, from + j, right - j);
        }
        std::swap(from, to);
    }
    if (from != items) move(items, from, count);
}

/// The same over a framework array.
template <int32_t StackLimit = 25600, class T, class After>
void StableMergeSort(YArray<T>& array, After&& after) {
    StableMergeSort<StackLimit>(array.data, array.count, after);
}

}  // namespace veltrane::inline core
