/*
 * Checks the lock classes mostly from one thread, with short-lived helper threads where a second
 * owner is needed. RecordingLock shows what ScopedLock asks of a lock, while the other tests use
 * the real locks, semaphores and spin wait. Attempts that are expected to fail pass false for
 * waiting, so they return instead of blocking. Each helper is joined before its result is read,
 * which makes plain bool results enough.
 */
#include "core/base/lock.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/base/exception.h"

using namespace veltrane;

namespace {

// A lock that records what the holder does with it.
class RecordingLock final : public YLock {
public:
    // Grants or refuses by the grant flag and never blocks, so a test can choose the outcome.
    bool Lock(bool wait, bool exclusive, bool) override {
        lastWait = wait;
        lastExclusive = exclusive;
        ++locks;
        return grant;
    }
    void Unlock(bool exclusive) override {
        unlockedExclusive = exclusive;
        ++unlocks;
    }
    bool grant = true;
    bool lastWait = false, lastExclusive = false, unlockedExclusive = false;
    int locks = 0, unlocks = 0;
};

TEST(ScopedLock, NullLockHoldsNothing) {
    // The cast selects the pointer constructor, which accepts having no lock at all.
    ScopedLock holder(static_cast<YLock*>(nullptr), false);
    EXPECT_FALSE(holder.Holds());
}

TEST(ScopedLock, UnlocksWithTheModeItLockedWithAlsoWhenAnExceptionPasses) {
    RecordingLock lock;
    try {
        ScopedLock holder(lock, true, false);
        EXPECT_TRUE(lock.lastWait);
        EXPECT_FALSE(lock.lastExclusive);
        throw 1;
    } catch (int) {
    }
    // A count of 1 shows that Unlock was called, so the false checked next was passed in and is
    // not just the initial value.
    EXPECT_EQ(lock.unlocks, 1);
    EXPECT_FALSE(lock.unlockedExclusive);
}

TEST(ScopedLock, RefusedLockThrowsAndUnlocksNothing) {
    RecordingLock lock;
    lock.grant = false;
    try {
        // A constructor that throws leaves no object to destroy, so the destructor cannot unlock
        // what was never locked.
        ScopedLock holder(lock, false);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString("Could not acquire lock."));
        EXPECT_EQ(e.Code(), 0);
        EXPECT_TRUE(e.Context().IsEmpty());
    }
    EXPECT_EQ(lock.unlocks, 0);
}

TEST(CriticalSection, IsRecursiveAndRefusesOtherThreadsWithoutWait) {
    YCriticalSection section;
    ASSERT_TRUE(section.Lock(true, true, false));
    ASSERT_TRUE(section.Lock(false, true, false));  // the owner enters again
    bool otherGot = true;
    std::thread([&] { otherGot = section.Lock(false, true, false); }).join();
    EXPECT_FALSE(otherGot);
    section.Unlock();
    section.Unlock();
    std::thread([&] {
        otherGot = section.Lock(false, true, false);
        // The section belongs to a thread, so the helper must leave it before it ends.
        if (otherGot) section.Unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(CriticalSection, ReleaseAllGivesBackEveryLevelForAnotherThreadAndReacquireRestoresThem) {
    YCriticalSection section;
    EXPECT_EQ(section.ReleaseAll(), 0);  // holding none
    section.Lock();
    section.Lock();
    section.Lock();
    EXPECT_EQ(section.DepthOfThisThread(), 3);
    // Gives up all three levels at once. The returned depth must be kept, because Reacquire needs
    // it to restore them.
    const int32_t depth = section.ReleaseAll();
    EXPECT_EQ(depth, 3);
    bool otherGot = false;
    std::thread([&] {
        EXPECT_EQ(section.DepthOfThisThread(), 0);
        otherGot = section.Lock(false, true, false);
        if (otherGot) section.Unlock();
    }).join();
    EXPECT_TRUE(otherGot);
    section.Reacquire(depth);
    EXPECT_EQ(section.DepthOfThisThread(), 3);
    for (int i = 0; i < 3; ++i) section.Unlock();
    EXPECT_EQ(section.DepthOfThisThread(), 0);
}

TEST(RecursiveLock, OwnerLocksAgainExclusiveAndShared) {
    YRecursiveLock lock;
    ASSERT_TRUE(lock.Lock(true, true, false));
    ASSERT_TRUE(lock.Lock(false, true, false));
    EXPECT_EQ(lock.ExclusiveDepth(), 2);
    // The owner may also take a shared entry, which is counted apart from the exclusive depth and
    // given back with Unlock(false).
    ASSERT_TRUE(lock.Lock(false, false, false));
    EXPECT_EQ(lock.SharedCountOfThisThread(), 1);
    lock.Unlock(false);
    lock.Unlock(true);
    // One of the two exclusive entries is still open here; Owner becomes 0 only after the last.
    EXPECT_NE(lock.Owner(), 0u);
    lock.Unlock(true);
    EXPECT_EQ(lock.Owner(), 0u);
    EXPECT_EQ(lock.SharedCountOfThisThread(), 0);
}

TEST(RecursiveLock, OnlyReaderUpgradesButNotBesideAnotherReader) {
    YRecursiveLock lock;
    ASSERT_TRUE(lock.Lock(true, false, false));
    ASSERT_TRUE(lock.Lock(false, true, false));  // the only reader upgrades
    // Ends only the exclusive entry; the shared one from the start of the test is still held.
    lock.Unlock(true);

    bool otherRead = false;
    std::thread([&] { otherRead = lock.Lock(false, false, false); }).join();  // stays a reader
    ASSERT_TRUE(otherRead);
    EXPECT_FALSE(lock.Lock(false, true, false));
    // A refused upgrade must not stay counted as a waiting writer, since that would keep new
    // readers out.
    EXPECT_EQ(lock.WritersWaiting(), 0);
    lock.Unlock(false);
}

TEST(RecursiveLock, UnlockWithoutAnEntryChangesNothing) {
    YRecursiveLock lock;
    lock.Unlock(false);
    // The surplus unlock leaves the count at 0 and not below it, and the lock can still be taken.
    EXPECT_EQ(lock.SharedCountOfThisThread(), 0);
    EXPECT_TRUE(lock.Lock(false, true, false));
    lock.Unlock(true);
}

TEST(GlobalLock, DoesNothingUntilActivated) {
    ASSERT_FALSE(GlobalLockActive());
    EnterGlobalLock();  // not entered: another thread can take the section
    bool otherGot = false;
    std::thread([&] {
        otherGot = GlobalCriticalSection().Lock(false, true, false);
        if (otherGot) GlobalCriticalSection().Unlock();
    }).join();
    EXPECT_TRUE(otherGot);
    LeaveGlobalLock();

    // Switched only between complete Enter and Leave pairs: an Enter that did nothing must not
    // meet a Leave that acts.
    SetGlobalLockActive(true);
    EnterGlobalLock();
    EnterGlobalLock();  // recursive
    std::thread([&] { otherGot = GlobalCriticalSection().Lock(false, true, false); }).join();
    EXPECT_FALSE(otherGot);
    LeaveGlobalLock();
    LeaveGlobalLock();
    // The switch is process-wide, so it is turned off again for later tests.
    SetGlobalLockActive(false);
}

TEST(CountingSemaphore, SignalsGivenBeforehandNeedNoWait) {
    YCountingSemaphore s;
    s.Release();
    s.Release();
    EXPECT_EQ(s.Count(), 2);
    EXPECT_TRUE(s.Wait(true));
    EXPECT_TRUE(s.Wait(true));
    EXPECT_EQ(s.Count(), 0);
    // A try without a signal fails and leaves the count alone, so the next signal is not lost.
    EXPECT_FALSE(s.Wait(false));
    EXPECT_EQ(s.Count(), 0);
    s.Release();
    EXPECT_TRUE(s.Wait(false));
}

TEST(Semaphore, KeepsToItsMaximum) {
    YSemaphore s(0, 2);
    EXPECT_FALSE(s.Wait(false));
    // Five releases store only two signals because of the maximum, so the third try below fails.
    for (int i = 0; i < 5; ++i) s.Release();
    EXPECT_TRUE(s.Wait(false));
    EXPECT_TRUE(s.Wait(false));
    EXPECT_FALSE(s.Wait(false));
}

// The result counts the rounds: 1 if the values differ at the first look, otherwise the full
// schedule of 576, or 832 with the last argument true.
TEST(SpinWait, ReturnsAtOnceWhenValuesDifferAndAfterTheScheduleWhenEqual) {
    std::atomic<int32_t> a{1}, b{2};
    EXPECT_EQ(SpinWaitWhileEqual(&a, &b, false), 1);
    b = 1;
    EXPECT_EQ(SpinWaitWhileEqual(&a, &b, false), 64 + 256 + 256);
    EXPECT_EQ(SpinWaitWhileEqual(&a, &b, true), 64 + 256 + 256 + 256);
}

}  // namespace
