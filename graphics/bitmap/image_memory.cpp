/*
 * Gives out aligned pixel memory and keeps the pixel limit, the smaller of a process-wide atomic
 * value and a thread-local one that scopes lower and put back.
 */
#include "graphics/bitmap/image_memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace veltrane::inline graphics {

namespace {
constexpr int64_t kDefaultPixelLimit = int64_t{1} << 28;
std::atomic<int64_t> g_pixelLimit{kDefaultPixelLimit};
thread_local int64_t g_scopedLimit = 0;  // 0: no scope on this thread
}  // namespace

int64_t ImagePixelLimit() {
    const int64_t limit = g_pixelLimit.load(std::memory_order_relaxed);
    return g_scopedLimit > 0 && g_scopedLimit < limit ? g_scopedLimit : limit;
}

YImagePixelLimitScope::YImagePixelLimitScope(int64_t pixels) : outer_(g_scopedLimit) {
    // A scope can only lower the limit: 1000 asked for inside a scope of 500 leaves 500.
    if (pixels > 0 && (outer_ == 0 || pixels < outer_)) g_scopedLimit = pixels;
}

YImagePixelLimitScope::~YImagePixelLimitScope() { g_scopedLimit = outer_; }

void SetImagePixelLimit(int64_t pixels) {
    g_pixelLimit.store(pixels > 0 ? pixels : kDefaultPixelLimit, std::memory_order_relaxed);
}

void* AllocateImageMemory(int64_t bytes) {
    if (bytes < 0) throw std::bad_alloc();
    // 33 bytes become 64, and zero becomes 32 so that a real block is still requested.
    const int64_t rounded = bytes == 0 ? 32 : (bytes + 31) / 32 * 32;  // aligned_alloc wants a multiple
    void* memory = std::aligned_alloc(32, static_cast<size_t>(rounded));
    if (!memory) throw std::bad_alloc();
    return memory;
}

void FreeImageMemory(void* memory) noexcept { std::free(memory); }

}  // namespace veltrane::inline graphics
