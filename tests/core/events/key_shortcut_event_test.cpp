/*
 * Tests shortcut events, whose listeners each carry a key filter and an optional payload. A posted
 * key is queued only if some filter matches, and running the queue then calls the matching
 * listeners in connection order, each with its own payload. Payloads may be owned by a listener
 * record or by a posted record, so the tests keep a count of live payload objects and compare it
 * after every removal, cancellation or destruction. Handlers write to a shared log, which shows
 * the calls and their order. The last test covers the reserved capacity for pending records, for
 * plain events as well.
 */
#include "core/events/key_shortcut_event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/events/event_queue.h"
#include "core/base/exception.h"

using namespace veltrane;

namespace {

using ShortcutLog = std::vector<std::string>;

// Counts live instances, so a leak or a second release shows.
struct CountedPayload {
    explicit CountedPayload(int v) : value(v) { ++g_alive; }
    ~CountedPayload() { --g_alive; }
    int value;
    static int g_alive;
};
int CountedPayload::g_alive = 0;

struct ShortcutHandler : YEventReceiver {
    ShortcutHandler(ShortcutLog& log, std::string name) : log(log), name(std::move(name)) {}
    // Logs "a:65" without a payload and "a:65/1" with one of value 1. The cast relies on these
    // tests using the kObject tag for CountedPayload alone.
    void On(KeyShortcutArgs& args) {
        std::string entry = name + ":" + std::to_string(args.key);
        if (args.payloadTag == YShortcutPayload::kObject && args.payload != nullptr)
            entry += "/" + std::to_string(static_cast<CountedPayload*>(args.payload)->value);
        log.push_back(entry);
        // Runs after the log entry is written, so an action that removes or destroys listeners
        // still leaves a trace of its own call.
        if (action) action(args);
    }
    ShortcutLog& log;
    std::string name;
    std::function<void(KeyShortcutArgs&)> action;
};

KeyShortcutArgs Key(int32_t key, uint8_t modifiers = 0) {
    KeyShortcutArgs args;
    args.key = key;
    args.modifiers = modifiers;
    return args;
}

YShortcutPayload Owned(int value) {
    return YShortcutPayload::Owned(YShortcutPayload::kObject, std::make_unique<CountedPayload>(value));
}

// Checks type, message and code together. ADD_FAILURE records a failure without throwing a
// YException, so a call that returns normally is not mistaken for the expected error.
void ExpectIndexError(const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_TRUE(e.Message() == YString("Index out of range."));
        EXPECT_EQ(e.Code(), 0);
    }
}

TEST(KeyShortcutEventTest, ModifierSubsetsKindsAndButtonBits) {
    constexpr uint8_t kCtrl = 0x10, kAlt = 0x20, kShift = 0x40;
    struct Case {
        // The inner braces give key, modifiers, a flag for subset matching, and kind. With the
        // flag set, the wanted bits must all be held: wanting 0x30 while 0x10 is held fails,
        // because 0x20 is missing.
        KeyShortcutFilter filter;
        int32_t key;
        uint8_t modifiers;
        uint8_t kind;
        bool matches;
    } cases[] = {
        {{65, kCtrl, 0, 0}, 65, kCtrl, 0, true},
        {{65, kCtrl, 0, 0}, 65, kCtrl | kShift, 0, false},  // exact modifiers wanted
        {{65, kCtrl, 1, 0}, 65, kCtrl | kShift, 0, true},   // subset: more may be held
        {{65, kCtrl, 1, 0}, 65, kShift, 0, false},
        {{65, kCtrl | kAlt, 1, 0}, 65, kCtrl, 0, false},
        {{65, 0, 1, 0}, 65, kAlt, 0, true},
        {{65, kCtrl, 0, 0}, 65, kCtrl | 0x01 | 0x04, 0, true},  // mouse-button bits never count
        {{65, 0, 0, 0}, 65, 0x07, 0, true},
        {{65, kCtrl, 0, 0}, 66, kCtrl, 0, false},
        {{65, kCtrl, 0, 3}, 65, kCtrl, 0, false},  // kinds must be equal
        {{65, kCtrl, 0, 3}, 65, kCtrl, 3, true},
    };
    for (const Case& c : cases) {
        KeyShortcutArgs record = Key(c.key, c.modifiers);
        record.kind = c.kind;
        EXPECT_EQ(c.filter.Matches(record), c.matches) << c.key << " " << int(c.modifiers);

        // The same through a post: queued only on a match.
        ShortcutLog log;
        // A fresh queue, event and handler for each row keep a listener of one row from answering
        // the key of the next.
        YEventQueue queue;
        KeyShortcutEvent event;
        ShortcutHandler handler(log, "h");
        event.ConnectRecord(&handler, &ShortcutHandler::On, c.filter);
        EXPECT_EQ(event.Post(&queue, record), c.matches);
        // This reads the caller's own record. The row with 0x15 starts with 0x05 in the low three
        // bits and must have 0 there after the post.
        EXPECT_EQ(record.modifiers & 0x07, 0);  // cleared for the match
        queue.ExecutePending();
        EXPECT_EQ(log.size(), c.matches ? 1u : 0u);
    }
}

TEST(KeyShortcutEventTest, EveryMatchingListenerRunsWithItsOwnPayload) {
    ShortcutLog log;
    YEventQueue queue;
    {
        KeyShortcutEvent event;
        ShortcutHandler a(log, "a"), b(log, "b"), c(log, "c");
        event.ConnectRecord(&a, &ShortcutHandler::On, {65, 0x10}, Owned(1));
        event.ConnectRecord(&b, &ShortcutHandler::On, {66, 0x10}, Owned(2));
        CountedPayload borrowed(3);
        event.ConnectRecord(&c, &ShortcutHandler::On, {65, 0x10, 1},
                            YShortcutPayload::Borrowed(YShortcutPayload::kObject, &borrowed));
        // Two owned payloads and the local borrowed one, which counts like the others but is not
        // released by the event.
        EXPECT_EQ(CountedPayload::g_alive, 3);

        // Two posts run in order, each with every listener that matches it.
        KeyShortcutArgs first = Key(65, 0x10);
        KeyShortcutArgs second = Key(66, 0x10);
        EXPECT_TRUE(event.Post(&queue, first, Owned(9)));  // the posted payload reaches no handler
        EXPECT_TRUE(event.Post(&queue, second));
        EXPECT_EQ(first.queue, &queue);
        EXPECT_EQ(queue.Count(), 2);
        EXPECT_EQ(CountedPayload::g_alive, 4);
        queue.ExecutePending();
        // The posts decide the order first, then the connections: c was connected after b, yet
        // runs earlier because it matches the first post. The values are those of the listeners;
        // the posted 9 does not appear.
        EXPECT_EQ(log, (ShortcutLog{"a:65/1", "c:65/3", "b:66/2"}));
        EXPECT_EQ(CountedPayload::g_alive, 3);  // the posted payload went with its record, once

        // Posts without a listener for the key, or without any, queue nothing and release.
        KeyShortcutArgs other = Key(70);
        EXPECT_FALSE(event.Post(&queue, other, Owned(10)));
        KeyShortcutEvent silent;
        KeyShortcutArgs none = Key(65);
        // Post takes the payload over even when it refuses the record, so 11 is released although
        // nothing was queued.
        EXPECT_FALSE(silent.Post(&queue, none, Owned(11)));
        EXPECT_EQ(none.queue, nullptr);
        EXPECT_EQ(queue.Count(), 0);
        EXPECT_EQ(CountedPayload::g_alive, 3);

        // Removing a listener releases its own payload, only once; disconnection too.
        event.RemoveListener(&a);
        EXPECT_EQ(CountedPayload::g_alive, 2);
        // With a gone, b is at index 0 and c at 1. Ownership passes to the returned object, so the
        // count stays at 2 until Reset brings it to 1, the borrowed payload.
        YShortcutPayload kept = event.RemoveListenerAt(0);  // b's, handed back
        EXPECT_EQ(CountedPayload::g_alive, 2);
        EXPECT_TRUE(kept.Owns());
        kept.Reset();
        EXPECT_EQ(CountedPayload::g_alive, 1);
        // One receiver may hold several records with different filters, and each record has a
        // payload of its own to release.
        event.ConnectRecord(&a, &ShortcutHandler::On, {65, 0}, Owned(12));
        event.ConnectRecord(&a, &ShortcutHandler::On, {66, 0}, Owned(13));
    }  // the event goes with two owned payloads; the borrowed one is not touched
    // Three were alive before the brace: 12, 13 and the local borrowed payload, which ends with
    // its own scope.
    EXPECT_EQ(CountedPayload::g_alive, 0);
}

TEST(KeyShortcutEventTest, ConnectRecordAllowsDuplicatesConnectOnceDoesNot) {
    ShortcutLog log;
    YEventQueue queue;
    KeyShortcutEvent event;
    ShortcutHandler a(log, "a");
    event.ConnectRecord(&a, &ShortcutHandler::On, {65, 0});
    event.ConnectRecord(&a, &ShortcutHandler::On, {65, 0});
    event.ConnectOnce(&a, &ShortcutHandler::On, {65, 0}, Owned(1));  // connected already: payload released
    EXPECT_EQ(event.ListenerCount(), 2);
    EXPECT_EQ(CountedPayload::g_alive, 0);
    KeyShortcutArgs key = Key(65);
    event.Post(&queue, key);
    queue.ExecutePending();
    // One post is enough for two calls, since each of the duplicate records matches.
    EXPECT_EQ(log, (ShortcutLog{"a:65", "a:65"}));

    // The plain events: ConnectOnce keeps one record, Connect adds each time.
    struct Count : YEventReceiver {
        void On(YEventArgs24&) { ++calls; }
        int calls = 0;
    } once, twice;
    YEvent24 plain;
    plain.ConnectOnce(&once, &Count::On);
    plain.ConnectOnce(&once, &Count::On);
    plain.Connect(&twice, &Count::On);
    plain.Connect(&twice, &Count::On);
    YEventArgs24 args;
    plain.ExecuteImmediately(args);
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(twice.calls, 2);
}

TEST(KeyShortcutEventTest, HandlersRemovingListenersNeitherSkipNorCallRemovedOnes) {
    ShortcutLog log;
    YEventQueue queue;
    KeyShortcutEvent event;
    ShortcutHandler a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d");
    // Owned(1) is evaluated for each handler, so there are four separate payloads with the same
    // value.
    for (ShortcutHandler* h : {&a, &b, &c, &d}) event.ConnectRecord(h, &ShortcutHandler::On, {65, 0}, Owned(1));
    // a removes itself and c, whose payload goes at once; b and d still run.
    a.action = [&](KeyShortcutArgs&) {
        event.RemoveListener(&a);
        event.RemoveListener(&c);
    };
    KeyShortcutArgs key = Key(65);
    event.Post(&queue, key);
    queue.ExecutePending();
    EXPECT_EQ(log, (ShortcutLog{"a:65/1", "b:65/1", "d:65/1"}));
    // Four payloads less those of a and c.
    EXPECT_EQ(CountedPayload::g_alive, 2);

    // A handler that destroys a later receiver: that one is not called.
    log.clear();
    auto e = std::make_unique<ShortcutHandler>(log, "e");
    // Connected without a payload and placed after b and d, so b's action destroys a receiver
    // whose turn in this dispatch is still to come.
    event.ConnectRecord(e.get(), &ShortcutHandler::On, {65, 0});
    b.action = [&](KeyShortcutArgs&) { e.reset(); };
    // The same record is posted a second time; the queue pointer left in it by the first post does
    // not stand in the way.
    event.Post(&queue, key);
    queue.ExecutePending();
    EXPECT_EQ(log, (ShortcutLog{"b:65/1", "d:65/1"}));
    EXPECT_EQ(event.ListenerCount(), 2);
}

TEST(KeyShortcutEventTest, BadIndicesChangeNothing) {
    ShortcutLog log;
    YEventQueue queue;
    KeyShortcutEvent event;
    ShortcutHandler a(log, "a");
    event.ConnectRecord(&a, &ShortcutHandler::On, {65, 0}, Owned(1));
    KeyShortcutArgs key = Key(65);
    event.Post(&queue, key, Owned(2));
    event.Post(&queue, key);
    // Two records are pending and one listener is connected, so 2 and 1 are the first indices past
    // the end, and -1 is the nearest one below the range.
    for (int32_t bad : {-1, 2}) ExpectIndexError([&] { event.RemovePendingAt(bad); });
    for (int32_t bad : {-1, 1}) ExpectIndexError([&] { (void)event.RemoveListenerAt(bad); });
    EXPECT_EQ(event.PendingCount(), 2);
    EXPECT_EQ(event.ListenerCount(), 1);
    EXPECT_EQ(queue.Count(), 2);
    // One payload belongs to the listener and one to the first posted record; the failed calls
    // must have released neither.
    EXPECT_EQ(CountedPayload::g_alive, 2);

    event.RemovePendingAt(0);  // its payload and one queue entry go
    EXPECT_EQ(CountedPayload::g_alive, 1);
    EXPECT_EQ(queue.Count(), 1);
    queue.ExecutePending();
    EXPECT_EQ(log, (ShortcutLog{"a:65/1"}));

    // Cancelling drops every record and the queue entries.
    event.Post(&queue, key, Owned(3));
    event.Post(&queue, key, Owned(4));
    // Payloads 3 and 4 go with their records, so the count drops from 3 to the one the listener
    // owns.
    event.CancelPending();
    EXPECT_EQ(event.PendingCount(), 0);
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(CountedPayload::g_alive, 1);
}

TEST(KeyShortcutEventTest, DestroyedWithPendingRecordsLeavesQueueAndReceivers) {
    ShortcutLog log;
    YEventQueue queue;
    // Declared outside the block so that the receiver and the queue both outlive the event and can
    // be examined afterwards.
    ShortcutHandler a(log, "a");
    {
        KeyShortcutEvent event;
        event.ConnectRecord(&a, &ShortcutHandler::On, {65, 0}, Owned(1));
        KeyShortcutArgs key = Key(65);
        event.Post(&queue, key, Owned(2));
        EXPECT_EQ(a.ConnectionCount(), 1);
    }
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(a.ConnectionCount(), 0);
    // Covers both owners: payload 1 of the listener and payload 2 of the record that never ran.
    EXPECT_EQ(CountedPayload::g_alive, 0);
    // An entry left behind would lead to the destroyed event here, so this run must find nothing
    // to call.
    queue.ExecutePending();
    EXPECT_TRUE(log.empty());
}

TEST(EventPendingCapacityTest, ReserveKeepsPendingRecordsInOrder) {
    struct Values : YEventReceiver {
        void On(YEventArgs24& args) { seen.push_back(args.value); }
        std::vector<int64_t> seen;
    } values;
    YEventQueue queue;
    YEvent24 event;
    event.Connect(&values, &Values::On);
    event.SetPendingCapacity(16);
    for (int64_t v : {1, 2, 3}) {
        YEventArgs24 args;
        args.value = v;
        event.Post(&queue, args);
    }
    event.SetPendingCapacity(1);  // never below the pending records
    EXPECT_EQ(event.PendingCount(), 3);
    queue.ExecutePending();
    EXPECT_EQ(values.seen, (std::vector<int64_t>{1, 2, 3}));
    // Nothing is pending any more, so a capacity of zero can take effect, unlike the request for 1
    // above with three records waiting.
    event.SetPendingCapacity(0);
    YEventArgs24 again;
    again.value = 4;
    EXPECT_TRUE(event.Post(&queue, again));  // grows again from nothing
    queue.ExecutePending();
    EXPECT_EQ(values.seen.back(), 4);

    KeyShortcutEvent shortcuts;
    ShortcutLog log;
    ShortcutHandler h(log, "h");
    shortcuts.ConnectRecord(&h, &ShortcutHandler::On, {65, 0});
    KeyShortcutArgs key = Key(65);
    shortcuts.Post(&queue, key, Owned(1));
    // The pending record owns its payload, so changing the capacity in either direction must keep
    // that payload alive exactly once. The count of 1 below would differ if it were lost or
    // duplicated.
    shortcuts.SetPendingCapacity(8);
    shortcuts.SetPendingCapacity(0);
    EXPECT_EQ(shortcuts.PendingCount(), 1);
    EXPECT_EQ(CountedPayload::g_alive, 1);
    queue.ExecutePending();
    // No "/1" follows, because the listener was connected without a payload and the posted one is
    // not handed to it.
    EXPECT_EQ(log, (ShortcutLog{"h:65"}));
    EXPECT_EQ(CountedPayload::g_alive, 0);
}

}  // namespace
