#include "core/base/byte_buffer.h"

#include "core/base/exception.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace veltrane::inline core {

YByteBuffer::YByteBuffer(int64_t n) {
    if (n < 0) throw std::bad_alloc();
    if (n > 0) {
        data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
        if (!data) throw std::bad_alloc();
    }
    size = n;
}

YByteBuffer YByteBuffer::Borrow(void* bytes, int64_t n) noexcept {
    YByteBuffer b;
    b.data = static_cast<uint8_t*>(bytes);
    b.size = n;
    b.borrowed = true;
    return b;
}

YByteBuffer::YByteBuffer(YByteBuffer&& other) noexcept : data(other.data), size(other.size), borrowed(other.borrowed) {
    other.data = nullptr;
    other.size = 0;
    other.borrowed = false;
}

YByteBuffer& YByteBuffer::operator=(YByteBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data = other.data;
        size = other.size;
        borrowed = other.borrowed;
        other.data = nullptr;
        other.size = 0;
        other.borrowed = false;
    }
    return *this;
}

YByteBuffer::~YByteBuffer() { Release(); }

void YByteBuffer::Release() noexcept {
    if (!borrowed) std::free(data);
    data = nullptr;
    size = 0;
    borrowed = false;
}

void YByteBuffer::Resize(int64_t n) {
    if (n < 0) throw std::bad_alloc();
    if (borrowed) {
        // Never touch memory we do not own: take a private copy of what is kept.
        YByteBuffer copy(n);
        if (n > 0 && size > 0) std::memcpy(copy.data, data, static_cast<size_t>(n < size ? n : size));
        *this = std::move(copy);
        return;
    }
    if (n == 0) {
        std::free(data);
        data = nullptr;
        size = 0;
        return;
    }
    void* grown = std::realloc(data, static_cast<size_t>(n));
    if (!grown) throw std::bad_alloc();
    data = static_cast<uint8_t*>(grown);
    size = n;
}

int64_t YByteBuffer::GetStringLength(int64_t offset) const {
    if (offset < 0 || offset >= size) throw YException("", "Invalid buffer GetStringLength call.", 0);
    const void* end = std::memchr(data + offset, 0, static_cast<size_t>(size - offset));
    if (!end) throw YException("", "Not a terminated string for GetStringLength.", 0);
    return static_cast<const uint8_t*>(end) - (data + offset);
}

namespace {

struct Pool {
    std::mutex lock;
    std::vector<YByteBuffer*> free;
};

// Never destroyed, so records may still be freed while other statics are torn down.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

}  // namespace

YByteBuffer* ByteBufferPool::Allocate() {
    Pool& pool = ThePool();
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        if (!pool.free.empty()) {
            YByteBuffer* record = pool.free.back();
            pool.free.pop_back();
            return record;
        }
    }
    return new YByteBuffer;
}

void ByteBufferPool::Free(YByteBuffer* buffer) noexcept {
    if (!buffer) return;
    buffer->Release();
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    try {
        pool.free.push_back(buffer);
    } catch (...) {
        delete buffer;  // the list could not grow: give the record back to the heap instead
    }
}

}  // namespace veltrane::inline core
