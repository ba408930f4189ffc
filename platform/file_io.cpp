/*
 * Opens files by path as C streams or as a read-only mapping, and copies file data between
 * descriptors inside the kernel. Paths with a drive letter are turned away before the system sees
 * them. A mapping is built in order: OpenFile gets the descriptor, QuerySize checks that it is a
 * regular file, Map makes the view, and Close undoes whatever was reached.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"

namespace veltrane::platform {

std::FILE* OpenFile(const std::string& path, const char* mode) {
    if (IsDrivePath(path)) {
        errno = ENOENT;
        return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}

int CopyFileData(const std::string& source, const std::string& target, bool& copied) {
    copied = false;
    if (IsDrivePath(source) || IsDrivePath(target)) return 0;
    // Without blocking: a FIFO's open would wait for a writer; only regular files are copied.
    const int in = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) return 0;
    struct stat status {};
    if (fstat(in, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
        close(in);
        return 0;
    }
    // The target is neither created nor truncated: a missing target or a link ends here with
    // copied false, and a longer target keeps its bytes beyond the source's length.
    const int out = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (out < 0) {
        close(in);
        return 0;
    }
    int error = 0;
    off_t left = status.st_size;
    while (left > 0) {
        // The null offsets let both descriptors advance by themselves. A call may copy less than
        // asked: with 10 bytes left, a result of 6 leaves 4 for the next round.
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
        if (n > 0) {
            left -= n;
            copied = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Nothing written yet: another way must copy (other file systems, special files).
        if (!copied) break;
        // A source that shrank while it was copied ends where it ends.
        if (n < 0) error = errno;
        break;
    }
    close(in);
    // A failed close counts only after bytes were written; otherwise the result stays 0 so that
    // the caller can copy another way.
    if (close(out) != 0 && error == 0 && copied) error = errno;
    return error;
}

std::FILE* OpenRegularFileForReading(const std::string& path) {
    if (IsDrivePath(path)) {
        errno = ENOENT;
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0) error = errno;
    else if (!S_ISREG(info.st_mode)) error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    // Regular files ignore the flag; it is dropped so that reads behave as usual.
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
    // On success the stream owns the descriptor and fclose closes it; on failure it must be closed
    // here.
    std::FILE* file = error == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        if (error == 0) error = errno;
        ::close(fd);
        // Set last, since close may change errno.
        errno = error;
    }
    return file;
}

int SeekFile(std::FILE* file, int64_t offset, int origin) {
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0) {
        errno = EINVAL;
        return -1;
    }
    return fseeko(file, static_cast<off_t>(offset), whence);
}

int64_t TellFile(std::FILE* file) { return static_cast<int64_t>(ftello(file)); }

int TruncateFile(std::FILE* file, int64_t size) {
    // Bytes still buffered would otherwise be written after the cut and could lengthen the file
    // again.
    if (std::fflush(file) != 0) return -1;
    return ftruncate(fileno(file), static_cast<off_t>(size));
}

bool ReadOnlyMapping::OpenFile(const std::string& path) {
    Close();
    if (IsDrivePath(path)) {
        errno = ENOENT;
        return false;
    }
    // Without blocking, as a FIFO's open would wait for a writer; QuerySize refuses it.
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return fd_ >= 0;
}

bool ReadOnlyMapping::QuerySize(int64_t& size) {
    struct stat info;
    if (fstat(fd_, &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    size = static_cast<int64_t>(info.st_size);
    return true;
}

// Needs an open descriptor and the size from QuerySize: touching pages wholly past the end of the
// file raises SIGBUS. The members change only on success, so Close never unmaps a failed view.
bool ReadOnlyMapping::Map(int64_t size) {
    void* view = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd_, 0);
    if (view == MAP_FAILED) return false;
    view_ = static_cast<uint8_t*>(view);
    mappedSize_ = size;
    return true;
}

// Resetting each member makes a second call harmless, which OpenFile and the destructor rely on.
void ReadOnlyMapping::Close() {
    if (view_) munmap(view_, static_cast<size_t>(mappedSize_));
    view_ = nullptr;
    mappedSize_ = 0;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace veltrane::platform
