#pragma once
// For fuzz targets that install or remove files: every entry below a temp root, with its bytes,
// except inside the folders the target may change, so that a run can prove it left the rest alone.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

namespace detail {

// The bytes of a regular file (read with the system's calls: a stream costs more than the file).
inline std::string Bytes(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return bytes;
}

// `inside`: the folder is (or lies in) a changeable one, walked only for `visit`.
template <typename Visit>
void Walk(const std::string& folder, const std::set<std::string>& changeable, bool inside,
          std::map<std::string, std::string>& tree, Visit* visit) {
    ForEachEntry(folder, [&](const char* name, unsigned char type) {
        std::string path = folder + "/" + name;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (::lstat(path.c_str(), &status) == 0) type = IFTODT(status.st_mode);
        }
        if (visit != nullptr) (*visit)(name);
        const bool changing = inside || changeable.count(path) != 0;
        if (!changing) tree[path] = type == DT_REG ? Bytes(path) : std::string();
        if (type == DT_DIR && (!changing || visit != nullptr)) Walk(path, changeable, changing, tree, visit);
    });
}

}  // namespace detail

/// Path -> bytes (empty for folders and links) of everything below `root` outside `changeable`.
/// `visit`, when not null, hears the name of every entry below `root`, inside the changeable
/// folders too (links are not followed).
template <typename Visit>
std::map<std::string, std::string> Outside(const std::filesystem::path& root,
                                           const std::set<std::filesystem::path>& changeable, Visit* visit) {
    std::set<std::string> folders;
    for (const std::filesystem::path& folder : changeable) folders.insert(folder.string());
    std::map<std::string, std::string> tree;
    detail::Walk(root.string(), folders, false, tree, visit);
    return tree;
}

inline std::map<std::string, std::string> Outside(const std::filesystem::path& root,
                                                  const std::set<std::filesystem::path>& changeable) {
    return Outside(root, changeable, static_cast<void (*)(const char*)>(nullptr));
}

}  // namespace fuzztree
