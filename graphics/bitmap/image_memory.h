#pragma once
// Geometry values and the pixel memory shared by every raster image.

#include <cstdint>
#include <memory>

namespace veltrane::inline graphics {

/// An inclusive rectangle: right and bottom are the last pixel; (0, 0, -1, -1) is empty.
struct YPixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    bool IsEmpty() const { return right < left || bottom < top; }
    bool operator==(const YPixelRect&) const = default;
};

struct YPixelPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const YPixelPoint&) const = default;
};

struct YPixelSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const YPixelSize&) const = default;
};

/// The most pixels an image sized from outside data may have: 2^28 unless a test lowered it.
int64_t ImagePixelLimit();
/// For tests: a lower limit (0 restores the default).
void SetImagePixelLimit(int64_t pixels);

/// A lower pixel limit for the images this thread reads while the scope lives (a picture shown
/// in a tile needs no more than a tile holds); scopes nest, the lowest limit holds.
class YImagePixelLimitScope {
public:
    explicit YImagePixelLimitScope(int64_t pixels);
    ~YImagePixelLimitScope();
    YImagePixelLimitScope(const YImagePixelLimitScope&) = delete;
    YImagePixelLimitScope& operator=(const YImagePixelLimitScope&) = delete;

private:
    int64_t outer_;
};

/// 32-byte-aligned memory for pixels; throws std::bad_alloc. Zero bytes gives a valid block.
void* AllocateImageMemory(int64_t bytes);
void FreeImageMemory(void* memory) noexcept;

struct ImageMemoryDeleter {
    void operator()(void* memory) const noexcept { FreeImageMemory(memory); }
};
/// An owned block from AllocateImageMemory.
using ImageBytes = std::unique_ptr<uint8_t[], ImageMemoryDeleter>;
inline ImageBytes AllocateImageBytes(int64_t bytes) {
    return ImageBytes(static_cast<uint8_t*>(AllocateImageMemory(bytes)));
}

}  // namespace veltrane::inline graphics
