/*
 * Checks what follows when a host parameter is reported as changed: the value is read and applied
 * again or the immediate event fires, then the value event and an asynchronous record may follow.
 * A fake parameter appends a word to its log for each call or event it receives, so comparing the
 * log checks the order as well as the choice.
 */
#include "gui/values/host_parameter.h"

#include <gtest/gtest.h>

#include <string>

#include "core/events/event_queue.h"

using namespace veltrane;

namespace {

// A parameter double that counts what the notification did.
class FakeParameter final : public HostParameterPort, public YEventReceiver {
public:
    uint32_t bits = 0;
    double value = 0.25;
    std::string log;
    YEventOf<YEventArgs24> immediate, valueEvent, async;

    // The async event is left without a listener here, because one test needs to see that nothing
    // is queued until somebody connects.
    FakeParameter() {
        immediate.Connect(this, &FakeParameter::OnImmediate);
        valueEvent.Connect(this, &FakeParameter::OnValue);
    }
    uint32_t StateBits() const override { return bits; }
    double ReadValue() override {
        log += "read ";
        return value;
    }
    // Logs 1 when the value handed in equals the current one, so "set 1" means the value just read
    // came back unaltered.
    void ApplyValue(double v) override { log += "set " + std::to_string(v == value) + " "; }
    YEventOf<YEventArgs24>& ImmediateChangeEvent() override { return immediate; }
    YEventOf<YEventArgs24>& ValueEvent() override { return valueEvent; }
    YEventOf<YEventArgs24>& AsyncChangeEvent() override { return async; }

    // The class has two bases, whose addresses can differ, so the sender is compared as a
    // HostParameterPort pointer. A foreign sender shows up as "?".
    void OnImmediate(YEventArgs24& r) { log += r.sender == static_cast<HostParameterPort*>(this) ? "immediate " : "? "; }
    void OnValue(YEventArgs24& r) { log += r.sender == static_cast<HostParameterPort*>(this) ? "value " : "? "; }
    void OnAsync(YEventArgs24&) { log += "async "; }
};

TEST(HostParameter, StateBitsChooseBetweenReapplyingAndTheImmediateEvent) {
    struct Case {
        uint32_t bits;
        bool force, fire;
        const char* log;
    };
    // Without the immediate bit the value is reapplied. With it the immediate event fires instead,
    // unless the reapply bit or force brings reapplying back. The value event depends on fire
    // alone and comes last.
    const Case cases[] = {
        {0, false, true, "read set 1 value "},
        {HostParameterPort::kImmediateBit, false, true, "immediate value "},
        {HostParameterPort::kImmediateBit | HostParameterPort::kReapplyBit, false, false, "read set 1 "},
        {HostParameterPort::kImmediateBit, true, false, "read set 1 "},
    };
    for (const Case& c : cases) {
        FakeParameter p;
        p.bits = c.bits;
        // The call takes fire before force, the reverse of their order in Case.
        NotifyHostParameterChanged(p, c.fire, c.force, false);
        EXPECT_EQ(p.log, c.log) << c.bits;
    }
}

TEST(HostParameter, PostsOneAsynchronousRecordOnlyWithListeners) {
    FakeParameter p;
    NotifyHostParameterChanged(p, false, false, true);  // no listener: nothing queued
    EXPECT_EQ(p.async.PendingCount(), 0);
    p.async.Connect(&p, &FakeParameter::OnAsync);
    NotifyHostParameterChanged(p, false, false, true);
    NotifyHostParameterChanged(p, false, false, true);  // one pending record is enough
    EXPECT_EQ(p.async.PendingCount(), 1);
    // Runs the queued record at once, without an event loop.
    p.async.ExecutePendingEvent();
    EXPECT_NE(p.log.find("async"), std::string::npos);
    // Drops any record still waiting before p is destroyed.
    p.async.CancelPending();
}

}  // namespace
