#pragma once
// Where the preset fuzz targets that write files keep them: a folder in memory (/dev/shm) where
// the system has one, else in the temporary folder. The files are real files either way; in
// memory, truncating and removing them costs no disk work, which on a disk that discards freed
// blocks is most of an input's time.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace presetfuzz {

/// The folder that holds the scratch folders, chosen once per process.
inline const std::filesystem::path& ScratchBase() {
    static const std::filesystem::path base = [] {
        std::error_code error;
        const std::filesystem::path memory("/dev/shm");
        if (std::filesystem::is_directory(memory, error) && access(memory.c_str(), W_OK) == 0) return memory;
        return std::filesystem::temp_directory_path();
    }();
    return base;
}

/// A folder of this process for the named target (not created).
inline std::filesystem::path ScratchFolder(const char* name) {
    return ScratchBase() / (std::string(name) + "." + std::to_string(getpid()));
}

}  // namespace presetfuzz
