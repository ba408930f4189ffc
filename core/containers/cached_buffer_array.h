#pragma once
// Buffers derived from some source and kept until the source changes: each carries a valid
// mark its owner clears when the source changes, and a lock for the thread that rebuilds it.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/inline_array.h"
#include "core/base/lock.h"

namespace veltrane::inline core {

struct CachedBuffer {
    AlignedArray<float> data;
    bool valid = false;
    YCriticalSection lock;
};

/// Owned by one object; its owner serialises Add, Invalidate and Clear.
class CachedBufferArray {
public:
    CachedBuffer& Add() { return *buffers_.emplace_back(std::make_unique<CachedBuffer>()); }
    int32_t Count() const { return static_cast<int32_t>(buffers_.size()); }
    CachedBuffer& operator[](int32_t i) { return *buffers_[static_cast<size_t>(i)]; }
    /// Clears the valid mark of every buffer, so that each is rebuilt before its next use.
    void InvalidateAll() {
        for (auto& b : buffers_) b->valid = false;
    }
    /// Deletes every buffer with its lock.
    void Clear() { buffers_.clear(); }

private:
    std::vector<std::unique_ptr<CachedBuffer>> buffers_;
};

}  // namespace veltrane::inline core
