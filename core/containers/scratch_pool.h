#pragma once
#include <cstdint>

namespace veltrane::inline core {

/// One reusable scratch buffer. Owned by the pool; a user holds it between ScratchPool::Acquire
/// and ScratchPool::ReleaseBlock and must not free it.
struct ScratchBlock {
    ScratchBlock* prev = nullptr;  // free-list links, null while the block is in use
    ScratchBlock* next = nullptr;
    void* data = nullptr;   // 32-byte aligned
    int32_t sizeClass = 0;  // 0 to 4 (256 * 4^k bytes), -1 for a large block
    int32_t size = 0;       // bytes that data holds
};

/// Process-wide free lists of 32-byte aligned scratch buffers: five size classes of 256, 1 Ki,
/// 4 Ki, 16 Ki and 64 Ki bytes, and a list of large blocks that only grow. Released blocks are
/// reused most recent first and never given back while the process runs. Safe from any thread;
/// each list has its own lock.
class ScratchPool {
public:
    static constexpr int32_t kClassCount = 5;
    static constexpr int32_t kLargeClass = -1;

    /// A block whose data holds at least size bytes; its contents are whatever they were.
    /// Throws std::bad_alloc when memory runs out.
    static ScratchBlock* Acquire(int32_t size);

    /// Gives a block back to its list; null does nothing. The caller's pointer is left as it is.
    static void ReleaseBlock(ScratchBlock* block);

    /// Blocks now waiting on the list of a class (kLargeClass for the large list).
    static int32_t FreeCount(int32_t sizeClass);

    /// Sets up the lists; the framework statics call it in their start-up order. Later calls
    /// return at once.
    static void Initialize();
};

}  // namespace veltrane::inline core
