// A textured style package (outside input: a file of the styles folder) read whole at scales 1
// and 1.5: resources, the base definition, every element with its images and the metric table.
// Failures must be YExceptions; the scaled image sizes stay bounded. The built-in package joins
// the checked-in seeds: it is written into the first corpus folder (the scratch one) at start,
// so the seed follows the package generator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/exception.h"
#include "fuzz/fuzz_style.h"
#include "gui/style/textured_style.h"
#include "io/streams/memory_stream.h"
#include "xml/module/library_subsystems.h"
#include "xml/resources/resource_library.h"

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

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    namespace fs = std::filesystem;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        std::error_code error;
        if (arg[0] == '-' || !fs::is_directory(arg, error)) continue;
        try {
            LoadEmbeddedResources();
            YResourceLibrary& pack = LibrarySubsystems::Instance().resources;
            if (pack.HasResource("ystyle")) {
                YStream& stream = pack.GetResource("ystyle").GetStream();
                std::ofstream seed(fs::path(arg) / "builtin.ystyle", std::ios::binary);
                char buffer[65536];
                for (int64_t n; (n = stream.Read(buffer, sizeof(buffer))) > 0;) seed.write(buffer, n);
            }
        } catch (const YException&) {
        }
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    StartFuzzFonts();
    ReadAt(data, size, 1.0);
    ReadAt(data, size, 1.5);
    return 0;
}
