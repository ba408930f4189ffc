#include "io/compression/inflate_whole.h"

#include <zlib.h>

#include <limits>

#include "core/base/exception.h"

namespace veltrane::inline io {

namespace {

[[noreturn]] void ThrowInvalidContent() {
    throw YException("Source compressed stream has invalid content.", YException::kIo);
}

// One inflater per thread, made at its first use and ended with the thread.
class ThreadInflater {
public:
    ThreadInflater() { ready_ = inflateInit(&z_) == Z_OK; }
    ~ThreadInflater() {
        if (ready_) inflateEnd(&z_);
    }
    ThreadInflater(const ThreadInflater&) = delete;
    ThreadInflater& operator=(const ThreadInflater&) = delete;

    z_stream* Reset() {
        if (!ready_) ready_ = inflateInit(&z_) == Z_OK;
        else if (inflateReset(&z_) != Z_OK) return nullptr;
        return ready_ ? &z_ : nullptr;
    }

private:
    z_stream z_{};
    bool ready_ = false;
};

}  // namespace

int64_t InflateWhole(const void* data, int64_t size, void* out, int64_t capacity) {
    constexpr int64_t kMost = std::numeric_limits<uInt>::max();
    if (size < 0 || capacity < 0) ThrowInvalidContent();
    if (size > kMost || capacity > kMost) return -1;  // not small: the caller streams it
    thread_local ThreadInflater inflater;
    z_stream* z = inflater.Reset();
    if (z == nullptr) throw YException("Could not initialize inflating.", YException::kOpen);
    z->next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z->avail_in = static_cast<uInt>(size);
    z->next_out = static_cast<Bytef*>(out);
    z->avail_out = static_cast<uInt>(capacity);
    // Z_FINISH: the whole result at once, and no window kept for a next call.
    const int result = inflate(z, Z_FINISH);
    if (result == Z_STREAM_END) return capacity - z->avail_out;
    if (result == Z_BUF_ERROR && z->avail_out == 0) return -1;  // the room is full, the end not reached
    ThrowInvalidContent();
}

}  // namespace veltrane::inline io
