// "GPU.xml" from the user's data folder (a file anyone may edit): read into the settings, which
// must stay inside their ranges, then written back beside it and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/base/exception.h"
#include "gui/window/gpu_settings.h"

using namespace veltrane;

namespace {
std::string Folder() {
    static const std::string folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("fuzz_gpu_settings." + std::to_string(std::random_device()()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const std::string path = Folder() + "/GPU.xml";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    YString file;
    file.AssignUtf8(path.c_str());
    GpuSettings settings;
    const bool read = LoadGpuSettings(settings, file, true);
    if (settings.fps < 1 || settings.fps > 1000 || settings.enable < 0 || settings.enable > 2) std::abort();
    if (!read) return 0;
    try {
        SaveGpuSettings(settings, file);
    } catch (const YException&) {
        return 0;
    }
    GpuSettings again;
    if (!LoadGpuSettings(again, file, false)) std::abort();  // what we wrote reads back
    if (again.fps != settings.fps || again.enable != settings.enable) std::abort();
    return 0;
}
