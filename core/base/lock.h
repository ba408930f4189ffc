#pragma once
// Locks shared between threads: the lock interface and its two implementations, the scoped
// holder, the process-wide global lock, semaphores and the spin-wait back-off.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "core/base/inline_array.h"

namespace veltrane::inline core {

/// A lock taken and given back through the interface. Lock objects are members of their owners
/// and are never destroyed through this interface.
class YLock {
public:
    /// Takes the lock; true when it is held on return. A waiting call never fails.
    virtual bool Lock(bool wait, bool exclusive, bool keepSpinning) = 0;
    /// Gives back one level taken with the same exclusive value.
    virtual void Unlock(bool exclusive) = 0;

protected:
    ~YLock() = default;
};

/// Recursive mutual exclusion; exclusive and keepSpinning are ignored. Any thread.
class YCriticalSection final : public YLock {
public:
    bool Lock(bool wait, bool exclusive, bool keepSpinning) override;
    void Unlock(bool exclusive) override;
    bool Lock() { return Lock(true, true, false); }
    void Unlock() { Unlock(true); }

    /// Gives back every level the calling thread holds and returns how many that was (0 when
    /// it holds none): a loop that waits releases the lock this way and re-takes it with
    /// Reacquire(depth) when it is done waiting.
    int32_t ReleaseAll();
    /// Takes `depth` levels (waiting).
    void Reacquire(int32_t depth);
    /// Levels the calling thread holds.
    int32_t DepthOfThisThread() const;

private:
    std::recursive_mutex section_;
    std::atomic<std::thread::id> owner_{};
    int32_t depth_ = 0;  // written only by the owner while it holds the lock
};

/// Recursive reader/writer lock: a thread may take it shared and exclusive many times, the only
/// reader may upgrade, and waiting writers hold new readers back part of the time. Any thread.
class YRecursiveLock final : public YLock {
public:
    bool Lock(bool wait, bool exclusive, bool keepSpinning) override;
    void Unlock(bool exclusive) override;

    int32_t ExclusiveDepth() const { return exclusiveDepth_.load(); }
    int32_t WritersWaiting() const { return writersWaiting_.load(); }
    uint64_t Owner() const { return owner_.load(); }
    /// Number of shared levels the calling thread holds.
    int32_t SharedCountOfThisThread();

private:
    struct ReaderEntry {
        uint64_t threadId;
        int32_t count;
        int32_t reserved;
    };
    int32_t FindReader(uint64_t t) const;
    bool FreeForWriter(uint64_t t) const;
    void AddReader(uint64_t t);
    bool LockExclusive(bool wait, bool keepSpinning, uint64_t t);
    bool LockShared(bool wait, bool keepSpinning, uint64_t t);

    std::shared_mutex guard_;  // held for bookkeeping only, never while waiting
    YInlineArray<ReaderEntry, 32, 32> readers_;
    std::atomic<int32_t> exclusiveDepth_{0};
    std::atomic<int32_t> writersWaiting_{0};
    std::atomic<uint64_t> owner_{0};
};

/// Holds a lock for a scope. A null lock holds nothing. When the lock cannot be taken (only
/// possible with wait false) the constructor throws YException "Could not acquire lock." (code 0).
class ScopedLock {
public:
    ScopedLock(YLock* lock, bool wait = true, bool exclusive = true);
    ScopedLock(YLock& lock, bool wait = true, bool exclusive = true);
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    bool Holds() const { return lock_ != nullptr; }

private:
    YLock* lock_ = nullptr;
    bool mode_ = true;
};

/// The process-wide recursive lock that guards event bookkeeping. Entering and leaving it do
/// nothing unless it is active: the library start activates it as its last step and the
/// shutdown deactivates it as its first, so the flag changes only while one thread runs.
void EnterGlobalLock();
void LeaveGlobalLock();
bool GlobalLockActive();
void SetGlobalLockActive(bool active);
YCriticalSection& GlobalCriticalSection();

/// Holds the process-wide lock for a scope.
class GlobalLockScope {
public:
    GlobalLockScope() { EnterGlobalLock(); }
    ~GlobalLockScope() { LeaveGlobalLock(); }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
};

/// A counting semaphore with a maximum count. Any thread.
class YSemaphore {
public:
    explicit YSemaphore(int32_t initial = 0, int32_t maximum = 65535);
    virtual ~YSemaphore() = default;
    YSemaphore(const YSemaphore&) = delete;
    YSemaphore& operator=(const YSemaphore&) = delete;

    /// Blocks until signalled when wait is true; otherwise only takes an available signal.
    virtual bool Wait(bool wait);
    /// Adds one signal; a release beyond the maximum is dropped.
    virtual void Release();

protected:
    bool KernelWait(bool wait);
    void KernelRelease();

private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    int32_t available_;
    int32_t maximum_;
};

/// Semaphore that stays in user mode while signals are available or nobody waits.
class YCountingSemaphore final : public YSemaphore {
public:
    YCountingSemaphore() : YSemaphore(0, 65535) {}
    bool Wait(bool wait) override;
    void Release() override;
    /// Available signals; negative: minus the number of waiting threads.
    int32_t Count() const { return count_.load(); }

private:
    std::atomic<int32_t> count_{0};
};

/// Spins, then yields (or spins longer with keepSpinning), while *a equals *b. Returns the number
/// of polls made; callers re-test their condition and call again.
int32_t SpinWaitWhileEqual(const std::atomic<int32_t>* a, const std::atomic<int32_t>* b, bool keepSpinning);

}  // namespace veltrane::inline core
