#include "xml/dom/locked_pool.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

namespace veltrane::inline xml {

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

void LockedPool::SpinLock::lock() noexcept {
    while (held_.exchange(true, std::memory_order_acquire)) {
        while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
}

LockedPool::LockedPool(size_t itemSize, size_t blockSize, size_t firstOffset)
    : itemSize_(RoundUp(itemSize < sizeof(void*) ? sizeof(void*) : itemSize, alignof(void*))),
      blockSize_(blockSize),
      firstOffset_(RoundUp(firstOffset < sizeof(void*) ? sizeof(void*) : firstOffset, kAlign)) {}

LockedPool::~LockedPool() {
    while (blocks_) {
        char* previous = *reinterpret_cast<char**>(blocks_);
        std::free(blocks_);
        blocks_ = previous;
    }
}

void* LockedPool::Allocate() {
    std::lock_guard<SpinLock> guard(lock_);
    if (freeList_) {
        void* item = freeList_;
        freeList_ = *static_cast<void**>(item);
        return item;
    }
    if (next_ >= carveLimit_) {
        if (firstOffset_ + itemSize_ > blockSize_) throw std::bad_alloc();
        auto* block = static_cast<char*>(std::aligned_alloc(kAlign, RoundUp(blockSize_, kAlign)));
        if (!block) throw std::bad_alloc();
        *reinterpret_cast<char**>(block) = blocks_;
        blocks_ = block;
        next_ = block + firstOffset_;
        carveLimit_ = block + blockSize_ - itemSize_ + 1;
    }
    void* item = next_;
    next_ += itemSize_;
    return item;
}

void LockedPool::Free(void* item) noexcept {
    if (!item) return;
    std::lock_guard<SpinLock> guard(lock_);
    *static_cast<void**>(item) = freeList_;
    freeList_ = item;
}

size_t LockedPool::BlockCount() const {
    std::lock_guard<SpinLock> guard(lock_);
    size_t count = 0;
    for (char* block = blocks_; block; block = *reinterpret_cast<char**>(block)) ++count;
    return count;
}

}  // namespace veltrane::inline xml
