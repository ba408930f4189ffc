#include "core/events/event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"

using namespace veltrane;

namespace {

using Log = std::vector<std::string>;

// A receiver that logs its name and the record's value, then runs an optional action.
struct Listener : YEventReceiver {
    Listener(Log& log, std::string name) : log(log), name(std::move(name)) {}
    void OnEvent(YEventArgs24& args) {
        log.push_back(name + ":" + std::to_string(args.value));
        if (action) action(args);
    }
    Log& log;
    std::string name;
    std::function<void(YEventArgs24&)> action;
};

YEventArgs24 Args(int64_t value) {
    YEventArgs24 args;
    args.value = value;
    return args;
}

TEST(EventTest, CallsListenersInConnectionOrder) {
    Log log;
    YEvent24 event;
    Listener a(log, "a"), b(log, "b");
    YEventArgs24 args = Args(1);
    EXPECT_FALSE(event.ExecuteImmediately(args));  // no listeners: nothing called
    EXPECT_TRUE(log.empty());

    event.Connect(&a, &Listener::OnEvent);
    event.Connect(&b, &Listener::OnEvent);
    event.Connect(&a, &Listener::OnEvent);      // a duplicate is called again
    event.ConnectOnce(&b, &Listener::OnEvent);  // not added: b is connected with this member
    EXPECT_EQ(event.ListenerCount(), 3);
    event.ConnectRecord(YEvent::MakeListener(&b, &Listener::OnEvent));  // prepared: no test
    EXPECT_EQ(event.ListenerCount(), 4);
    EXPECT_EQ(a.ConnectionCount(), 1);

    args = Args(7);
    EXPECT_TRUE(event.ExecuteImmediately(args));
    EXPECT_EQ(log, (Log{"a:7", "b:7", "a:7", "b:7"}));
}

TEST(EventTest, RemovalDuringDispatchNeitherSkipsNorCallsRemovedListeners) {
    Log log;
    YEvent24 event;
    Listener first(log, "1"), second(log, "2"), third(log, "3"), fourth(log, "4");
    first.action = [&](YEventArgs24&) { event.RemoveListener(&first); };
    second.action = [&](YEventArgs24&) { event.RemoveListener(&third); };
    for (Listener* l : {&first, &second, &third, &fourth}) event.Connect(l, &Listener::OnEvent);

    YEventArgs24 args = Args(1);
    EXPECT_TRUE(event.ExecuteImmediately(args));
    EXPECT_EQ(log, (Log{"1:1", "2:1", "4:1"}));
    EXPECT_EQ(first.ConnectionCount(), 0);
    EXPECT_EQ(third.ConnectionCount(), 0);

    log.clear();
    args = Args(2);
    event.ExecuteImmediately(args);
    EXPECT_EQ(log, (Log{"2:2", "4:2"}));
}

TEST(EventTest, ListenersAddedDuringDispatchWaitForTheNextRaise) {
    Log log;
    YEvent24 event;
    Listener adder(log, "adder"), late(log, "late");
    adder.action = [&](YEventArgs24&) { event.Connect(&late, &Listener::OnEvent); };
    event.Connect(&adder, &Listener::OnEvent);
    YEventArgs24 args = Args(1);
    event.ExecuteImmediately(args);
    EXPECT_EQ(log, (Log{"adder:1"}));
    event.RemoveListener(&adder);
    args = Args(2);
    event.ExecuteImmediately(args);
    EXPECT_EQ(log, (Log{"adder:1", "late:2"}));
}

TEST(EventTest, ReceiverOrEventDestroyedDuringDispatch) {
    Log log;
    {
        // A listener destroys a later receiver: it is not called.
        YEvent24 event;
        Listener killer(log, "killer");
        auto victim = std::make_unique<Listener>(log, "victim");
        Listener after(log, "after");
        killer.action = [&](YEventArgs24&) { victim.reset(); };
        event.Connect(&killer, &Listener::OnEvent);
        event.Connect(victim.get(), &Listener::OnEvent);
        event.Connect(&after, &Listener::OnEvent);
        YEventArgs24 args = Args(1);
        event.ExecuteImmediately(args);
        EXPECT_EQ(log, (Log{"killer:1", "after:1"}));
        EXPECT_EQ(event.ListenerCount(), 2);
    }
    log.clear();
    {
        // A listener destroys the event that calls it: the dispatch ends without touching it.
        auto event = std::make_unique<YEvent24>();
        Listener killer(log, "killer"), after(log, "after");
        killer.action = [&](YEventArgs24&) { event.reset(); };
        event->Connect(&killer, &Listener::OnEvent);
        event->Connect(&after, &Listener::OnEvent);
        YEventArgs24 args = Args(2);
        EXPECT_TRUE(event->ExecuteImmediately(args));
        EXPECT_EQ(log, (Log{"killer:2"}));
        EXPECT_EQ(killer.ConnectionCount(), 0);
        EXPECT_EQ(after.ConnectionCount(), 0);
    }
}

YString g_lastReport;
void KeepReport(const YString& text) { g_lastReport = text; }

TEST(EventTest, FaultsInListenersDoNotStopTheDispatch) {
    SetErrorReportHook(&KeepReport);
    g_lastReport = YString();
    Log log;
    YEvent24 event;
    Listener thrower(log, "thrower"), other(log, "other");
    thrower.action = [](YEventArgs24& args) {
        if (args.value == 1) throw YException(YString(), YString("listener failed"), 0);
        throw std::runtime_error("not a framework fault");
    };
    event.Connect(&thrower, &Listener::OnEvent);
    YEventArgs24 args = Args(1);
    EXPECT_FALSE(event.ExecuteImmediately(args));  // the only listener failed
    // A YException is swallowed and reported with its message and the guard's place.
    const std::string swallowed = ToNative(g_lastReport);
    // The place is the source path the compiler was given (relative or absolute, by build folder).
    EXPECT_EQ(swallowed.rfind("YEvent::ExecuteImmediately: listener failed (", 0), 0u) << swallowed;
    EXPECT_NE(swallowed.find("core/events/event.cpp:"), std::string::npos) << swallowed;

    event.Connect(&other, &Listener::OnEvent);
    for (int64_t value : {1, 2}) {
        log.clear();
        args = Args(value);
        EXPECT_TRUE(event.ExecuteImmediately(args)) << value;
        EXPECT_EQ(log, (Log{"thrower:" + std::to_string(value), "other:" + std::to_string(value)}));
    }
    // The last report is the one of the fault that is not a YException.
    EXPECT_TRUE(g_lastReport == YString("SYSTEM EXCEPTION! YEvent::ExecuteImmediately"));
    SetErrorReportHook(nullptr);
}

TEST(EventTest, DestroyingEitherSideDisconnectsBoth) {
    Log log;
    {
        // Receiver first: both of its records and its single connection go.
        YEvent24 event;
        auto receiver = std::make_unique<Listener>(log, "r");
        Listener stays(log, "stays");
        event.Connect(receiver.get(), &Listener::OnEvent);
        event.Connect(&stays, &Listener::OnEvent);
        event.Connect(receiver.get(), &Listener::OnEvent);
        EXPECT_EQ(receiver->ConnectionCount(), 1);
        receiver.reset();
        EXPECT_EQ(event.ListenerCount(), 1);
        YEventArgs24 args = Args(1);
        event.ExecuteImmediately(args);
        EXPECT_EQ(log, (Log{"stays:1"}));
    }
    {
        // Event first: the receivers forget it and outlive it safely.
        Listener receiver(log, "r");
        YEvent24 other;
        other.Connect(&receiver, &Listener::OnEvent);
        {
            YEvent24 event;
            event.Connect(&receiver, &Listener::OnEvent);
            EXPECT_EQ(receiver.ConnectionCount(), 2);
        }
        EXPECT_EQ(receiver.ConnectionCount(), 1);
        receiver.DisconnectAll();
        EXPECT_EQ(receiver.ConnectionCount(), 0);
        EXPECT_EQ(other.ListenerCount(), 0);
    }
}

TEST(EventTest, ChainedEventsForwardAndDisconnect) {
    Log log;
    YEvent24 source;
    Listener receiver(log, "r");
    {
        YEvent24 chained;
        chained.Connect(&receiver, &Listener::OnEvent);
        source.Connect(&chained, &YEvent24::Raise);
        YEventArgs24 args = Args(5);
        EXPECT_TRUE(source.ExecuteImmediately(args));
        EXPECT_EQ(log, (Log{"r:5"}));

        // A record that names a queue is posted on to the chained event there.
        YEventQueue queue;
        args = Args(6);
        args.queue = &queue;
        source.ExecuteImmediately(args);
        EXPECT_EQ(chained.PendingCount(), 1);
        queue.ExecutePending();
        EXPECT_EQ(log, (Log{"r:5", "r:6"}));
    }
    EXPECT_EQ(source.ListenerCount(), 0);  // the destroyed chained event left the source
}

TEST(EventTest, RemoveListenerAtChecksTheIndexAndKeepsConnectionsTrue) {
    Log log;
    YEvent24 event;
    Listener a(log, "a");
    event.Connect(&a, &Listener::OnEvent);
    event.Connect(&a, &Listener::OnEvent);
    for (int32_t bad : {-1, 2}) {
        try {
            event.RemoveListenerAt(bad);
            ADD_FAILURE() << "no exception for index " << bad;
        } catch (const YException& e) {
            EXPECT_TRUE(e.Message() == YString("Index out of range."));
            EXPECT_EQ(e.Code(), 0);
        }
    }
    event.RemoveListenerAt(0);
    EXPECT_EQ(a.ConnectionCount(), 1);  // one record left
    event.RemoveListenerAt(0);
    EXPECT_EQ(a.ConnectionCount(), 0);
}

// ---- pending-event queue

TEST(EventQueueTest, PostedRecordsRunInPostingOrder) {
    Log log;
    YEventQueue queue;
    YEvent24 event, silent;
    Listener a(log, "a");
    event.Connect(&a, &Listener::OnEvent);

    YEventArgs24 refused = Args(0);
    EXPECT_FALSE(silent.Post(&queue, refused));  // no listeners: nothing queued
    EXPECT_EQ(refused.queue, nullptr);
    EXPECT_EQ(queue.Count(), 0);

    for (int64_t value : {1, 2, 3}) {
        YEventArgs24 args = Args(value);
        EXPECT_TRUE(event.Post(&queue, args));
        EXPECT_EQ(args.queue, &queue);  // the caller's record names the queue
    }
    EXPECT_EQ(queue.Count(), 3);
    EXPECT_EQ(event.PendingCount(), 3);
    event.ExecutePendingEvent();  // the oldest record, outside of the queue run
    EXPECT_EQ(log, (Log{"a:1"}));
    EXPECT_EQ(queue.Count(), 2);  // its queue entry went with it
    queue.ExecutePending();
    EXPECT_EQ(log, (Log{"a:1", "a:2", "a:3"}));
    EXPECT_EQ(queue.Count(), 0);
    queue.ExecutePending();  // empty queue: nothing happens
    EXPECT_EQ(log.size(), 3u);
}

TEST(EventQueueTest, RecordsPostedWhileRunningWaitForTheNextRun) {
    Log log;
    YEventQueue queue;
    YEvent24 event;
    Listener reposter(log, "r");
    reposter.action = [&](YEventArgs24& args) {
        if (args.value < 3) {
            YEventArgs24 next = Args(args.value + 1);
            event.Post(&queue, next);
        }
    };
    event.Connect(&reposter, &Listener::OnEvent);
    YEventArgs24 args = Args(1);
    event.Post(&queue, args);
    queue.ExecutePending();
    EXPECT_EQ(log, (Log{"r:1"}));
    queue.ExecutePending();
    queue.ExecutePending();
    EXPECT_EQ(log, (Log{"r:1", "r:2", "r:3"}));
}

TEST(EventQueueTest, CancelledAndDestroyedEventsLeaveTheQueue) {
    Log log;
    YEventQueue queue;
    YEvent24 cancelled, kept;
    auto destroyed = std::make_unique<YEvent24>();
    Listener a(log, "a");
    for (YEvent24* e : {&cancelled, &kept, destroyed.get()}) e->Connect(&a, &Listener::OnEvent);

    int64_t value = 0;
    for (YEvent24* e : {&cancelled, destroyed.get(), &kept, &cancelled, destroyed.get()}) {
        YEventArgs24 args = Args(++value);
        e->Post(&queue, args);
    }
    cancelled.CancelPending();
    destroyed.reset();
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_EQ(cancelled.PendingCount(), 0);
    queue.ExecutePending();
    EXPECT_EQ(log, (Log{"a:3"}));
}

TEST(EventQueueTest, ListenerDestroysItsEventWhileTheQueueRuns) {
    Log log;
    YEventQueue queue;
    auto event = std::make_unique<YEvent24>();
    YEvent24 other;
    Listener killer(log, "k"), a(log, "a");
    killer.action = [&](YEventArgs24&) { event.reset(); };
    event->Connect(&killer, &Listener::OnEvent);
    event->Connect(&a, &Listener::OnEvent);
    other.Connect(&a, &Listener::OnEvent);
    for (int64_t value : {1, 2}) {
        YEventArgs24 args = Args(value);
        event->Post(&queue, args);
    }
    YEventArgs24 args = Args(3);
    other.Post(&queue, args);
    queue.ExecutePending();
    EXPECT_EQ(log, (Log{"k:1", "a:3"}));
    EXPECT_EQ(queue.Count(), 0);
}

TEST(EventQueueTest, QueueDestroyedBeforeItsEvents) {
    Log log;
    YEvent24 event;
    Listener a(log, "a");
    event.Connect(&a, &Listener::OnEvent);
    {
        YEventQueue queue;
        YEventArgs24 args = Args(1);
        event.Post(&queue, args);
    }
    EXPECT_EQ(event.PendingCount(), 0);  // the records went with the queue, unrun
    event.CancelPending();
    EXPECT_TRUE(log.empty());
}

TEST(EventQueueTest, RemovingEntriesAndRecordsByIndex) {
    Log log;
    YEventQueue queue;
    YEvent24 event;
    Listener a(log, "a");
    event.Connect(&a, &Listener::OnEvent);
    for (int64_t value : {1, 2, 3}) {
        YEventArgs24 args = Args(value);
        event.Post(&queue, args);
    }
    EXPECT_THROW(queue.RemoveAt(3), YException);
    EXPECT_THROW(event.RemovePendingAt(-1), YException);
    event.RemovePendingAt(1);
    EXPECT_EQ(queue.Count(), 2);
    queue.ExecutePending();
    EXPECT_EQ(log, (Log{"a:1", "a:3"}));
}

}  // namespace

// A listener that runs a modal loop (here: the queue run and the raises inside its scope) is not
// called again from inside it; its event's other listeners and other events still are, and so is
// an event made in the place of one destroyed meanwhile.
TEST(ModalRunScopeTest, AListenerInsideAModalRunIsNotCalledAgainUntilTheRunEnds) {
    Log log;
    YEventQueue queue;
    YEvent24 click;
    auto other = std::make_unique<YEvent24>();
    Listener handler(log, "handler"), second(log, "second"), elsewhere(log, "elsewhere");
    click.Connect(&handler, &Listener::OnEvent);
    click.Connect(&second, &Listener::OnEvent);
    other->Connect(&elsewhere, &Listener::OnEvent);
    handler.action = [&](YEventArgs24& args) {
        if (args.value != 1) return;
        YModalRunScope run;
        YEventArgs24 again = Args(2);
        click.Post(&queue, again);  // a second click queued behind the first
        queue.ExecutePending();
        again = Args(3);
        click.ExecuteImmediately(again);
        YEventArgs24 near = Args(4);
        other->ExecuteImmediately(near);
        {
            YModalRunScope inner;  // scopes nest
        }
        again = Args(5);
        click.ExecuteImmediately(again);
    };
    YEventArgs24 first = Args(1);
    click.Post(&queue, first);
    queue.ExecutePending();
    EXPECT_EQ(log, (Log{"handler:1", "second:2", "second:3", "elsewhere:4", "second:5", "second:1"}));

    log.clear();
    YEventArgs24 after = Args(6);
    click.ExecuteImmediately(after);
    EXPECT_EQ(log, (Log{"handler:6", "second:6"}));

    // The event that starts the run goes while it runs; one made then, most likely in its place
    // and with a listener of the same number, is another event.
    log.clear();
    Listener opener(log, "opener");
    auto opening = std::make_unique<YEvent24>();
    opener.action = [&](YEventArgs24& args) {
        if (args.value != 1) return;
        YModalRunScope run;
        opening.reset();
        opening = std::make_unique<YEvent24>();
        opening->Connect(&opener, &Listener::OnEvent);
        YEventArgs24 again = Args(2);
        opening->ExecuteImmediately(again);
    };
    opening->Connect(&opener, &Listener::OnEvent);
    YEventArgs24 open = Args(1);
    opening->ExecuteImmediately(open);
    EXPECT_EQ(log, (Log{"opener:1", "opener:2"}));
}
