#pragma once
#include <filesystem>
#include <string>

namespace veltrane::test {

/// A fresh folder under the system temp folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    /// Path of a name inside the folder, as UTF-8 text.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

/// Points $VELTRANE_ROOT at a folder of this process's own below the given root (else the system
/// temp folder), named prefix-<pid>, removed at exit; so test processes running side by side never
/// share files. Call before any folder is looked up. Returns the folder; a later call in the same
/// process returns the folder the first made.
std::filesystem::path UseOwnTestRoot(const std::string& prefix);

}  // namespace veltrane::test
