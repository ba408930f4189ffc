#include "platform/file_lock.h"

#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders.h"

namespace veltrane::platform {

namespace {

// The descriptors of the locks this process holds. A flock belongs to the open file, which a
// child made by fork() alone shares (a library's helper process, such as the one a message box
// is drawn in): such a child would keep every lock after this process ended. The child's copies
// are closed as it starts; the parent's locks stay, since its own descriptors stay open.
// Guarded by g_heldGuard, which a fork holds from before the copy until both sides resume, so no
// fork sees a descriptor opened but not yet listed.
constexpr int kMostHeldLocks = 8;
int g_heldDescriptors[kMostHeldLocks] = {-1, -1, -1, -1, -1, -1, -1, -1};
pthread_mutex_t g_heldGuard = PTHREAD_MUTEX_INITIALIZER;

void LockHeld() { pthread_mutex_lock(&g_heldGuard); }
void UnlockHeld() { pthread_mutex_unlock(&g_heldGuard); }
// In the child: only close (async-signal-safe) and the guard the forking thread took.
void CloseHeldInChild() {
    for (int& fd : g_heldDescriptors) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    UnlockHeld();
}

void WatchForks() {
    static const bool installed = [] { return pthread_atfork(&LockHeld, &UnlockHeld, &CloseHeldInChild) == 0; }();
    (void)installed;
}

}  // namespace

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
    WatchForks();
    LockHeld();
    int* slot = nullptr;
    for (int& fd : g_heldDescriptors) {
        if (fd < 0) {
            slot = &fd;
            break;
        }
    }
    if (slot == nullptr) {
        UnlockHeld();
        return ENOLCK;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        int error = errno;
        // Another user's file of mode 0600 (the mode lock files are made with) cannot even be
        // opened: it is named as theirs, as one that opens is.
        struct stat info {};
        if (error == EACCES && ::lstat(path.c_str(), &info) == 0 && info.st_uid != ::geteuid()) error = EPERM;
        UnlockHeld();
        return error;
    }
    // A lock file someone else owns is not ours to trust: it is refused, never used.
    struct stat info {};
    int refused = 0;
    if (::fstat(fd, &info) != 0) refused = errno;
    else if (info.st_uid != ::geteuid()) refused = EPERM;
    else if (!S_ISREG(info.st_mode)) refused = EINVAL;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) refused = errno;
    if (refused != 0) {
        ::close(fd);
        UnlockHeld();
        return refused;
    }
    *slot = fd;
    fd_ = fd;
    UnlockHeld();
    return 0;
}

void FileLock::Release() {
    if (fd_ < 0) return;
    LockHeld();
    // Closing the last descriptor of the open file frees the lock. In a forked child the copy was
    // closed as the child started (the slot is empty): the number may name another file by now.
    for (int& fd : g_heldDescriptors) {
        if (fd == fd_) {
            ::close(fd_);
            fd = -1;
            break;
        }
    }
    fd_ = -1;
    UnlockHeld();
}

}  // namespace veltrane::platform
