/*
 * Keeps a stream's bytes in one block that is either owned, from realloc, or borrowed through
 * Attach. Reads and writes share a single position, and writing past the end grows an owned block,
 * while a borrowed one is limited to its given length. borrowed_ decides whether the block is
 * freed, so it must change together with data_.
 */
#include "io/streams/memory_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/base/exception.h"

namespace veltrane::inline io {

namespace {

// The smallest power of two of at least n (n itself below 3).
int64_t RoundUpCapacity(int64_t n) {
    // Sizes 1 and 2 are kept as they are; 3 becomes 4, 5 becomes 8 and 8 stays 8.
    if (n < 3) return n;
    int64_t c = 1;
    while (c < n) c <<= 1;
    return c;
}

}  // namespace

YMemoryStream::~YMemoryStream() { Clear(); }

void YMemoryStream::Attach(void* memory, int64_t length) {
    if (!borrowed_) std::free(data_);
    data_ = static_cast<uint8_t*>(memory);
    borrowed_ = true;
    capacity_ = size_ = length;
    position_ = 0;
}

void YMemoryStream::Clear() {
    if (!borrowed_) std::free(data_);
    data_ = nullptr;
    borrowed_ = false;
    capacity_ = size_ = position_ = 0;
}

void YMemoryStream::Swap(YMemoryStream& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(borrowed_, other.borrowed_);
    std::swap(size_, other.size_);
    std::swap(position_, other.position_);
}

void YMemoryStream::EnsureCapacity(int64_t needed) {
    if (needed <= capacity_) return;
    if (borrowed_) throw YException("The memory stream cannot grow beyond its borrowed block.", YException::kGeneral);
    // The first block is exactly as large as asked, later ones are powers of two: 100 bytes, then
    // 128 when 101 are needed.
    const int64_t capacity = capacity_ == 0 ? needed : std::max(RoundUpCapacity(needed), capacity_);
    // The result is checked before data_ changes, because a failed realloc leaves the old block
    // valid and still owned.
    void* grown = std::realloc(data_, static_cast<size_t>(capacity));
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(grown);
    capacity_ = capacity;
}

void YMemoryStream::SetSize(int64_t n) {
    if (n < 0) throw YException("Trying to write a block of negative size.", YException::kGeneral);
    EnsureCapacity(n);
    // Clears bytes left from an earlier, longer content: after sizes 10, 4 and 8, bytes 4 to 7 are
    // zero.
    if (n > size_) std::memset(data_ + size_, 0, static_cast<size_t>(n - size_));
    size_ = n;
    if (position_ > n) position_ = n;
}

void YMemoryStream::Write(const void* data, int64_t length) {
    if (length < 0) throw YException("Trying to write a block of negative size.", YException::kGeneral);
    if (length == 0) return;
    // A write inside the content overwrites it: 3 bytes at position 2 of 10 leave the size at 10.
    EnsureCapacity(std::max(size_, position_ + length));
    std::memmove(data_ + position_, data, static_cast<size_t>(length));
    position_ += length;
    size_ = std::max(size_, position_);
}

int64_t YMemoryStream::Read(void* buffer, int64_t length) {
    if (length < 0) throw YException("Trying to read a block of negative size.", YException::kGeneral);
    const int64_t n = std::min(size_ - position_, length);
    if (n <= 0) return 0;
    std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int32_t YMemoryStream::ReadLine(char* buffer, int64_t capacity) {
    if (capacity < 0) throw YException("Trying to read a string of negative size.", YException::kGeneral);
    if (capacity == 0) return kLineEnded;
    if (position_ >= size_) {
        buffer[0] = 0;
        return kLineEndOfData;
    }
    int64_t stored = 0;
    while (position_ < size_) {
        const char byte = static_cast<char>(data_[position_]);
        if (byte == '\r') {
            ++position_;
            continue;
        }
        if (byte == '\n') {
            ++position_;
            buffer[stored] = 0;
            return kLineEnded;
        }
        // Reached only with capacity 1, where just the terminator fits; the byte stays unread.
        if (stored >= capacity - 1) {
            buffer[stored] = 0;
            return kLineBufferFull;
        }
        buffer[stored++] = byte;
        ++position_;
        // Returns as soon as the buffer is full, without looking for a line end. With capacity 4,
        // "abc" and a newline give "abc" as full, and the next call returns an empty ended line.
        if (stored == capacity - 1) {
            buffer[stored] = 0;
            return kLineBufferFull;
        }
    }
    // A last line without a newline counts as ended; the next call reports the end of the data.
    buffer[stored] = 0;
    return kLineEnded;
}

void YMemoryStream::Seek(int64_t offset, int32_t origin) {
    position_ = ClampedSeekTarget(offset, origin, position_, size_);
}

}  // namespace veltrane::inline io
