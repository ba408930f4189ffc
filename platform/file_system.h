#pragma once
// The file-system calls the file class needs, on UTF-8 paths. Failures come back as errno
// values (0 for success); core/system_error.h turns one into the system's message.
#include <cstdint>
#include <memory>
#include <string>

namespace veltrane::platform {

/// What a path is, without following a final symbolic link.
struct PathStatus {
    bool exists = false;     // something (also a dangling link) stands at the path
    bool directory = false;  // a real directory; a link to a directory is not one
    bool link = false;       // a symbolic link
};
PathStatus QueryPath(const std::string& path);

/// True for a path that begins with a drive letter ("C:", "C:/x", "c:x"), as a Windows build
/// stores them. This system has no drives, and such a path is never read against the current
/// folder (where "C:" would be an ordinary name): every call here answers for it as for a
/// missing drive (ENOENT, nothing there) without asking the system.
bool IsDrivePath(const std::string& path);

/// The absolute path with every link and "." or ".." resolved (realpath); 0 or the errno (the
/// path must exist).
int ResolvePath(const std::string& path, std::string& resolved);

/// True when the path, following links, is a directory.
bool IsDirectoryFollowingLinks(const std::string& path);

/// True when the file system holding the path answers a query and the path is a directory.
bool IsAccessibleDirectory(const std::string& path);

/// Size of a regular file that can be opened for reading, else -1.
int64_t FileSize(const std::string& path);

/// True when both paths name the same existing file (same device and inode, following links).
bool SameFile(const std::string& a, const std::string& b);

/// What tells one state of a file from another: device, inode, size and the status-change time
/// (every write, truncation, rename or time stamp change moves it, and no call can set it back).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t changeSeconds = 0;
    int64_t changeNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};
/// The identity of the regular file at the path (following links); false when there is none.
bool QueryFileIdentity(const std::string& path, FileIdentity& identity);

/// One listing of a directory; "." and ".." are skipped. Not thread-safe; one owner.
class DirectoryReader {
public:
    struct Entry {
        std::string name;
        bool directory = false;  // a real directory; links are never reported as directories
        bool link = false;
    };
    DirectoryReader();
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    /// Returns 0 or the errno of the failed open.
    int Open(const std::string& path);
    /// False when the listing is exhausted (or was never opened).
    bool Next(Entry& entry);
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

int MakeDirectory(const std::string& path);
int RemoveDirectory(const std::string& path);
int RemoveFile(const std::string& path);

/// Renames without ever replacing an existing target (EEXIST then). Across file systems a file or
/// a link is copied and the source deleted; a directory fails with EXDEV there. When the source
/// could not be deleted after a copy, the copy is removed again and the error returned.
int RenameNoReplace(const std::string& from, const std::string& to);

/// Renames a file over whatever stands at the target (replacing it in one step).
int ReplaceFile(const std::string& from, const std::string& to);

/// File times in seconds since 1970-01-01 UTC. Directories are refused (EISDIR). The creation
/// time is the birth time when the file system records one, else the last status change.
int GetFileTimes(const std::string& path, int64_t* creation, int64_t* lastWrite, int64_t* lastAccess);
/// Sets the last-write and last-access times of a file (null leaves a time as it is). Linux
/// keeps no settable creation time, so none is taken.
int SetFileTimes(const std::string& path, const int64_t* lastWrite, const int64_t* lastAccess);

/// A new file written through its descriptor. It is made only where nothing stands yet (not even
/// a link), so it never writes over another file or through a link; its time is set through the
/// descriptor. Every call returns 0 or the errno. The destructor closes an open file; it never
/// removes one.
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    /// EEXIST when something stands at the path.
    int Create(const std::string& path);
    /// Writes all the bytes (or fails).
    int Write(const void* data, size_t size);
    /// The last-write time, seconds since 1970-01-01 UTC; the access time is left.
    int SetLastWriteTime(int64_t seconds);
    int Close();

private:
    int fd_ = -1;
};

/// Adds the execute permission wherever the read permission is set; returns 0 or the errno.
int MakeExecutable(const std::string& path);

/// The bytes an unprivileged user may still write on the volume of the path (statvfs), in
/// `available`; returns 0 or the errno. A missing path is judged by its nearest existing parent.
/// `volume`, when given, receives the volume's device number (paths on one volume share it).
int FreeSpace(const std::string& path, uint64_t& available, uint64_t* volume = nullptr);

std::string CurrentDirectory();
int ChangeDirectory(const std::string& path);

}  // namespace veltrane::platform
