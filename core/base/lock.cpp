#include "core/base/lock.h"

#include "core/base/exception.h"
#include "platform/spin_wait.h"

namespace veltrane::inline core {

namespace {

// The back-off schedule: polls straight away, then with growing pauses between them, then a
// yield (or a last slow spin). Ends early when a poll succeeds; returns the polls made.
template <class Poll>
int32_t BackOff(bool keepSpinning, Poll&& poll) {
    int32_t n = 0;
    for (int i = 0; i < 64; ++i, ++n)
        if (poll(n)) return n + 1;
    for (int i = 0; i < 256; ++i, ++n) {
        veltrane::platform::CpuPause();
        if (poll(n)) return n + 1;
    }
    for (int i = 0; i < 256; ++i, ++n) {
        for (int k = 0; k < 4; ++k) veltrane::platform::CpuPause();
        if (poll(n)) return n + 1;
    }
    if (!keepSpinning) {
        veltrane::platform::YieldThread();
        return n;
    }
    for (int i = 0; i < 256; ++i, ++n) {
        for (int k = 0; k < 16; ++k) veltrane::platform::CpuPause();
        if (poll(n)) return n + 1;
    }
    return n;
}

std::atomic<uint8_t> g_globalLockActive{0};

}  // namespace

// ---- YCriticalSection

bool YCriticalSection::Lock(bool wait, bool, bool) {
    if (wait) {
        section_.lock();
    } else if (!section_.try_lock()) {
        return false;
    }
    if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return true;
}

void YCriticalSection::Unlock(bool) {
    if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
    section_.unlock();
}

int32_t YCriticalSection::DepthOfThisThread() const {
    // Only the owner reads depth_ here; another thread sees a foreign or empty owner.
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id() ? depth_ : 0;
}

int32_t YCriticalSection::ReleaseAll() {
    int32_t depth = DepthOfThisThread();
    for (int32_t i = 0; i < depth; ++i) Unlock(true);
    return depth;
}

void YCriticalSection::Reacquire(int32_t depth) {
    for (int32_t i = 0; i < depth; ++i) Lock(true, true, false);
}

// ---- YRecursiveLock

int32_t YRecursiveLock::FindReader(uint64_t t) const {
    for (int32_t i = 0; i < readers_.Count(); ++i)
        if (readers_[i].threadId == t) return i;
    return -1;
}

bool YRecursiveLock::FreeForWriter(uint64_t t) const {
    if (owner_.load() != 0) return false;
    return readers_.Count() == 0 || (readers_.Count() == 1 && readers_[0].threadId == t);
}

void YRecursiveLock::AddReader(uint64_t t) {
    int32_t i = FindReader(t);
    if (i >= 0) ++readers_[i].count;
    else readers_.Append(ReaderEntry{t, 1, 0});
}

int32_t YRecursiveLock::SharedCountOfThisThread() {
    std::shared_lock lock(guard_);
    int32_t i = FindReader(veltrane::platform::CurrentThreadId());
    return i < 0 ? 0 : readers_[i].count;
}

bool YRecursiveLock::Lock(bool wait, bool exclusive, bool keepSpinning) {
    uint64_t t = veltrane::platform::CurrentThreadId();
    return exclusive ? LockExclusive(wait, keepSpinning, t) : LockShared(wait, keepSpinning, t);
}

bool YRecursiveLock::LockExclusive(bool wait, bool keepSpinning, uint64_t t) {
    if (owner_.load() == t) {
        exclusiveDepth_.fetch_add(1);
        return true;
    }
    writersWaiting_.fetch_add(1);
    for (;;) {
        {
            std::unique_lock lock(guard_);
            if (FreeForWriter(t)) {
                writersWaiting_.fetch_sub(1);
                exclusiveDepth_.store(1);
                owner_.store(t);
                return true;
            }
            if (!wait) {
                writersWaiting_.fetch_sub(1);
                return false;
            }
        }
        BackOff(keepSpinning, [&](int32_t) {
            if (owner_.load() != 0) return false;
            std::shared_lock lock(guard_);
            return FreeForWriter(t);
        });
    }
}

bool YRecursiveLock::LockShared(bool wait, bool keepSpinning, uint64_t t) {
    if (owner_.load() == t) {
        std::unique_lock lock(guard_);
        AddReader(t);
        return true;
    }
    auto holdsShared = [&] {
        int32_t i = FindReader(t);
        return i >= 0 && readers_[i].count > 0;
    };
    if (!wait) {
        std::unique_lock lock(guard_);
        if (owner_.load() != 0) return false;
        if (writersWaiting_.load() <= 0 || holdsShared()) {
            AddReader(t);
            return true;
        }
        return false;
    }
    int32_t polls = 0;
    // Waiting writers keep new readers out for polls 0..7 of every 16 and let them in for 8..15.
    auto mayEnter = [&](int32_t n) {
        return owner_.load() == 0 && (n % 16 >= 8 || writersWaiting_.load() <= 0 || holdsShared());
    };
    for (;;) {
        {
            std::unique_lock lock(guard_);
            if (mayEnter(polls)) {
                AddReader(t);
                return true;
            }
        }
        polls += BackOff(keepSpinning, [&](int32_t n) {
            std::shared_lock lock(guard_);
            return mayEnter(polls + n);
        });
    }
}

void YRecursiveLock::Unlock(bool exclusive) {
    std::unique_lock lock(guard_);
    if (exclusive) {
        if (exclusiveDepth_.fetch_sub(1) <= 1) owner_.store(0);
        return;
    }
    int32_t i = FindReader(veltrane::platform::CurrentThreadId());
    if (i < 0) return;
    if (readers_[i].count-- < 2) readers_.RemoveAt(i, true);
}

// ---- ScopedLock

ScopedLock::ScopedLock(YLock* lock, bool wait, bool exclusive) {
    if (!lock) return;
    if (!lock->Lock(wait, exclusive, false)) throw YException("Could not acquire lock.", YException::kGeneral);
    lock_ = lock;
    mode_ = exclusive;
}

ScopedLock::ScopedLock(YLock& lock, bool wait, bool exclusive) : ScopedLock(&lock, wait, exclusive) {}

ScopedLock::~ScopedLock() {
    if (lock_) lock_->Unlock(mode_);
}

// ---- the global lock

YCriticalSection& GlobalCriticalSection() {
    static YCriticalSection section;
    return section;
}

void EnterGlobalLock() {
    if (g_globalLockActive.load() == 1) GlobalCriticalSection().Lock();
}

void LeaveGlobalLock() {
    if (g_globalLockActive.load() == 1) GlobalCriticalSection().Unlock();
}

bool GlobalLockActive() { return g_globalLockActive.load() == 1; }

void SetGlobalLockActive(bool active) { g_globalLockActive.store(active ? 1 : 0); }

// ---- semaphores

YSemaphore::YSemaphore(int32_t initial, int32_t maximum) : available_(initial), maximum_(maximum) {}

bool YSemaphore::KernelWait(bool wait) {
    std::unique_lock lock(mutex_);
    if (wait) signalled_.wait(lock, [&] { return available_ > 0; });
    if (available_ <= 0) return false;
    --available_;
    return true;
}

void YSemaphore::KernelRelease() {
    {
        std::lock_guard lock(mutex_);
        if (available_ >= maximum_) return;
        ++available_;
    }
    signalled_.notify_one();
}

bool YSemaphore::Wait(bool wait) { return KernelWait(wait); }

void YSemaphore::Release() { KernelRelease(); }

bool YCountingSemaphore::Wait(bool wait) {
    if (!wait) {
        // Take a signal only when one is there, so a failed try leaves the count as it was.
        int32_t c = count_.load();
        while (c > 0)
            if (count_.compare_exchange_weak(c, c - 1)) return true;
        return false;
    }
    if (count_.fetch_sub(1) - 1 >= 0) return true;
    return KernelWait(true);
}

void YCountingSemaphore::Release() {
    if (count_.fetch_add(1) < 0) KernelRelease();
}

int32_t SpinWaitWhileEqual(const std::atomic<int32_t>* a, const std::atomic<int32_t>* b, bool keepSpinning) {
    return BackOff(keepSpinning, [&](int32_t) { return a->load() != b->load(); });
}

}  // namespace veltrane::inline core
