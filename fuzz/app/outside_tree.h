#pragma once
// For fuzz targets that install or remove files: every entry below a temp root, with its bytes,
// except inside the folders the target may change, so that a run can prove it left the rest alone.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "fuzz/scratch_folder.h"

using namespace veltrane;

namespace fuzztree {

/// A folder of the process's own below the scratch folder (fuzz/scratch_folder.h), removed at the
/// end: its "home" is $VELTRANE_ROOT and its "outside" holds "keep.txt", which a run must leave as
/// it is.
struct TempSite {
    std::filesystem::path root;
    std::filesystem::path outside;

    explicit TempSite(const std::string& name) {
        root = ScratchFolderOf(name);
        outside = root / "outside";
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(outside);
        std::ofstream(outside / "keep.txt") << "precious";
        setenv("VELTRANE_ROOT", (root / "home").string().c_str(), 1);
    }
    ~TempSite() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempSite(const TempSite&) = delete;
    TempSite& operator=(const TempSite&) = delete;
};

/// Path -> bytes (empty for folders and links) of everything below `root` outside `changeable`.
inline std::map<std::string, std::string> Outside(const std::filesystem::path& root,
                                                  const std::set<std::filesystem::path>& changeable) {
    std::map<std::string, std::string> tree;
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        if (changeable.count(it->path())) {
            it.disable_recursion_pending();
            continue;
        }
        std::string bytes;
        if (it->is_regular_file()) {
            std::ifstream in(it->path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        tree[it->path().string()] = bytes;
    }
    return tree;
}

}  // namespace fuzztree
