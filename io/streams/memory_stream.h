#pragma once
#include <cstdint>

#include "io/streams/stream.h"

namespace veltrane::inline io {

/// The scratch stream: bytes in one growable memory block, or in a block that belongs to someone
/// else (Attach). One user at a time.
class YMemoryStream : public YStream {
public:
    YMemoryStream() = default;
    ~YMemoryStream() override;
    YMemoryStream(const YMemoryStream&) = delete;
    YMemoryStream& operator=(const YMemoryStream&) = delete;

    /// Reads and overwrites the caller's `length` bytes in place; the stream never frees or
    /// grows them: a write or SetSize past `length` throws YException (code 0) and changes
    /// nothing. The memory must outlive the stream or the next Attach/Clear.
    void Attach(void* memory, int64_t length);
    /// Frees an owned block (a borrowed one is only let go) and empties the stream.
    void Clear();
    /// Sets the size, growing the block by the capacity rule (never shrinking it); the position
    /// is held within the new size. Bytes added beyond the old size are zero.
    void SetSize(int64_t n);
    /// Trades blocks, sizes and positions with the other stream, copying no byte.
    void Swap(YMemoryStream& other) noexcept;
    /// Tears the stream down in place, as the destructor does; it is empty afterwards.
    void DestroyInPlace() { Clear(); }

    uint8_t* Data() const { return data_; }
    int64_t Capacity() const { return capacity_; }
    bool IsBorrowed() const { return borrowed_; }

    void Write(const void* data, int64_t length) override;
    int64_t Read(void* buffer, int64_t length) override;
    int32_t ReadLine(char* buffer, int64_t capacity) override;
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position_; }
    void Flush() override {}
    bool IsEnd() override { return position_ >= size_; }
    int64_t GetSize() override { return size_; }
    bool IsOpen() override { return true; }

private:
    void EnsureCapacity(int64_t needed);

    uint8_t* data_ = nullptr;
    int64_t capacity_ = 0;
    bool borrowed_ = false;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

}  // namespace veltrane::inline io
