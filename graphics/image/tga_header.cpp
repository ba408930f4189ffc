/*
 * Picks the header fields out of raw bytes and then tests them against each other and the file
 * size; Parse itself rejects nothing and needs 18 readable bytes.
 */
#include "graphics/image/tga_header.h"

namespace veltrane::inline graphics {

TgaHeader TgaHeader::Parse(const uint8_t* bytes) {
    // Low byte first: 0x40 then 0x01 gives 320.
    const auto word = [bytes](int offset) { return static_cast<int32_t>(bytes[offset] | bytes[offset + 1] << 8); };
    TgaHeader header;
    header.idLength = bytes[0];
    header.colourMapType = bytes[1];
    header.imageType = bytes[2];
    header.colourMapLength = word(5);
    header.colourMapEntryBits = bytes[7];
    header.width = word(12);
    header.height = word(14);
    header.depth = bytes[16];
    header.descriptor = bytes[17];
    return header;
}

bool TgaHeader::IsPlausible(int64_t fileSize) const {
    // Drops the run-length bit, so 10 is tested as kind 2.
    const int32_t kind = imageType & ~8;
    if (kind < 1 || kind > 3 || (imageType & ~11) != 0 || width < 1 || height < 1) return false;
    const bool mapped = kind == 1;
    if (mapped != (colourMapType == 1)) return false;
    if (mapped && (colourMapLength < 1 || colourMapLength > 256 ||
                   (colourMapEntryBits != 24 && colourMapEntryBits != 32) || depth != 8))
        return false;
    if (kind == 3 && depth != 8) return false;
    if (kind == 2 && depth != 16 && depth != 24 && depth != 32) return false;
    int64_t needed = kTgaHeaderSize + idLength + (mapped ? int64_t{colourMapLength} * (colourMapEntryBits / 8) : 0);
    // Run-length data has no size known beforehand, so only raw pixels are added: 100 x 50 at 24
    // bits needs 18 + 15000 bytes.
    if ((imageType & 8) == 0) needed += int64_t{width} * height * (depth / 8);
    return fileSize >= needed;
}

}  // namespace veltrane::inline graphics
