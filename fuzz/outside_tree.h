#pragma once
// For fuzz targets that install or remove files: every entry below a temp root, with its bytes,
// except inside the folders the target may change, so that a run can prove it left the rest alone.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace fuzztree {

/// Path -> bytes (empty for folders and links) of everything below `root` outside `changeable`.
inline std::map<std::string, std::string> Outside(const std::filesystem::path& root,
                                                  const std::set<std::filesystem::path>& changeable) {
    std::map<std::string, std::string> tree;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
         ++it) {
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
