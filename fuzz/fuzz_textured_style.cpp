// A textured style package (outside input: a file of the styles folder) read whole at scales 1
// and 1.5: resources, the base definition, every element with its images and the metric table.
// Failures must be YExceptions; the scaled image sizes stay bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/exception.h"
#include "fuzz/fuzz_style.h"
#include "gui/style/textured_style.h"
#include "io/streams/memory_stream.h"

namespace {

void ReadAt(const uint8_t* data, size_t size, double zoom) {
    YTexturedStyle style;
    style.instanceScale = zoom;
    YMemoryStream stream;
    stream.Attach(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    try {
        style.LoadResources(stream);
        style.ReadDefinition(nullptr);
    } catch (const YException&) {
        return;
    }
    for (int32_t type = 0; type < YBaseStyle::kContentTypeCount; ++type) style.Metrics(type);
    for (int32_t type = 2; type <= 6; ++type) style.GetCaptionHeight(type, 2, false);
    const StateImage& knob = style.knob.image.states[StateImageSet::kNormal];
    for (const auto& image : knob.images)
        if (image->bitmap.Width() > 200000 || image->bitmap.Height() > 200000) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    StartFuzzFonts();
    ReadAt(data, size, 1.0);
    ReadAt(data, size, 1.5);
    return 0;
}
