#pragma once
// A pool of fixed-size items carved from large blocks and recycled through a free list.

#include <atomic>
#include <cstddef>

namespace veltrane::inline xml {

/// Hands out raw storage for items of one size. Blocks are taken on demand and kept until the
/// pool is destroyed; a freed item is handed out again before anything new is carved.
/// Allocate and Free may be called from any thread (each holds the pool's own lock).
class LockedPool {
public:
    /// Items of `itemSize` bytes (rounded up to pointer alignment) are carved from blocks of
    /// `blockSize` bytes, the first one `firstOffset` bytes into a block (at least one pointer,
    /// because a block's first word links it to the block before it).
    LockedPool(size_t itemSize, size_t blockSize, size_t firstOffset);
    /// Frees every block: items still in use must not be touched afterwards.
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

private:
    const size_t itemSize_;
    const size_t blockSize_;
    const size_t firstOffset_;
    char* blocks_ = nullptr;      // newest block; its first word points to the one before
    char* next_ = nullptr;        // next unused item in the newest block
    char* carveLimit_ = nullptr;  // an item may start only below this
    void* freeList_ = nullptr;    // first freed item; its first word points to the next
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
