/*
 * Sets threads against each other on the locks and semaphores to check exclusion, blocking and
 * wake-up. Atomic flags or the locks' own counters tell a test when another thread has reached the
 * wanted state, so the order of events does not hang on timing. The stress tests change plain
 * variables under a lock, where a gap in the exclusion would show as a wrong total. Each test
 * joins its threads before reading the final values.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/base/exception.h"
#include "core/base/lock.h"

using namespace veltrane;

namespace {

void WaitFor(const std::atomic<bool>& flag) {
    while (!flag.load()) std::this_thread::yield();
}

TEST(LockThreads, ScopedLockWithoutWaitThrowsWhileAnotherThreadHoldsTheSection) {
    YCriticalSection section;
    std::atomic<bool> held{false}, release{false}, entered{false};
    std::thread holder([&] {
        ScopedLock lock(section);
        // Set only once the lock is taken, so whoever sees the flag knows the section is occupied.
        held = true;
        WaitFor(release);
    });
    WaitFor(held);
    EXPECT_THROW(ScopedLock(section, false), YException);

    std::thread waiter([&] {
        ScopedLock lock(section, true);  // blocks until the holder leaves
        entered = true;
    });
    // The pause cannot make a working lock fail, because the holder stays inside until release is
    // set; it only gives a premature entry time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    release = true;
    holder.join();
    waiter.join();
    EXPECT_TRUE(entered.load());
}

TEST(LockThreads, CriticalSectionSerialisesWriters) {
    YCriticalSection section;
    // Deliberately not atomic: two overlapping increments could lose one, and the total would fall
    // short of 120000.
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                ScopedLock lock(section);
                ++counter;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 6 * 20000);
}

TEST(LockThreads, RecursiveLockKeepsWritersApartFromReadersAndEachOther) {
    YRecursiveLock lock;
    int64_t a = 0, b = 0;  // written together under the exclusive lock
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 3000; ++i) {
                ScopedLock w(lock, true, true);
                ScopedLock again(lock, true, true);  // recursive
                // Between these two steps a and b differ, so a reader let in at that moment would
                // count a torn state.
                ++a;
                ++b;
            }
        });
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 3000; ++i) {
                ScopedLock r(lock, true, false);
                // Must succeed even while a writer waits. That writer waits for the outer shared
                // entry to end, so blocking here would stop both for good.
                ScopedLock again(lock, true, false);
                if (a != b) ++torn;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(a, 9000);
    EXPECT_EQ(lock.Owner(), 0u);
    EXPECT_EQ(lock.WritersWaiting(), 0);
}

TEST(LockThreads, ReaderEntersAgainWhileAWriterWaits) {
    YRecursiveLock lock;
    ASSERT_TRUE(lock.Lock(true, false, false));
    std::atomic<bool> writerDone{false};
    std::thread writer([&] {
        lock.Lock(true, true, false);
        writerDone = true;
        lock.Unlock(true);
    });
    while (lock.WritersWaiting() == 0) std::this_thread::yield();
    // The try comes while the writer is counted as waiting, and it succeeds because this thread
    // already holds a shared entry.
    EXPECT_TRUE(lock.Lock(false, false, false));  // already a reader: may enter again
    EXPECT_FALSE(writerDone.load());
    lock.Unlock(false);
    // The writer can enter only after this second unlock, since both shared entries stand in its
    // way.
    lock.Unlock(false);
    writer.join();
    EXPECT_TRUE(writerDone.load());
}

TEST(LockThreads, NewReaderWithoutWaitIsKeptOutWhileAWriterWaits) {
    YRecursiveLock lock;
    ASSERT_TRUE(lock.Lock(true, false, false));
    std::thread writer([&] {
        lock.Lock(true, true, false);
        lock.Unlock(true);
    });
    while (lock.WritersWaiting() == 0) std::this_thread::yield();
    // Starts as true so that the expected false can come only from the refused try.
    bool newReader = true;
    // A fresh thread holds no entry yet, so it has to stand behind the waiting writer; otherwise a
    // stream of readers could hold the writer off.
    std::thread([&] { newReader = lock.Lock(false, false, false); }).join();
    EXPECT_FALSE(newReader);
    lock.Unlock(false);
    writer.join();
}

TEST(LockThreads, CountingSemaphoreWaitBlocksUntilRelease) {
    YCountingSemaphore s;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        s.Wait(true);
        woke = true;
    });
    while (s.Count() >= 0) std::this_thread::yield();  // the waiter is counted
    // A negative count stands for a waiting thread, and without a signal it cannot have gone on.
    EXPECT_FALSE(woke.load());
    s.Release();
    waiter.join();
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(s.Count(), 0);
}

TEST(LockThreads, CountingSemaphoreDeliversEverySignalOnce) {
    YCountingSemaphore s;
    std::atomic<int> taken{0};
    std::vector<std::thread> consumers;
    for (int t = 0; t < 4; ++t)
        consumers.emplace_back([&] {
            // Four consumers take 2000 signals each, exactly the 8000 released. A lost signal
            // would leave a consumer blocked in join, and a surplus one would leave the count
            // above 0.
            for (int i = 0; i < 2000; ++i) {
                s.Wait(true);
                ++taken;
            }
        });
    std::thread producer([&] {
        for (int i = 0; i < 8000; ++i) s.Release();
    });
    producer.join();
    for (auto& t : consumers) t.join();
    EXPECT_EQ(taken.load(), 8000);
    EXPECT_EQ(s.Count(), 0);
}

TEST(LockThreads, GlobalLockGuardsSharedStateWhenActive) {
    // Activated before the threads start and switched off after they are joined, so no Enter and
    // Leave pair sees the state change halfway.
    SetGlobalLockActive(true);
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                EnterGlobalLock();
                EnterGlobalLock();
                ++counter;
                LeaveGlobalLock();
                LeaveGlobalLock();
            }
        });
    for (auto& t : threads) t.join();
    SetGlobalLockActive(false);
    EXPECT_EQ(counter, 40000);
}

}  // namespace
