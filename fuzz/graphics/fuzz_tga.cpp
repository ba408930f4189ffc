// Arbitrary bytes as a TGA image, expanded and in palette form, and the header check that decides
// whether a file of unknown kind is read as TGA. Decodes or throws YException, never crashes,
// reads past its input or allocates past the image limit.
#include <cstddef>
#include <cstdint>

#include "core/base/exception.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/image/tga_header.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keep allocations small: sizes come from the input.
    SetImagePixelLimit(int64_t{1} << 20);
    if (size >= static_cast<size_t>(kTgaHeaderSize)) (void)TgaHeader::Parse(data).IsPlausible(static_cast<int64_t>(size));
    for (bool expand : {true, false}) {
        try {
            YMemoryStream stream;
            stream.Attach(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
            YBitmap bitmap;
            bitmap.LoadTga(stream, expand);
        } catch (const YException&) {
        }
    }
    return 0;
}
