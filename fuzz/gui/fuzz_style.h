// The style fuzz targets' shared part: the plain style, and a test root of the process's own
// whose font folder holds Roboto when the machine has it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/base/exception.h"
#include "graphics/bitmap/image_memory.h"
#include "graphics/font/font_library.h"
#include "gui/style/plain_style.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

using FuzzStyle = YPlainStyle;

inline void StartFuzzFonts() {
    static const bool started = [] {
        namespace fs = std::filesystem;
        const fs::path root = fs::temp_directory_path() / ("fuzz_style." + std::to_string(getpid()));
        const fs::path fonts = root / "usr/share/fonts";
        fs::create_directories(fonts);
        std::error_code ignored;
        fs::copy_file("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
                      fonts / "Roboto-Regular.ttf", ignored);
        setenv("VELTRANE_ROOT", root.c_str(), 1);
        AcquireFontLibrary();
        return true;
    }();
    (void)started;
}

/// Loads the input as the style's package and reads its definition; false when either threw.
/// Its images may have 2^22 pixels each (16 MB), as the image readers' targets allow: at the
/// program's own limit a style of a few images scaled up to 2^28 pixels each outgrows
/// libFuzzer's memory limit before any check of the style's is reached.
inline bool ReadFuzzedStyle(YStyle& style, const uint8_t* data, size_t size) {
    const YImagePixelLimitScope limit(int64_t{1} << 22);
    YMemoryStream stream;
    stream.Attach(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    try {
        style.LoadResources(stream);
        style.ReadDefinition(nullptr);
    } catch (const YException&) {
        return false;
    }
    return true;
}
