#pragma once
// Exclusive advisory locks on lock files (flock), as a single-instance guard: the kernel frees a
// lock when its holder exits in any way, so a crashed run never leaves the next one locked out.
#include <string>

namespace veltrane::platform {

/// The folder for the user's lock files: below $VELTRANE_ROOT (its temporary folder) when that is
/// set, else $XDG_RUNTIME_DIR when it names an absolute folder, else "Corvanta" in the user's
/// state folder ($XDG_STATE_HOME, else ~/.local/state): never a folder other users can write to.
std::string LockFolder();

/// A held lock; the descriptor is closed on exec, so started programs do not inherit it, and in
/// every child made by fork() alone (a library's helper process), so no child keeps the lock after
/// this process ended. At most 8 locks are held at once in a process. Any thread.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /// Opens (creating, mode 0600) the file and takes its exclusive lock without waiting.
    /// Returns 0, EWOULDBLOCK when another open file holds the lock, EPERM for a file another
    /// user owns (whether or not this user may open it), ELOOP for a link at the path (never
    /// followed), EINVAL for anything else that is no regular file, ENOLCK when 8 locks are held
    /// already, or the errno of the failed open or lock. A lock already held by this object is released first.
    int TryLock(const std::string& path);
    /// Frees the lock (closing the file); nothing when none is held.
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace veltrane::platform
