// Arbitrary bytes as a TIFF file (the reader opens files by path, so each input is written to a
// temporary file first). Decodes or throws YException, never crashes, reads past its input or
// allocates past the image limit.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "graphics/bitmap/bitmap.h"

using namespace veltrane;

namespace {

/// The one temporary file of this process, removed at exit.
struct InputFile {
    InputFile()
        : path((std::filesystem::temp_directory_path() / ("fuzz_tiff_" + std::to_string(std::random_device()()) + ".tif"))
                   .string()) {}
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    std::string path;
};

const std::string& InputPath() {
    static const InputFile file;
    return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keep allocations small: sizes come from the input.
    SetImagePixelLimit(int64_t{1} << 20);
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        YBitmap bitmap;
        bitmap.LoadTiff(FromNative(InputPath()));
    } catch (const YException&) {
    }
    return 0;
}
