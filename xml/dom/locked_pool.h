#pragma once
// A pool of fixed-size items carved from large blocks and recycled through free lists.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrane::inline xml {

/// Hands out raw storage for items of one size. Blocks are taken on demand and kept until the
/// pool is destroyed. Allocate and Free may be called from any thread.
///
/// Each thread carves from a block of its own and keeps the items it frees in a list of its own,
/// handing them out again, most recent first, before it carves anything new; so the common call
/// takes no lock, and trees built on two threads at once never share a block (their items would
/// otherwise alternate in memory, and each call would move the lock between processors). A
/// thread's list of more than kThreadFreeLimit items goes to the pool whole, as a batch; a thread
/// whose list and block are used up takes a batch before it takes a new block, and an ending
/// thread gives its list and the rest of its block back. Batches move whole, so no list is ever
/// walked. An item freed by another thread than the one that took it is simply that thread's to
/// hand out.
class LockedPool {
public:
    /// Items of `itemSize` bytes (rounded up to pointer alignment) are carved from blocks of
    /// `blockSize` bytes, the first one `firstOffset` bytes into a block (at least one pointer,
    /// because a block's first word links it to the block before it).
    LockedPool(size_t itemSize, size_t blockSize, size_t firstOffset);
    /// Frees every block: items still in use must not be touched afterwards, and no other thread
    /// may be in a call of this pool.
    ~LockedPool();
    LockedPool(const LockedPool&) = delete;
    LockedPool& operator=(const LockedPool&) = delete;

    /// Uninitialised storage for one item; throws std::bad_alloc when no block can be had.
    void* Allocate();
    /// Gives an item back; the caller has destroyed what it held.
    void Free(void* item) noexcept;

    size_t ItemSize() const noexcept { return itemSize_; }
    /// Number of blocks taken so far (for tests and memory accounting).
    size_t BlockCount() const;

    /// Freed items a thread keeps before it hands them to the pool.
    static constexpr size_t kThreadFreeLimit = 4096;

private:
    // A list of freed items linked through their first words.
    struct Batch {
        void* first = nullptr;
        void* last = nullptr;
        size_t count = 0;
    };
    struct ThreadCache;
    friend struct ThreadCaches;

    // Puts the item at the batch's front.
    static void Prepend(Batch& batch, void* item) noexcept;
    // Takes the front item of a batch that is not empty.
    static void* TakeFront(Batch& batch) noexcept;

    ThreadCache* CacheOfThisThread() noexcept;
    /// Gives the thread the pool's newest batch, else a new block.
    void Refill(ThreadCache& cache);
    /// What an ending thread held: its list and what its block had left to carve.
    void TakeBackThread(ThreadCache& cache) noexcept;
    char* NewBlockLocked();

    const size_t itemSize_;
    const size_t blockSize_;
    const size_t firstOffset_;
    const uint64_t serial_;       // tells this pool from an earlier one at the same address
    const int slot_;              // the pool's cache in each thread's caches; -1: none (all taken)
    char* blocks_ = nullptr;      // newest block; its first word points to the one before
    std::vector<Batch> batches_;  // the freed items handed to the pool, newest last
    // Held for one list operation (and a block allocation): so briefly that waiting threads
    // spin, yielding their time slice, rather than sleep.
    class SpinLock {
    public:
        void lock() noexcept;
        void unlock() noexcept { held_.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> held_{false};
    };
    mutable SpinLock lock_;
};

}  // namespace veltrane::inline xml
