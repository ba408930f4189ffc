#pragma once
// TiffReader: one TIFF file opened through libtiff over a file stream, read row by row. Errors
// are YExceptions with libtiff's message (arguments filled in); each reader has its own error
// handler, so readers on different threads do not share one. One thread at a time.

#include <cstdint>
#include <memory>

#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline core {
class YString;
}

namespace veltrane::inline graphics {

class TiffReader {
public:
    TiffReader();
    /// Closes the handle, then the file.
    ~TiffReader();
    TiffReader(const TiffReader&) = delete;
    TiffReader& operator=(const TiffReader&) = delete;

    /// Opens the file and reads its first directory. Throws the file stream's open error,
    /// "Error opening file \"{0}\".", "Invalid image orientation.", "The image does not have 8
    /// bit-per-sample resolution.", "Only planar TIFF files are supported." (for files that are
    /// not stored contiguously) and "The TIFF image is too large.".
    void Open(const YString& path);
    void Close() noexcept;
    bool IsOpen() const;

    int32_t GetBitsPerSample() const;
    int32_t GetSamplesPerPixel() const;
    int32_t GetPhotometric() const;
    bool IsPalette() const { return GetPhotometric() == 3; }
    bool IsRgb() const { return GetPhotometric() == 2; }
    /// Photometric 0 (white is 0) or 1 (black is 0).
    bool IsGrey() const { return GetPhotometric() == 0 || GetPhotometric() == 1; }
    /// The sample after the colour samples is an alpha (associated or not).
    bool HasAlpha() const;
    /// That alpha is premultiplied into the colours.
    bool HasAssociatedAlpha() const;
    YPixelSize GetSize() const;

    /// 256 entries from the colour map (high bytes, opaque); throws "Could not retrieve image
    /// palette.".
    void ReadPalette(uint32_t* palette);
    int64_t GetRowSize() const;
    /// The next row's samples, valid until the next call; throws libtiff's message.
    const uint8_t* ReadNextRow();

    /// The libtiff state, known to the source file alone (its callbacks reach it).
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace veltrane::inline graphics
