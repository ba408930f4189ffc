// Arbitrary bytes as a YIMG image.
#include "fuzz/graphics/image_input.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeImageInput(data, size, &YBitmap::LoadYimg);
    return 0;
}
