// Runs the input as a program of shortcut-event operations: connect (with owned, borrowed or no
// payloads), post, remove listeners and pending records (also by bad indices), cancel, run the
// queue, destroy events and receivers, and handlers that do the same while the queue runs.
// Every owned payload must be released exactly once; ASan reports a second release or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/events/event_queue.h"
#include "core/events/key_shortcut_event.h"
#include "core/base/exception.h"

using namespace veltrane;

namespace {

// Owned payloads now in existence. The count outlives a run, so each run has to bring it back to 0
// for the next one to start right.
int g_alive = 0;
struct Payload {
    Payload() { ++g_alive; }
    ~Payload() { --g_alive; }
};

constexpr int kEvents = 3;
constexpr int kReceivers = 4;

struct Program;

// A listener whose handler can itself take a step of the program. The program pointer must be set
// before an event can reach it; an odd action turns the extra step on.
struct Receiver : YEventReceiver {
    void On(KeyShortcutArgs& args);
    Program* program = nullptr;
    uint8_t action = 0;
};

// The input as a byte program, with the objects it works on. The bytes are borrowed and must
// outlive it. Members go in reverse order, so receivers and events are destroyed while the queue
// still exists.
struct Program {
    Program(const uint8_t* bytes, size_t length) : data(bytes), size(length) {}
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    YEventQueue queue;
    std::unique_ptr<KeyShortcutEvent> events[kEvents];
    std::unique_ptr<Receiver> receivers[kReceivers];
    // Steps now running inside handlers; 0 means that no handler has started one.
    int depth = 0;

    // Past the end it yields 0, so a step cut short still runs: 4 input bytes make two steps, the
    // second with a and b both 0.
    uint8_t Next() { return at < size ? data[at++] : 0; }
    bool Done() const { return at >= size; }

    // Null while the slot is empty, which callers have to check.
    KeyShortcutEvent* Event(uint8_t b) { return events[b % kEvents].get(); }
    Receiver* ReceiverAt(uint8_t b) { return receivers[b % kReceivers].get(); }

    // Keys stay within 65 to 68, the range the filters use too, so that posts often find a
    // listener. For b = 0x85 the key is 66, the modifiers 0x05 and the kind 1.
    static KeyShortcutArgs Record(uint8_t b) {
        KeyShortcutArgs record;
        record.key = 65 + (b & 3);
        record.modifiers = static_cast<uint8_t>(b & 0x77);
        record.kind = (b >> 7) & 1;
        return record;
    }

    void Step() {
        const uint8_t op = Next();
        const uint8_t a = Next();
        const uint8_t b = Next();
        // A refused operation, such as one with a bad index, ends just this step; the next one
        // goes on with the objects as they are.
        try {
            switch (op % 10) {
                case 0:
                case 1: {  // connect
                    KeyShortcutEvent* event = Event(a);
                    Receiver* receiver = ReceiverAt(b);
                    if (event == nullptr || receiver == nullptr) break;
                    KeyShortcutFilter filter{65 + (b >> 2 & 3), static_cast<uint8_t>(a & 0x70),
                                             static_cast<uint8_t>(a >> 7), static_cast<uint8_t>((b >> 6) & 1)};
                    YShortcutPayload payload;
                    // Static, so the borrowed address stays valid however long a listener or a
                    // pending record keeps it.
                    static char borrowed = 0;
                    if ((a & 3) == 1) payload = YShortcutPayload::Owned(2, std::make_unique<Payload>());
                    else if ((a & 3) == 2) payload = YShortcutPayload::Borrowed(2, &borrowed);
                    // Bit 0x10 of op is independent of op % 10: op 10 connects with ConnectRecord,
                    // op 20 with ConnectOnce.
                    if (op & 0x10) event->ConnectOnce(receiver, &Receiver::On, filter, std::move(payload));
                    else event->ConnectRecord(receiver, &Receiver::On, filter, std::move(payload));
                    break;
                }
                case 2:
                case 3: {  // post
                    KeyShortcutEvent* event = Event(a);
                    if (event == nullptr) break;
                    KeyShortcutArgs record = Record(b);
                    YShortcutPayload payload;
                    if (a & 8) payload = YShortcutPayload::Owned(2, std::make_unique<Payload>());
                    event->Post(&queue, record, std::move(payload));
                    break;
                }
                case 4:
                    // The signed remainder runs from -5 to 5, so negative indices and ones past
                    // the end are tried too: b = 0xFF gives -1.
                    if (KeyShortcutEvent* event = Event(a)) (void)event->RemoveListenerAt(static_cast<int8_t>(b) % 6);
                    break;
                case 5:
                    if (KeyShortcutEvent* event = Event(a)) event->RemovePendingAt(static_cast<int8_t>(b) % 6);
                    break;
                case 6:
                    if (KeyShortcutEvent* event = Event(a)) event->CancelPending();
                    break;
                case 7:  // destroy or make an event
                    // Allowed at any depth, so a handler may destroy the very event that is
                    // calling it.
                    if (events[a % kEvents] != nullptr) events[a % kEvents].reset();
                    else events[a % kEvents] = std::make_unique<KeyShortcutEvent>();
                    break;
                case 8:  // destroy or make a receiver; its action runs from its handler
                    // Receivers are destroyed only outside handlers, since the one whose handler
                    // is running could be the one picked. Filling an empty slot is allowed at any
                    // depth.
                    if (receivers[a % kReceivers] != nullptr && depth == 0) {
                        receivers[a % kReceivers].reset();
                    } else if (receivers[a % kReceivers] == nullptr) {
                        receivers[a % kReceivers] = std::make_unique<Receiver>();
                        receivers[a % kReceivers]->program = this;
                        receivers[a % kReceivers]->action = b;
                    }
                    break;
                default:
                    // The queue is not entered again from a handler; there the same operation
                    // removes a listener instead.
                    if (depth == 0) queue.ExecutePending();
                    else if (KeyShortcutEvent* event = Event(a)) event->RemoveListener(ReceiverAt(b));
                    break;
            }
        } catch (const YException&) {
        }
    }
};

void Receiver::On(KeyShortcutArgs& args) {
    if (args.payloadTag == 2 && args.payload != nullptr) {
        // The volatile read cannot be optimised away, so ASan reports a payload released before
        // its handler ran.
        volatile char touch = *static_cast<volatile char*>(args.payload);  // still alive
        (void)touch;
    }
    Program& p = *program;
    // Nesting stops at three steps. The Done test makes every handler step use up input, so
    // handlers that keep posting cannot go on for ever.
    if (p.depth > 2 || p.Done() || (action & 1) == 0) return;
    ++p.depth;
    p.Step();  // may remove listeners, destroy events or post again
    --p.depth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        // The inner scope destroys the program, and any payload it still holds, before the count
        // is checked.
        Program program(data, size);
        for (int i = 0; i < kEvents; ++i) program.events[i] = std::make_unique<KeyShortcutEvent>();
        for (int i = 0; i < kReceivers; ++i) {
            program.receivers[i] = std::make_unique<Receiver>();
            program.receivers[i]->program = &program;
            // Receivers 1 and 3 start with an odd action, so their handlers take steps; 0 and 2
            // just touch the payload.
            program.receivers[i]->action = static_cast<uint8_t>(i);
        }
        while (!program.Done()) program.Step();
        // Runs what is still pending. The input is used up, so handlers take no further steps.
        program.queue.ExecutePending();
        for (auto& event : program.events) event.reset();
    }
    if (g_alive != 0) std::abort();  // an owned payload leaked
    return 0;
}
