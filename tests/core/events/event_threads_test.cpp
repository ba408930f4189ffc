/*
 * Runs the event classes from several threads with the global lock switched on. Workers post to a
 * queue that the main thread empties, one thread connects and removes a listener while another
 * raises the event, and events are deleted while their records are queued. The checks hold for
 * every interleaving: per-worker order, a call count for the permanent listener, and an upper
 * bound where timing decides.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "core/events/event.h"
#include "core/events/event_queue.h"
#include "core/base/lock.h"

using namespace veltrane;

namespace {

// The global lock is in force once the library has started; these tests run as after that.
class EventThreadsTest : public testing::Test {
protected:
    void SetUp() override { SetGlobalLockActive(true); }
    // The setting outlasts the fixture object, so it is switched off for tests that follow.
    void TearDown() override { SetGlobalLockActive(false); }
};

struct Collector : YEventReceiver {
    void OnEvent(YEventArgs24& args) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        received.push_back(args.value);
    }
    // Taken when the collector is constructed, so collectors must be made on the thread that runs
    // the queue. Handlers staying on that thread is also why received needs no lock.
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int64_t> received;
};

TEST_F(EventThreadsTest, WorkersPostAndTheMainThreadRunsTheQueue) {
    constexpr int kThreads = 4;
    constexpr int kPosts = 500;
    YEventQueue queue;
    YEvent24 events[kThreads];
    Collector collectors[kThreads];
    for (int t = 0; t < kThreads; ++t) events[t].Connect(&collectors[t], &Collector::OnEvent);

    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; a reference could give a
        // worker another worker's event.
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                YEventArgs24 args;
                args.value = i;
                EXPECT_TRUE(events[t].Post(&queue, args));
            }
            // Comes after the last post. The loop below reads finished before the queue count, so
            // once it sees 4, a count of 0 is final.
            finished.fetch_add(1);
        });
    }
    // The main thread plays the frame tick until every record has arrived.
    while (finished.load() < kThreads || queue.Count() > 0) {
        queue.ExecutePending();
        std::this_thread::yield();
    }
    for (std::thread& w : workers) w.join();
    queue.ExecutePending();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(collectors[t].received.size(), static_cast<std::size_t>(kPosts));
        for (int i = 0; i < kPosts; ++i) ASSERT_EQ(collectors[t].received[i], i);  // posting order
    }
}

struct Counter : YEventReceiver {
    void OnEvent(YEventArgs24&) { calls.fetch_add(1); }
    std::atomic<int> calls{0};
};

TEST_F(EventThreadsTest, ConnectingOnOneThreadWhileAnotherRaises) {
    YEvent24 event;
    Counter steady, flicker;
    // Connected before the other thread starts, so each raise has a listener and must return true.
    event.Connect(&steady, &Counter::OnEvent);
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        while (!stop.load()) {
            event.Connect(&flicker, &Counter::OnEvent);
            // The stop flag is tested only after this removal, so the thread cannot end with
            // flicker connected.
            event.RemoveListener(&flicker);
        }
    });
    constexpr int kRaises = 20000;
    for (int i = 0; i < kRaises; ++i) {
        YEventArgs24 args;
        EXPECT_TRUE(event.ExecuteImmediately(args));
    }
    stop.store(true);
    changer.join();
    EXPECT_EQ(steady.calls.load(), kRaises);  // the listener that stayed was never skipped
    EXPECT_EQ(flicker.ConnectionCount(), 0);
}

TEST_F(EventThreadsTest, EventDestroyedOnAnotherThreadWhileQueued) {
    YEventQueue queue;
    Counter counter;
    for (int round = 0; round < 200; ++round) {
        auto* event = new YEvent24;
        event->Connect(&counter, &Counter::OnEvent);
        YEventArgs24 args;
        event->Post(&queue, args);
        event->Post(&queue, args);
        // From here the event belongs to this thread; the main thread must not use the pointer
        // again.
        std::thread killer([event] { delete event; });
        queue.ExecutePending();
        killer.join();
        queue.ExecutePending();
        ASSERT_EQ(queue.Count(), 0);
    }
    // 200 rounds of two posts allow 400 calls at most. Deletion may drop records before they run,
    // so the exact number varies.
    EXPECT_LE(counter.calls.load(), 400);
}

}  // namespace
