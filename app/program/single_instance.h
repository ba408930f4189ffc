#pragma once
// The single-instance guard: an exclusive lock on
// "CorvantaYVeltraneMutexForSingleInstancePC.lock" in the user's lock folder (the runtime folder,
// or the temporary folder below $VELTRANE_ROOT), held for the whole run and freed by the system on
// any exit, crashes included. One per user, as every installation here is.
// Main thread.

#include <memory>

#include "core/base/ystring.h"

namespace veltrane::inline app {

/// What a second instance is told while the first runs.
inline constexpr const char* kAnotherInstanceText = "Another instance of YVeltrane is already running!";

class SingleInstanceLock {
public:
    SingleInstanceLock();
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    /// Takes the lock without waiting. False when another process holds it, or when the lock
    /// file cannot be made or used (its folder is created first when missing); Refusal says why.
    bool Acquire();
    /// Why the last Acquire failed, as the user is told: "Another instance of YVeltrane is
    /// already running!" when another process holds the lock; otherwise the lock file's path
    /// and what is wrong with it (another user's file, a link, no regular file, the system's
    /// error). Empty after a successful Acquire.
    YString Refusal() const;
    /// Frees the lock; nothing when it is not held.
    void Release();
    bool Held() const;

    /// Where the lock file lies.
    static YString LockFilePath();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace veltrane::inline app
