#include "graphics/bitmap/image_memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace veltrane::inline graphics {

namespace {
constexpr int64_t kDefaultPixelLimit = int64_t{1} << 28;
std::atomic<int64_t> pixelLimit{kDefaultPixelLimit};
thread_local int64_t scopedLimit = 0;  // 0: no scope on this thread
}  // namespace

int64_t ImagePixelLimit() {
    const int64_t limit = pixelLimit.load(std::memory_order_relaxed);
    return scopedLimit > 0 && scopedLimit < limit ? scopedLimit : limit;
}

YImagePixelLimitScope::YImagePixelLimitScope(int64_t pixels) : outer_(scopedLimit) {
    if (pixels > 0 && (outer_ == 0 || pixels < outer_)) scopedLimit = pixels;
}

YImagePixelLimitScope::~YImagePixelLimitScope() { scopedLimit = outer_; }

void SetImagePixelLimit(int64_t pixels) {
    pixelLimit.store(pixels > 0 ? pixels : kDefaultPixelLimit, std::memory_order_relaxed);
}

void* AllocateImageMemory(int64_t bytes) {
    if (bytes < 0) throw std::bad_alloc();
    const int64_t rounded = bytes == 0 ? 32 : (bytes + 31) / 32 * 32;  // aligned_alloc wants a multiple
    void* memory = std::aligned_alloc(32, static_cast<size_t>(rounded));
    if (!memory) throw std::bad_alloc();
    return memory;
}

void FreeImageMemory(void* memory) noexcept { std::free(memory); }

}  // namespace veltrane::inline graphics
