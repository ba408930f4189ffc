#pragma once
// Where the fuzz targets that write files make their folders: $TMPDIR when it is set, else the
// memory file system (/dev/shm) when the machine has one, else the temp folder. The file system
// calls the targets exercise behave the same on both; on a disk, making and removing a small tree
// for every input costs more than the code under test.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

/// Hands `each` the name and the type (DT_*) of every entry of the folder but "." and "..";
/// false when the folder cannot be opened. The entries are read into a buffer on the stack:
/// opendir takes a 32 KiB block from the heap for every folder, and AddressSanitizer's allocator
/// hands out a fresh one (new pages) each time, which cost more than the listing.
template <typename Each>
bool ForEachEntry(const std::string& folder, const Each& each) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    alignas(dirent64) char buffer[4096];
    for (ssize_t got; (got = ::getdents64(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            each(name, entry->d_type);
        }
    }
    ::close(fd);
    return true;
}

namespace scratchdetail {

// Removes what stands in the open folder `fd` (taken), links as links.
inline void RemoveEntries(int fd) {
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status;
            isFolder = ::fstatat(::dirfd(folder), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
        }
        if (isFolder) {
            const int inner = ::openat(::dirfd(folder), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0) RemoveEntries(inner);
        }
        ::unlinkat(::dirfd(folder), name, isFolder ? AT_REMOVEDIR : 0);
    }
    ::closedir(folder);
}

}  // namespace scratchdetail

/// Removes the file, link or folder at `path` with everything below it, never following a link;
/// true when nothing stands there afterwards. For the trees a target makes and removes for every
/// input: std::filesystem::remove_all asks for every entry's status and builds a path object for
/// each, which cost more than the code under test.
inline bool RemoveTree(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    for (int pass = 0; pass < 3; ++pass) {  // entries a listing missed while it removed others
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        scratchdetail::RemoveEntries(fd);
        if (::rmdir(path.c_str()) == 0) return true;
        if (errno != ENOTEMPTY) return false;
    }
    return false;
}

/// Makes the folder at `path` and the missing ones above it; true when a folder stands there.
inline bool MakeFolders(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    if (errno == ENOENT) {
        const size_t cut = path.find_last_of('/');
        if (cut == std::string::npos || cut == 0 || !MakeFolders(path.substr(0, cut))) return false;
        if (::mkdir(path.c_str(), 0755) == 0) return true;
    }
    struct stat status;
    return errno == EEXIST && ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

/// The mode of the files WriteNewFile makes.
constexpr mode_t kFixtureFileMode = 0644;

/// Writes a new file at `path` holding `text`; true when all of it was written.
inline bool WriteNewFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFixtureFileMode);
    if (fd < 0) return false;
    const bool written = ::fchmod(fd, kFixtureFileMode) == 0 &&
                         ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

/// One entry of what a target's folder holds before each input (RestoreTree).
struct FixtureEntry {
    enum Kind { kFolder, kFile, kLink };
    std::string path;  // below the folder, '/' between names
    Kind kind = kFolder;
    std::string content;  // a file's bytes, a link's target
};

namespace scratchdetail {

// Whether what stands at `path` (of the listed type) is the entry as it should be.
inline bool Matches(const std::string& path, unsigned char type, const FixtureEntry& entry) {
    if (type == DT_UNKNOWN) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0) return false;
        type = IFTODT(status.st_mode);
    }
    switch (entry.kind) {
        case FixtureEntry::kFolder: return type == DT_DIR;
        case FixtureEntry::kLink: {
            if (type != DT_LNK) return false;
            char target[4096];
            const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
            return length >= 0 && entry.content.compare(0, std::string::npos, target, static_cast<size_t>(length)) == 0;
        }
        case FixtureEntry::kFile: {  // its bytes and its mode
            if (type != DT_REG) return false;
            const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) return false;
            struct stat status;
            if (::fstat(fd, &status) != 0 || (status.st_mode & 07777) != kFixtureFileMode) {
                ::close(fd);
                return false;
            }
            std::string bytes(entry.content.size() + 1, 0);  // one more: a longer file differs
            size_t got = 0;
            for (ssize_t n; got < bytes.size() && (n = ::read(fd, &bytes[got], bytes.size() - got)) > 0;)
                got += static_cast<size_t>(n);
            ::close(fd);
            return got == entry.content.size() && bytes.compare(0, got, entry.content) == 0;
        }
    }
    return false;
}

}  // namespace scratchdetail

/// What a target's folder holds before each input, put back at each input's start. Removing and
/// making the whole tree again for every input cost more than the code under test, so what the
/// input added goes and the rest stays when it is as it should be; when something of it is
/// missing or changed, the folder is emptied and the whole tree made again in its order, so that
/// a folder always lists its entries in the same order.
class FixtureTree {
public:
    /// `entries`: a folder listed before what it holds.
    FixtureTree(std::string folder, std::vector<FixtureEntry> entries) : folder_(std::move(folder)) {
        for (FixtureEntry& entry : entries) Add(std::move(entry));
    }

    /// One more entry, after its folder; an entry of a path already held is left out.
    void Add(FixtureEntry entry) {
        if (!index_.emplace(entry.path, entries_.size()).second) return;
        entries_.push_back(std::move(entry));
    }

    /// True when the folder holds exactly the entries afterwards.
    bool Restore() const {
        std::vector<bool> kept(entries_.size(), false);
        if (MakeFolders(folder_) && Prune(folder_, std::string(), kept) &&
            std::find(kept.begin(), kept.end(), false) == kept.end())
            return true;
        if (!RemoveTree(folder_) || !MakeFolders(folder_)) return false;
        for (const FixtureEntry& entry : entries_) {
            const std::string path = folder_ + "/" + entry.path;
            const bool made = entry.kind == FixtureEntry::kFolder ? ::mkdir(path.c_str(), 0755) == 0
                              : entry.kind == FixtureEntry::kLink ? ::symlink(entry.content.c_str(), path.c_str()) == 0
                                                                  : WriteNewFile(path, entry.content);
            if (!made) return false;
        }
        return true;
    }

private:
    // Removes below `folder` (the fixture's `prefix`) whatever the fixture does not hold as it
    // stands, and marks what stays; false when something could not be removed.
    bool Prune(const std::string& folder, const std::string& prefix, std::vector<bool>& kept) const {
        std::vector<std::pair<std::string, unsigned char>> names;
        ForEachEntry(folder, [&names](const char* name, unsigned char type) { names.emplace_back(name, type); });
        for (const auto& [name, type] : names) {
            const std::string path = folder + "/" + name;
            const std::string relative = prefix + name;
            const auto found = index_.find(relative);
            if (found == index_.end() || !scratchdetail::Matches(path, type, entries_[found->second])) {
                if (!RemoveTree(path)) return false;
                continue;
            }
            kept[found->second] = true;
            if (entries_[found->second].kind == FixtureEntry::kFolder && !Prune(path, relative + "/", kept)) return false;
        }
        return true;
    }

    std::string folder_;
    std::vector<FixtureEntry> entries_;
    std::map<std::string, size_t> index_;
};
