#pragma once
// ImageReference: a style image loaded on first use, from another reference, from YIMG bytes in
// memory or from a YIMG file, then bled and colourised. One thread at a time (the GUI thread).

#include <cstdint>

#include "core/base/ystring.h"
#include "graphics/bitmap/bitmap.h"

namespace veltrane::inline graphics {

class ImageReference {
public:
    /// The bitmap, loaded by the first call. A failed load throws "Error loading image from a
    /// copy.", "Error loading image from a data storage." or "Error loading image {0}." with the
    /// path; it is not tried again, and later calls return the bitmap as the failure left it.
    YBitmap& GetBitmap();

    bool loaded = false;
    ImageReference* source = nullptr;  // borrowed; must outlive this reference's first load
    YString path;
    const uint8_t* data = nullptr;  // borrowed YIMG bytes
    int64_t dataSize = 0;
    ColorizeSetting colorize;
    bool bleed = false;
    YBitmap bitmap;
};

}  // namespace veltrane::inline graphics
