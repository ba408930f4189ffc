#include "platform/file_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders.h"

namespace veltrane::platform {

std::string LockFolder() {
    const char* root = std::getenv("VELTRANE_ROOT");
    if (root != nullptr && *root != 0) return SystemFolder(kFolderTemp);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        std::string folder(runtime);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }
    // Without a runtime folder (ssh, cron, sudo) the lock stays in a folder of the user's own:
    // in the shared temporary folder another user's file could lock every run out.
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string folder = state != nullptr && state[0] == '/' ? std::string(state)
                                                             : SystemFolder(kFolderHome) + "/.local/state";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + "/Corvanta";
}

int FileLock::TryLock(const std::string& path) {
    Release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    // A lock file someone else owns is not ours to trust: it is refused, never used.
    struct stat info {};
    int refused = 0;
    if (::fstat(fd, &info) != 0) refused = errno;
    else if (info.st_uid != ::geteuid()) refused = EPERM;
    else if (!S_ISREG(info.st_mode)) refused = EINVAL;
    if (refused != 0) {
        ::close(fd);
        return refused;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    fd_ = fd;
    return 0;
}

void FileLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the last descriptor of the open file frees the lock
    fd_ = -1;
}

}  // namespace veltrane::platform
