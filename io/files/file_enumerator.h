#pragma once
// One open listing of a directory, one entry at a time. The empty path is the computer root: it
// lists the drive list and then the home, desktop, documents and downloads folders. A listing
// belongs to one thread.

#include <cstdint>
#include <memory>

#include "core/base/ystring.h"

namespace veltrane::inline core {
class FileTypeFilterList;
}

namespace veltrane::inline io {

/// What YFileEnumerator::Next fills. The caller creates it with all flags false and reuses it.
class YFileEntry {
public:
    virtual ~YFileEntry() = default;
    /// Called with each found entry; the base takes its directory flag. A symbolic link is never
    /// a directory here, so nothing that walks a listing follows one.
    virtual void TakeFindData(bool directory, bool link);

    YString name;
    bool isDirectory = false;
    bool fullPath = false;      // the name is a complete path (the system folders)
    bool systemFolder = false;  // one of the system folders of the computer root
};

class YFileEnumerator {
public:
    /// Throws "Could not access path \"{0}\" to get file list." when the directory is not
    /// accessible. The filter (not owned, may be null) applies to files only.
    YFileEnumerator(YString directory, bool includeDirectories, bool includeFiles, const FileTypeFilterList* filter);
    ~YFileEnumerator();
    YFileEnumerator(const YFileEnumerator&) = delete;
    YFileEnumerator& operator=(const YFileEnumerator&) = delete;

    /// Fills the entry with the next one ("." and ".." never come); false when exhausted.
    bool Next(YFileEntry& entry);
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace veltrane::inline io
