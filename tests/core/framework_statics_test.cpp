#include "core/framework_statics.h"

#include <gtest/gtest.h>

#include "core/event.h"
#include "core/event_queue.h"

namespace {

struct Receiver : YEventReceiver {
    void OnEvent(YEventArgs&) { ++calls; }
    int calls = 0;
};

TEST(FrameworkStaticsTest, GlobalQueueIsReadyBeforeTheEntry) {
    YEventQueue& queue = GlobalEventQueue();
    EXPECT_EQ(&queue, &GlobalEventQueue());
    EXPECT_EQ(queue.Count(), 0);   // built empty
    YEvent16 event;
    Receiver receiver;
    event.Connect(&receiver, &Receiver::OnEvent);
    YEventArgs args;
    ASSERT_TRUE(event.Post(&queue, args));
    queue.ExecutePending();
    EXPECT_EQ(receiver.calls, 1);
}

}  // namespace
