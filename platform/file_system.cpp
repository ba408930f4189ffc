/*
 * Wraps Linux file-system calls so that failures come back as values instead of through errno:
 * queries on paths, directory listings, new files, renames, times and free space. The path
 * functions mostly stand alone and keep no state; DirectoryReader and NewFile each own one open
 * handle, which opening again or destruction closes. Renaming has the longest path: it tries an
 * exclusive rename, then a hard link or a checked rename where the file system lacks that, and a
 * copy followed by a delete across file systems.
 */
#include "platform/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace veltrane::platform {
namespace {

// Callers pass errno as an argument, so it is read before close can overwrite it.
int CloseKeepingError(int fd, int error) {
    ::close(fd);
    return error;
}

// Copies a regular file to a target that must not exist yet; the target is removed again when
// anything fails, so a failed copy leaves nothing behind.
int CopyNewFile(const std::string& from, const std::string& to) {
    // Without blocking, and regular files only: the path may have changed since it was looked at.
    int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat info {};
    if (::fstat(in, &info) != 0) return CloseKeepingError(in, errno);
    if (!S_ISREG(info.st_mode)) return CloseKeepingError(in, EINVAL);
    // O_EXCL makes an existing target fail with EEXIST before anything is written, so the unlink
    // at the end can only concern a file made here. The source's mode is still narrowed by the
    // umask.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (out < 0) return CloseKeepingError(in, errno);
    std::vector<char> buffer(65536);
    int error = 0;
    for (;;) {
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (got == 0) break;
        // write may take fewer bytes than offered: of 65536, a result of 40000 leaves 25536 to be
        // written from offset 40000.
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            done += put;
        }
        if (error) break;
    }
    ::close(in);
    // Some file systems report a failed write only at close, so its result decides whether the
    // copy is kept. An earlier error takes precedence.
    if (::close(out) != 0 && !error) error = errno;
    if (!error) {
        // Stamped after the last write, which would move the time again. The values were taken
        // before reading, so the copy gets the access time from before it was made. A failure here
        // does not fail the copy.
        timespec times[2] = {info.st_atim, info.st_mtim};
        ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    }
    if (error) ::unlink(to.c_str());
    return error;
}

int CopyLink(const std::string& from, const std::string& to) {
    std::vector<char> target(4096);
    ssize_t length = ::readlink(from.c_str(), target.data(), target.size() - 1);
    if (length < 0) return errno;
    // readlink does not terminate the text; the buffer keeps one byte free for this.
    target[static_cast<size_t>(length)] = '\0';
    return ::symlink(target.data(), to.c_str()) == 0 ? 0 : errno;
}

// The source is deleted only once the target is complete, so a failure on the way leaves the
// source in place. lstat looks at a link itself, so a link is recreated with the same text and
// what it points to is not copied.
int MoveAcrossFileSystems(const std::string& from, const std::string& to) {
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) return errno;
    int error;
    if (S_ISREG(info.st_mode)) {
        error = CopyNewFile(from, to);
    } else if (S_ISLNK(info.st_mode)) {
        error = CopyLink(from, to);
    } else {
        return EXDEV;  // directories and special files do not change file system
    }
    if (error) return error;
    if (::unlink(from.c_str()) != 0) {
        error = errno;
        ::unlink(to.c_str());  // the source stays; do not leave it twice
        return error;
    }
    return 0;
}

int64_t SecondsOf(const struct statx_timestamp& stamp) { return stamp.tv_sec; }

}  // namespace

int ResolvePath(const std::string& path, std::string& resolved) {
    if (IsDrivePath(path)) return ENOENT;
    char* full = ::realpath(path.c_str(), nullptr);
    if (!full) return errno;
    // Assigned only on success, so a failed call leaves the caller's string as it was. realpath
    // allocates its result, which is freed below.
    resolved = full;
    std::free(full);
    return 0;
}

bool IsDrivePath(const std::string& path) {
    // A path shorter than two characters gives 0, which is no letter, so path[1] is not read for
    // it. "C:" and "c:x" match; "C" and "/C:" do not.
    const char c = path.size() >= 2 ? path[0] : 0;
    return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && path[1] == ':';
}

PathStatus QueryPath(const std::string& path) {
    PathStatus status;
    struct stat info {};
    // Every failure of lstat, such as a parent folder that may not be searched, gives the same
    // default status as a missing path.
    if (path.empty() || IsDrivePath(path) || ::lstat(path.c_str(), &info) != 0) return status;
    status.exists = true;
    status.directory = S_ISDIR(info.st_mode);
    status.link = S_ISLNK(info.st_mode);
    return status;
}

bool QueryFileIdentity(const std::string& path, FileIdentity& identity) {
    struct stat info {};
    // The checks come before the first assignment, so identity is unchanged when the result is
    // false.
    if (path.empty() || IsDrivePath(path) || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    identity.device = static_cast<uint64_t>(info.st_dev);
    identity.inode = static_cast<uint64_t>(info.st_ino);
    identity.size = static_cast<int64_t>(info.st_size);
    identity.changeSeconds = static_cast<int64_t>(info.st_ctim.tv_sec);
    identity.changeNanoseconds = static_cast<int64_t>(info.st_ctim.tv_nsec);
    return true;
}

bool IsDirectoryFollowingLinks(const std::string& path) {
    struct stat info {};
    return !path.empty() && !IsDrivePath(path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsAccessibleDirectory(const std::string& path) {
    struct statvfs volume {};
    return !path.empty() && ::statvfs(path.c_str(), &volume) == 0 && IsDirectoryFollowingLinks(path);
}

int MakeExecutable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno;
    const mode_t mode = info.st_mode & 07777;
    // Shifting the three read bits right by two puts them on the execute bits of the same class:
    // 0640 gives 0440, then 0110, and the mode becomes 0750.
    const mode_t execute = (mode & 0444) >> 2;
    return ::chmod(path.c_str(), mode | execute) == 0 ? 0 : errno;
}

NewFile::~NewFile() { Close(); }

int NewFile::Create(const std::string& path) {
    Close();
    if (IsDrivePath(path)) return ENOENT;
    // With O_EXCL the call fails on anything at the path, a dangling link included. The umask
    // narrows mode 0666.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd_ < 0 ? errno : 0;
}

// Continues after short writes and interruptions. After an error the bytes already written stay in
// the file; the caller decides whether to remove it.
int NewFile::Write(const void* data, size_t size) {
    if (fd_ < 0) return EBADF;
    const char* bytes = static_cast<const char*>(data);
    for (size_t done = 0; done < size;) {
        const ssize_t put = ::write(fd_, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(put);
    }
    return 0;
}

// Call it after the last Write, since writing moves the time again.
int NewFile::SetLastWriteTime(int64_t seconds) {
    if (fd_ < 0) return EBADF;
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    return ::futimens(fd_, times) == 0 ? 0 : errno;
}

int NewFile::Close() {
    if (fd_ < 0) return 0;
    const int fd = fd_;
    // Cleared before closing: Linux releases the descriptor even when close reports an error, and
    // a second close could hit another file that got the same number. A repeated Close returns 0.
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

// Climbs from the path to the first parent that exists: for a missing "/a/b/c" it asks "/a/b",
// then "/a", then "/". A relative path whose first part is missing has no slash left to cut at and
// ends with ENOENT.
int FreeSpace(const std::string& path, uint64_t& available, uint64_t* volumeId) {
    std::string current = path;
    for (;;) {
        struct statvfs volume {};
        if (::statvfs(current.c_str(), &volume) == 0) {
            // f_bavail counts blocks of f_frsize bytes without those reserved for root: 1000
            // blocks of 4096 give 4096000. The cast makes the product 64 bits wide.
            available = static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
            if (volumeId) {
                struct stat info {};
                if (::stat(current.c_str(), &info) != 0) return errno;
                *volumeId = static_cast<uint64_t>(info.st_dev);
            }
            return 0;
        }
        // Only a missing part, or a file where a folder should be, sends the search upwards; other
        // errors are returned.
        if (errno != ENOENT && errno != ENOTDIR) return errno;
        const size_t cut = current.find_last_of('/');
        if (cut == std::string::npos || current.size() <= 1) return ENOENT;
        current = cut == 0 ? std::string("/") : current.substr(0, cut);
    }
}

int64_t FileSize(const std::string& path) {
    if (IsDrivePath(path)) return -1;
    // Asked of the path, never opened: opening a FIFO would wait for a writer.
    struct stat info {};
    const bool readable = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
    return readable ? static_cast<int64_t>(info.st_size) : -1;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    // Inode numbers are unique only within one device, so both must match.
    return !IsDrivePath(a) && !IsDrivePath(b) && ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

struct DirectoryReader::Impl {
    DIR* dir = nullptr;
};

DirectoryReader::DirectoryReader() : impl_(std::make_unique<Impl>()) {}
DirectoryReader::~DirectoryReader() { Close(); }

int DirectoryReader::Open(const std::string& path) {
    Close();
    if (IsDrivePath(path)) return ENOENT;
    impl_->dir = ::opendir(path.c_str());
    return impl_->dir ? 0 : errno;
}

bool DirectoryReader::Next(Entry& entry) {
    if (!impl_->dir) return false;
    for (;;) {
        errno = 0;
        dirent* found = ::readdir(impl_->dir);
        if (!found) {
            // A finished listing closes itself, so later calls return false at the first test
            // until Open is called again.
            Close();
            return false;
        }
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) continue;
        entry.name = found->d_name;
        unsigned char type = found->d_type;
        // Some file systems leave the type unknown, so the entry itself is asked, relative to the
        // open directory and without following a link. If that fails, as for an entry just
        // deleted, the name is still reported with both flags false.
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(::dirfd(impl_->dir), found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
            }
        }
        entry.directory = type == DT_DIR;
        entry.link = type == DT_LNK;
        return true;
    }
}

void DirectoryReader::Close() {
    if (impl_ && impl_->dir) {
        ::closedir(impl_->dir);
        impl_->dir = nullptr;
    }
}

int MakeDirectory(const std::string& path) {
    if (IsDrivePath(path)) return ENOENT;
    // The umask narrows the mode. Parents are not created: a missing one gives ENOENT.
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int RemoveDirectory(const std::string& path) {
    if (IsDrivePath(path)) return ENOENT;
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
}

int RemoveFile(const std::string& path) {
    if (IsDrivePath(path)) return ENOENT;
    // Removes a link itself, not what it points to.
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (IsDrivePath(from) || IsDrivePath(to)) return ENOENT;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int error = errno;
    // EINVAL also comes back for moving a directory into itself; the plain rename below then fails
    // with it again.
    if (error == EINVAL) {
        // The file system cannot rename without replacing: a hard link is just as exclusive for
        // files; a directory is renamed when nothing stands at the target.
        struct stat info {};
        if (::lstat(from.c_str(), &info) != 0) return errno;
        if (!S_ISDIR(info.st_mode)) {
            // link fails with EEXIST when anything stands at the target, which gives the
            // exclusiveness the rename could not. Until the unlink below, the file has both names.
            if (::link(from.c_str(), to.c_str()) != 0) return errno;
            if (::unlink(from.c_str()) != 0) {
                error = errno;
                ::unlink(to.c_str());
                return error;
            }
            return 0;
        }
        // Needed because rename would replace an empty directory without an error. lstat also sees
        // a dangling link.
        if (::lstat(to.c_str(), &info) == 0) return EEXIST;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    if (error == EXDEV) return MoveAcrossFileSystems(from, to);
    return error;
}

int ReplaceFile(const std::string& from, const std::string& to) {
    if (IsDrivePath(from) || IsDrivePath(to)) return ENOENT;
    // Works within one file system only; across two it fails with EXDEV, and nothing is copied.
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int GetFileTimes(const std::string& path, int64_t* creation, int64_t* lastWrite, int64_t* lastAccess) {
    struct statx info {};
    if (IsDrivePath(path)) return ENOENT;
    unsigned mask = STATX_TYPE | STATX_ATIME | STATX_MTIME | STATX_CTIME | STATX_BTIME;
    if (::statx(AT_FDCWD, path.c_str(), 0, mask, &info) != 0) return errno;
    if (S_ISDIR(info.stx_mode)) return EISDIR;
    // Times are given only for a file the user can read, although statx itself does not need that
    // permission.
    if (::access(path.c_str(), R_OK) != 0) return errno;
    // stx_mask tells which fields the file system filled in; without the birth bit, stx_btime
    // holds no usable time.
    if (creation) *creation = SecondsOf((info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime);
    if (lastWrite) *lastWrite = SecondsOf(info.stx_mtime);
    if (lastAccess) *lastAccess = SecondsOf(info.stx_atime);
    return 0;
}

int SetFileTimes(const std::string& path, const int64_t* lastWrite, const int64_t* lastAccess) {
    if (IsDrivePath(path)) return ENOENT;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    timespec times[2];
    times[0].tv_sec = lastAccess ? static_cast<time_t>(*lastAccess) : 0;
    // UTIME_OMIT makes the system ignore the seconds beside it, so the 0 is never stored as a
    // time.
    times[0].tv_nsec = lastAccess ? 0 : UTIME_OMIT;
    times[1].tv_sec = lastWrite ? static_cast<time_t>(*lastWrite) : 0;
    times[1].tv_nsec = lastWrite ? 0 : UTIME_OMIT;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 0 : errno;
}

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
        if (errno != ERANGE) return std::string();
        // ERANGE means that the path did not fit: 4096 grows to 8192, and so on. Any other failure
        // gives an empty string.
        buffer.resize(buffer.size() * 2);
    }
}

int ChangeDirectory(const std::string& path) {
    if (IsDrivePath(path)) return ENOENT;
    // The current folder belongs to the whole process, so this changes how relative paths resolve
    // in every thread.
    return ::chdir(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace veltrane::platform
