#include "core/base/inline_array.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "core/base/merge_sort.h"
#include "core/base/exception.h"

namespace veltrane::inline core {

namespace detail {

void ThrowIndexOutOfRange() { throw YException("Index out of range.", YException::kGeneral); }

void* AllocateAligned(std::size_t bytes, std::size_t alignment) {
    // aligned_alloc wants a size that is a multiple of the alignment.
    std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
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

void SortPointersByFirstInt(void** items, int32_t count) {
    // Taking the left head on equal keys keeps the sort stable.
    StableMergeSort(items, count, [](const void* a, const void* b) { return FirstInt(a) > FirstInt(b) ? 1 : 0; });
}

}  // namespace detail

}  // namespace veltrane::inline core
