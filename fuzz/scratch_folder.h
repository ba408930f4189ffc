#pragma once
// Where the fuzz targets that write files make their folders: $TMPDIR when it is set, else the
// memory file system (/dev/shm) when the machine has one, else the temp folder. The file system
// calls the targets exercise behave the same on both; on a disk, making and removing a small tree
// for every input costs more than the code under test.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

/// The folder below which a fuzz target makes its own.
inline std::filesystem::path ScratchFolder() {
    const char* chosen = std::getenv("TMPDIR");
    if (chosen == nullptr || *chosen == 0) {
        const std::filesystem::path memory("/dev/shm");
        std::error_code error;
        if (std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK | X_OK) == 0) return memory;
    }
    return std::filesystem::temp_directory_path();
}

/// "<ScratchFolder>/<name>.<process id>": a folder name of this process's own.
inline std::filesystem::path ScratchFolderOf(const std::string& name) {
    return ScratchFolder() / (name + "." + std::to_string(::getpid()));
}
