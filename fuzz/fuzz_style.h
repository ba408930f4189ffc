// The style fuzz targets' shared part: the plain style, and a test root of the process's own
// whose font folder holds Roboto when the machine has it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/font/font_library.h"
#include "gui/style/plain_style.h"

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
