// Arbitrary bytes as a JPEG image.
#include "fuzz/graphics/image_input.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeImageInput(data, size, &YBitmap::LoadJpeg);
    return 0;
}
