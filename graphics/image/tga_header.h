#pragma once
// The 18-byte TGA file header, and whether a file's first bytes look like one.

#include <cstdint>

namespace veltrane::inline graphics {

inline constexpr int32_t kTgaHeaderSize = 18;

struct TgaHeader {
    int32_t idLength = 0;
    int32_t colourMapType = 0;
    int32_t imageType = 0;  // 1 mapped, 2 true colour, 3 grey; +8 run-length encoded
    int32_t colourMapLength = 0;
    int32_t colourMapEntryBits = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t descriptor = 0;  // bits 0-3 attribute bits per pixel, bit 5 top row first

    static TgaHeader Parse(const uint8_t* bytes);

    /// A header the reader can use for a file of `fileSize` bytes: image type 1, 2, 3, 9, 10 or
    /// 11 with a colour map exactly for the mapped types (at most 256 entries of 24 or 32 bits,
    /// 8-bit indices), 8 bits for grey and 16, 24 or 32 bits for true colour, both sides at
    /// least 1, and the bytes for an uncompressed image present. TGA files have no signature,
    /// so this keeps other data from being taken for one.
    bool IsPlausible(int64_t fileSize) const;
};

}  // namespace veltrane::inline graphics
