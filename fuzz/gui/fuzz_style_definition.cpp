// A style package from the shared styles folder (outside input): loaded, its settings applied and
// its definition read into the tables. Failures must be YExceptions; sizes stay bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/base/exception.h"
#include "fuzz/gui/fuzz_style.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    StartFuzzFonts();
    FuzzStyle style;
    if (!ReadFuzzedStyle(style, data, size)) return 0;
    if (!(style.Resize() >= 0.1 && style.Resize() <= 10)) std::abort();
    for (int32_t i = 0; i < YBaseStyle::kBitmapCount; ++i)
        if (style.GetStdBitmap(i, nullptr, 1).Width() > 100000) std::abort();
    style.GetStdIcon(0, nullptr, 1);
    style.GetStdFont(7, nullptr, 1);
    return 0;
}
