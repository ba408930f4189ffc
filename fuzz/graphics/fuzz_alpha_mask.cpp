// Arbitrary bytes as an alpha mask: through Read on a memory stream, and through LoadFromMemory
// compressed and plain. It reads a mask or throws YException, never crashes or allocates past
// the image limit.
#include <cstddef>
#include <cstdint>

#include "core/base/exception.h"
#include "graphics/bitmap/alpha_mask.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keep allocations small: sizes come from the input.
    SetImagePixelLimit(int64_t{1} << 20);
    try {
        YMemoryStream stream;
        stream.Attach(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
        YAlphaMask mask;
        mask.Read(stream);
    } catch (const YException&) {
    }
    for (bool compressed : {false, true}) {
        try {
            YAlphaMask mask;
            mask.LoadFromMemory(data, static_cast<int64_t>(size), compressed);
            YAlphaMask resized;
            if (mask.Width() > 0 && mask.Height() > 0) resized.CopyResized(mask, {7, 5}, 1);
        } catch (const YException&) {
        }
    }
    return 0;
}
