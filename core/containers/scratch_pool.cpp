/*
 * Serves Acquire from doubly linked free lists, one mutex per list, and turns to the aligned heap
 * when the list has no block. A block is unlinked when it is handed out, so a block in use is on
 * no list, and ReleaseBlock finds the way back from the block's own sizeClass. Requests above 64
 * KiB take a separate path that searches by size and may enlarge a waiting block.
 */
#include "core/containers/scratch_pool.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace veltrane::inline core {

namespace {

constexpr std::size_t kAlignment = 32;
// Each class is four times the one before: with 5 classes, 256 << 8 = 65536. Acquire's loop must
// keep the same start and factor, or its class index could run past the array.
constexpr int32_t kLargestClassSize = 256 << (2 * (ScratchPool::kClassCount - 1));

// A size of 100 allocates (100 + 31) / 32 * 32 = 128 bytes; 0 or less allocates 32. The block
// records the size asked for, not the rounded one.
void* AllocateScratch(int32_t size) {
    std::size_t bytes = size < 1 ? kAlignment : static_cast<std::size_t>(size);
    bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;  // aligned_alloc wants a multiple
    void* data = std::aligned_alloc(kAlignment, bytes);
    if (!data) throw std::bad_alloc();
    return data;
}

ScratchBlock* NewScratchBlock(int32_t sizeClass, int32_t size) {
    auto* block = new ScratchBlock;
    try {
        block->data = AllocateScratch(size);
    } catch (...) {
        delete block;
        throw;
    }
    block->sizeClass = sizeClass;
    block->size = size;
    return block;
}

struct FreeList {
    std::mutex lock;
    ScratchBlock* head = nullptr;
    ScratchBlock* tail = nullptr;
    int32_t count = 0;

    // Needs the lock held and the block on this list: a block without neighbours is taken for both
    // head and tail, so an unlisted one would empty the list.
    void Unlink(ScratchBlock* block) {
        (block->prev ? block->prev->next : head) = block->next;
        (block->next ? block->next->prev : tail) = block->prev;
        block->prev = block->next = nullptr;
        --count;
    }
    void PushFront(ScratchBlock* block) {
        block->prev = nullptr;
        block->next = head;
        (head ? head->prev : tail) = block;
        head = block;
        ++count;
    }
    void FreeAll() {
        while (ScratchBlock* block = head) {
            head = block->next;
            std::free(block->data);
            delete block;
        }
        tail = nullptr;
        count = 0;
    }
};

struct Lists {
    FreeList classes[ScratchPool::kClassCount];
    FreeList large;
    // Blocks still in use at exit stay with their users; only the waiting ones are freed.
    ~Lists() {
        for (int k = ScratchPool::kClassCount - 1; k >= 0; --k) classes[k].FreeAll();
        large.FreeAll();
    }
};

Lists& GetLists() {
    static Lists lists;
    return lists;
}

FreeList& ListOf(int32_t sizeClass) {
    Lists& lists = GetLists();
    return sizeClass >= 0 && sizeClass < ScratchPool::kClassCount ? lists.classes[sizeClass] : lists.large;
}

ScratchBlock* AcquireLarge(int32_t size) {
    FreeList& list = GetLists().large;
    std::lock_guard guard(list.lock);
    if (!list.head) return NewScratchBlock(ScratchPool::kLargeClass, size);
    ScratchBlock* largest = list.head;
    for (ScratchBlock* block = list.head; block; block = block->next) {
        if (block->size >= size) {
            list.Unlink(block);
            return block;
        }
        if (block->size > largest->size) largest = block;
    }
    // Nothing fits: grow the largest rather than adding another, so the list stays short.
    void* data = AllocateScratch(size);
    // The new buffer was allocated first, so a throw leaves the block listed with its old one. Old
    // contents are not copied.
    list.Unlink(largest);
    std::free(largest->data);
    largest->data = data;
    largest->size = size;
    return largest;
}

}  // namespace

void ScratchPool::Initialize() { GetLists(); }

ScratchBlock* ScratchPool::Acquire(int32_t size) {
    if (size > kLargestClassSize) return AcquireLarge(size);
    int32_t sizeClass = 0;
    int32_t classSize = 256;
    // Size 300 steps from 256 to 1024 and ends in class 1; zero or negative sizes stay in class 0.
    while (classSize < size) {
        classSize *= 4;
        ++sizeClass;
    }
    FreeList& list = GetLists().classes[sizeClass];
    {
        std::lock_guard guard(list.lock);
        if (ScratchBlock* block = list.head) {
            list.Unlink(block);
            return block;
        }
    }
    // Allocated outside the lock. The full class size is recorded, so the block suits later
    // requests of its class.
    return NewScratchBlock(sizeClass, classSize);
}

void ScratchPool::ReleaseBlock(ScratchBlock* block) {
    if (!block) return;
    FreeList& list = ListOf(block->sizeClass);
    std::lock_guard guard(list.lock);
    list.PushFront(block);
}

int32_t ScratchPool::FreeCount(int32_t sizeClass) {
    FreeList& list = ListOf(sizeClass);
    std::lock_guard guard(list.lock);
    return list.count;
}

}  // namespace veltrane::inline core
