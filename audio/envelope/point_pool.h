#pragma once
// The store behind EnvelopePoint's own operator new and delete: blocks of one point's size carved
// from chunks of 1,024, kept on a free list per thread, so that an envelope of many points is
// made and cleared without a heap call per point. A block may be released on another thread
// than the one that took it. Chunks are kept for the life of the process; a thread's free blocks
// go to a shared list when the thread ends, and the next thread that runs short takes them from
// there. Builds with AddressSanitizer or ThreadSanitizer take each block from the heap instead, so
// that their checks still see every point.

#include <cstddef>

namespace veltrane::audio::point_pool {

/// The size of every block (that of EnvelopePoint).
std::size_t BlockSize();
/// A block of BlockSize() bytes, aligned for EnvelopePoint. Throws std::bad_alloc.
void* Allocate();
/// Gives back a block from Allocate (null does nothing). Any thread.
void Release(void* block) noexcept;

}  // namespace veltrane::audio::point_pool
