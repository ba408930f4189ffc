#pragma once
// The store behind EnvelopePoint's own operator new and delete: blocks of one point's size carved
// from chunks of 1,024, kept on a free list per thread, so that an envelope of many points is
// made and cleared without a heap call per point. A block may be released on another thread
// than the one that took it. Chunks are kept for the life of the process; a thread's free blocks
// go to a shared list when the thread ends, and the next thread that runs short takes them from
// there. Builds with AddressSanitizer or ThreadSanitizer take each block from the heap instead, so
// that their checks still see every point.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELTRANE_POINT_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELTRANE_POINT_POOL_OFF 1
#endif
#endif

namespace veltrane::audio::point_pool {

/// The size of every block (that of EnvelopePoint).
std::size_t BlockSize();
/// A block of BlockSize() bytes, aligned for EnvelopePoint. Throws std::bad_alloc.
void* Allocate();
/// Gives back a block from Allocate (null does nothing). Any thread.
void Release(void* block) noexcept;
/// Gives back blocks first ... last, each linked to the next through its first pointer-sized
/// bytes (last's link is not read), with one access to this thread's list.
void ReleaseChain(void* first, void* last) noexcept;

/// Gives back many blocks at once, for deleting many points: Add takes a block from Allocate
/// whose point is destroyed (EnvelopePoint is trivially destroyed) and overwrites its first bytes;
/// the blocks go back to the pool at Flush or the end of the batch, with one access to the
/// thread's list instead of one per block. With the pool off each block goes at Add.
class Batch {
public:
    Batch() = default;
    ~Batch() { Flush(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    void Add(void* block) noexcept {
#ifdef VELTRANE_POINT_POOL_OFF
        Release(block);
#else
        *static_cast<void**>(block) = first_;
        first_ = block;
        if (last_ == nullptr) last_ = block;
#endif
    }
    void Flush() noexcept {
        if (first_ != nullptr) ReleaseChain(first_, last_);
        first_ = last_ = nullptr;
    }

private:
    void* first_ = nullptr;
    void* last_ = nullptr;
};

}  // namespace veltrane::audio::point_pool
