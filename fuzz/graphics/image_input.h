#pragma once
// The body the image reader targets share: arbitrary bytes through one stream reader of YBitmap,
// which decodes a picture or throws YException, never crashes, reads past its input or allocates
// past the image limit.
#include <cstddef>
#include <cstdint>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

inline void DecodeImageInput(const uint8_t* data, size_t size, void (YBitmap::*reader)(YStream&)) {
    // Keep allocations small: sizes come from the input.
    SetImagePixelLimit(int64_t{1} << 20);
    try {
        YMemoryStream stream;
        stream.Attach(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
        YBitmap bitmap;
        (bitmap.*reader)(stream);
    } catch (const YException&) {
    }
}
