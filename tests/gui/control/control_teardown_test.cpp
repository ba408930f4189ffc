// The control teardown: what a dying control still has when its destroy listeners run, and what
// no other object holds of it afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "tests/gui/control/control_fixture.h"

using namespace veltrane;

namespace {

using controltest::FixedLayout;
using controltest::GuiFixture;
using controltest::SolidControl;

class TeardownTest : public ::testing::Test, public GuiFixture {};

// Global because both the listener g_destroyLog and each LoggedControl write to it. It is not
// emptied between tests, so a test clears it right before the deletion whose order it compares.
std::vector<std::string> g_teardownLog;

// Counts its living instances, so g_alive back at 0 means that each one handed to a control, a
// payload or a command was destroyed. Pass it by unique_ptr: a copy would not count up, but its
// destructor would count down.
struct TeardownCounted {
    TeardownCounted() { ++g_alive; }
    ~TeardownCounted() { --g_alive; }
    static int g_alive;
};
int TeardownCounted::g_alive = 0;

// A command whose release shows in g_alive. The member goes only when the whole derived object is
// destroyed, also when the owner holds it as a plain YCommand.
class CountedCommand : public YCommand {
public:
    CountedCommand() : YCommand(YString("c"), YCaptionRef(), false) {}
    TeardownCounted counted;
};

/// Logs the controls whose destroy event it hears.
struct DestroyLog : YEventReceiver {
    void On(YEventArgs24& args) { g_teardownLog.push_back("destroy " + names[args.sender]); }
    // The names are kept here because the destroy event fires from the base destructor, when
    // LoggedControl::tag_ is already gone. Only the sender's address is used for the lookup, and a
    // new control at a reused address overwrites the old name.
    std::map<void*, std::string> names;
} g_destroyLog;

/// Logs its BeforeDestroy and, through its destroy event, its teardown.
class LoggedControl : public YControl {
public:
    LoggedControl(YControl* parent, const char* tag) : YControl(parent, tag), tag_(tag) {
        g_destroyLog.names[this] = tag;
        // Connected in the constructor and so ahead of the listeners a test adds later, which is
        // why "destroy panel" stands before "destroy listener" in the expected log.
        OnDestroy.Connect(&g_destroyLog, &DestroyLog::On);
    }
    // While a deleted control is in ~YControl, a virtual call no longer reaches this override, but
    // its children are still whole. The expected log therefore has "before" lines for a and b and
    // none for the panel.
    void BeforeDestroy() override {
        g_teardownLog.push_back("before " + tag_);
        YControl::BeforeDestroy();
    }
    std::string tag_;
};

struct Listener : YEventReceiver {
    void On(YEventArgs24& args) {
        ++calls;
        sender = args.sender;
        // Optional: calling an empty std::function would throw. It runs after calls and sender are
        // set, so a check can already read them.
        if (check) check();
    }
    void OnKey(KeyShortcutArgs&) { ++calls; }
    int calls = 0;
    void* sender = nullptr;
    std::function<void()> check;
};

TEST_F(TeardownTest, DestroyListenersSeeTheWholeControlThenChildrenPrepareAndGoInOrder) {
    YControl* window = MakeWindow(100, 100);
    auto* panel = new LoggedControl(window, "panel");
    new LoggedControl(panel, "a");
    new LoggedControl(panel, "b");
    auto* layout = new FixedLayout(*window);
    window->AddLayout(std::unique_ptr<YLayout>(layout));
    layout->AddControl(*panel);
    panel->Attachments().InsertObject(7, std::make_unique<TeardownCounted>());
    panel->SetCaption(YString("Panel"), 2);

    Listener destroyed;
    destroyed.check = [&] {
        g_teardownLog.push_back("destroy listener");
        EXPECT_EQ(panel->Children().size(), 2u);  // nothing released yet
        EXPECT_EQ(panel->Parent(), window);
        EXPECT_EQ(panel->owningLayout, layout);
        EXPECT_EQ(TeardownCounted::g_alive, 1);
        EXPECT_EQ(panel->GetCaption(), YString("Panel"));
    };
    panel->OnDestroy.Connect(&destroyed, &Listener::On);
    // Drops what was logged while the tree was built, leaving only the entries of the deletion.
    g_teardownLog.clear();
    delete panel;
    EXPECT_EQ(destroyed.calls, 1);
    EXPECT_EQ(destroyed.sender, panel);
    // Both children are prepared before the first of them is deleted, so in BeforeDestroy a child
    // still has all its siblings. A log of "before a, destroy a, before b" would break that.
    EXPECT_EQ(g_teardownLog, (std::vector<std::string>{"destroy panel", "destroy listener", "before a", "before b",
                                                       "destroy a", "destroy b"}));
    EXPECT_TRUE(layout->Controls().empty());
    EXPECT_TRUE(window->Children().empty());
    EXPECT_EQ(TeardownCounted::g_alive, 0);
    // The receiver's side of the connection is gone too, so the listener on the stack holds no
    // link to the dead panel.
    EXPECT_EQ(destroyed.ConnectionCount(), 0);
}

TEST_F(TeardownTest, ClientControlAndLayoutsLetGoOfTheirControls) {
    YControl* window = MakeWindow(100, 100);
    // A client control leaves its parent's client place, also when a layout holds it too.
    for (bool alsoInLayout : {false, true}) {
        auto* client = new SolidControl(window, "client");
        window->SetClientControl(client);
        auto* layout = new FixedLayout(*window);
        window->AddLayout(std::unique_ptr<YLayout>(layout));
        // The first round tests the client place alone, the second a control that two holders have
        // to let go of in the same deletion.
        if (alsoInLayout) layout->AddControl(*client);
        delete client;
        EXPECT_EQ(window->ClientControl(), nullptr) << alsoInLayout;
        EXPECT_TRUE(layout->Controls().empty());
        // Gives the next round a window without layouts. The layout pointer is dead from here on.
        window->DeleteLayouts();
    }

    // A layout's teardown leaves its controls alive and unmanaged; a control's own layouts go
    // before its children, so no child points at a deleted layout.
    auto* panel = new SolidControl(window, "panel");
    auto* child = new SolidControl(panel, "child");
    auto* inner = new FixedLayout(*panel);
    panel->AddLayout(std::unique_ptr<YLayout>(inner));
    inner->AddControl(*child);
    EXPECT_TRUE(child->managed);
    panel->DeleteLayouts();
    EXPECT_EQ(child->owningLayout, nullptr);
    EXPECT_FALSE(child->managed);
    EXPECT_EQ(panel->Children().size(), 1u);
    auto* again = new FixedLayout(*panel);
    panel->AddLayout(std::unique_ptr<YLayout>(again));
    again->AddControl(*child);
    // This time the layout still manages the child when the panel dies, so the panel has to take
    // both down itself.
    delete panel;
    EXPECT_TRUE(window->Children().empty());
}

TEST_F(TeardownTest, NoLayoutPassRunsUntilTheWindowsFlagIsBack) {
    YControl* window = MakeWindow(100, 100);
    auto* layout = new FixedLayout(*window);
    window->AddLayout(std::unique_ptr<YLayout>(layout));
    auto* panel = new SolidControl(window, "panel");
    auto* child = new SolidControl(panel, "child");
    layout->AddControl(*panel);
    window->LayoutWindow();
    // The count after one regular pass is the baseline: it must stay equal during the teardown and
    // grow afterwards.
    const int32_t arranged = layout->arranges;

    Listener destroyed;
    std::vector<bool> enabledDuring;
    destroyed.check = [&] {
        enabledDuring.push_back(window->LayoutEnabled());
        // Asks for a layout and tries to run it at once, from inside the teardown. With the flag
        // off the pass must do nothing, or it would arrange a half-destroyed panel.
        window->RequestRelayout();
        window->LayoutWindow();
    };
    child->OnDestroy.Connect(&destroyed, &Listener::On);
    panel->OnDestroy.Connect(&destroyed, &Listener::On);
    delete panel;
    // One entry for each dying control, the panel and its child: the flag is still off when the
    // nested deletion runs.
    EXPECT_EQ(enabledDuring, (std::vector<bool>{false, false}));
    EXPECT_EQ(layout->arranges, arranged);  // the relayout requests waited
    EXPECT_TRUE(window->LayoutEnabled());   // and the flag is back
    window->LayoutWindow();
    EXPECT_GT(layout->arranges, arranged);
}

TEST_F(TeardownTest, AWindowClosesItsOwnedWindowsAndLeavesItsOwner) {
    YControl* owner = MakeWindow(200, 100);
    owner->SetName(YString("owner"));
    auto* middle = new YPlainControl(root.get(), "middle");
    // Parent and owner differ here: all three windows are children of root, while ownership runs
    // owner, middle, owned. Deleting middle therefore does not delete owned as a child.
    middle->CreateWindow(owner, YString("middle"), 10, 10, 80, 60);
    middle->ShowWindow();
    auto* owned = new YPlainControl(root.get(), "owned");
    owned->CreateWindow(middle, YString("owned"), 20, 20, 50, 40);
    owned->ShowWindow();
    ASSERT_EQ(owned->OwnerWindow(), middle);
    ASSERT_TRUE(owned->IsVisible());
    ASSERT_EQ(owner->OwnedWindows().size(), 1u);

    Listener closed;
    owned->OnClose.Connect(&closed, &Listener::On);
    delete middle;
    EXPECT_TRUE(owner->OwnedWindows().empty());
    EXPECT_EQ(owned->OwnerWindow(), nullptr);  // no way back to the dead owner
    EXPECT_FALSE(owned->IsVisible());          // closed, not deleted
    // The calls are counted after the queue has run, so a close event that was posted is included.
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(closed.calls, 1);
    EXPECT_EQ(root->Children().size(), 2u);  // the owner and the closed window
}

TEST_F(TeardownTest, TheRootContainerSkipsTheUnlinkingButDeletesItsWindows) {
    // Declared outside the block so that they outlive the container and can be read after its
    // destructor.
    Listener rootDestroyed, windowDestroyed;
    {
        YPlainControl container(nullptr, "root2");
        container.SetRootContainer(true);
        auto* window = new YPlainControl(&container, "w");
        container.OnDestroy.Connect(&rootDestroyed, &Listener::On);
        window->OnDestroy.Connect(&windowDestroyed, &Listener::On);
        container.AddStateItem(std::make_unique<CountedCommand>());
        EXPECT_EQ(TeardownCounted::g_alive, 1);
    }
    EXPECT_EQ(rootDestroyed.calls, 0);  // the root is linked nowhere: no destroy event
    EXPECT_EQ(windowDestroyed.calls, 1);
    EXPECT_EQ(TeardownCounted::g_alive, 0);  // its own members are released
}

// Runs under ASan in CI: nothing of the window leaks and its posted records never run.
TEST_F(TeardownTest, DeletingALargeWindowReleasesEverythingAndItsPostsNeverRun) {
    YControl* window = MakeWindow(400, 300);
    Listener changes;
    Listener keys;
    std::vector<YControl*> controls;
    for (int32_t p = 0; p < 100; ++p) {
        auto* panel = new YPlainControl(window, "panel");
        controls.push_back(panel);
        for (int32_t c = 0; c < 99; ++c) controls.push_back(new YPlainControl(panel, "c"));
    }
    ASSERT_EQ(window->CountDescendants(), 10000);
    int32_t i = 0;
    for (YControl* control : controls) {
        // Has to come before PostOnChange, which queues nothing for a control nobody listens to;
        // the count of 20000 below relies on it.
        control->OnChange.Connect(&changes, &Listener::On);
        control->KeyShortcuts.ConnectRecord(&keys, &Listener::OnKey, {65, 0},
                                            YShortcutPayload::Owned(2, std::make_unique<TeardownCounted>()));
        control->Attachments().InsertObject(YAttachmentTable::MakeTag("TEST"), std::make_unique<TeardownCounted>());
        if (i % 10 == 0) control->AddStateItem(std::make_unique<CountedCommand>());
        control->PostOnChange();
        KeyShortcutArgs key;
        key.key = 65;
        control->KeyShortcuts.Post(&GlobalEventQueue(), key,
                                   YShortcutPayload::Owned(2, std::make_unique<TeardownCounted>()));
        // A listener of its own that the control drops as a receiver.
        if (i % 10 == 0) window->OnChange.Connect(control, &YControl::CallActualise);
        ++i;
    }
    // Two records for each of the 100 + 100 * 99 = 10000 controls: one change and one key.
    EXPECT_EQ(GlobalEventQueue().Count(), 20000);
    // Three objects a control (the payload of the connection, the attachment, the payload of the
    // posted key), and a command on every tenth: 30000 + 1000.
    EXPECT_EQ(TeardownCounted::g_alive, 10000 * 3 + 1000);

    delete window;
    // The records leave the queue with their controls, without being run; they would otherwise
    // point at deleted senders.
    EXPECT_EQ(GlobalEventQueue().Count(), 0);
    EXPECT_EQ(TeardownCounted::g_alive, 0);
    EXPECT_EQ(changes.ConnectionCount(), 0);
    EXPECT_EQ(keys.ConnectionCount(), 0);
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(changes.calls, 0);
    EXPECT_EQ(keys.calls, 0);
}

}  // namespace
