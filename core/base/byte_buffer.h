#pragma once
#include <cstdint>

namespace veltrane::inline core {

/// A block of bytes handed between codecs, variants and XML values. Move-only. An owned block
/// is freed with the record; a borrowed one belongs to someone else and is never freed or
/// reallocated through it. A record is used by one thread at a time.
struct YByteBuffer {
    uint8_t* data = nullptr;
    int64_t size = 0;
    bool borrowed = false;

    YByteBuffer() noexcept = default;
    /// An owned, uninitialised block of n bytes; throws std::bad_alloc when none can be had.
    explicit YByteBuffer(int64_t n);
    /// A record over someone else's bytes; they must outlive it.
    static YByteBuffer Borrow(void* bytes, int64_t n) noexcept;

    YByteBuffer(YByteBuffer&& other) noexcept;
    YByteBuffer& operator=(YByteBuffer&& other) noexcept;
    YByteBuffer(const YByteBuffer&) = delete;
    YByteBuffer& operator=(const YByteBuffer&) = delete;
    ~YByteBuffer();

    /// Reallocates to n bytes keeping the first min(size, n); throws std::bad_alloc on failure
    /// (the buffer is then unchanged). A borrowed block is copied into a new owned one instead.
    void Resize(int64_t n);

    /// Length of the zero-terminated 8-bit string at the offset. Throws YException (code 0)
    /// "Invalid buffer GetStringLength call." for an offset outside the buffer and
    /// "Not a terminated string for GetStringLength." when no zero byte follows it.
    int64_t GetStringLength(int64_t offset) const;

    /// Frees an owned block and leaves the record empty and owned.
    void Release() noexcept;
};

/// The process-wide pool of byte-buffer records; any thread.
class ByteBufferPool {
public:
    /// An empty record (no data, size 0, owned), reused from the pool when one is free.
    /// Throws std::bad_alloc.
    static YByteBuffer* Allocate();
    /// Frees the record's block unless it is borrowed and returns the record to the pool.
    /// Null is ignored.
    static void Free(YByteBuffer* buffer) noexcept;
};

}  // namespace veltrane::inline core
