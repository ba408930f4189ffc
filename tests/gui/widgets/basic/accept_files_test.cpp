/*
 * Tests that files dropped on a window reach the control that accepts them and raise its event
 * with the paths unchanged. A drop is either injected as a server event at a window position or
 * handed straight to AcceptFiles, whose result tells whether it was taken. A control that takes no
 * drops passes them on to its parent.
 */
#include "gui/widgets/basic/accept_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/window_server.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

using veltrane::platform::display::ServerEvent;
using widgettest::WidgetTest;

namespace {

using DropTarget = YControlAcceptFilesT<YPlainControl>;

/// Keeps what each OnFilesDropped raise carried.
struct DropLog : YEventReceiver {
    void OnDrop(YEventArgs32B& args) {
        ++raises;
        sender = args.sender;
        queued = args.queue != nullptr;
        value = args.value;
        // The event carries a plain pointer to the list, so the paths are copied to be checked
        // after the raise.
        files = *static_cast<const std::vector<YString>*>(args.object);
    }
    int32_t raises = 0;
    void* sender = nullptr;
    // queued and value start with the opposite of what the test expects, so the checks can't pass
    // unless OnDrop ran.
    bool queued = true;
    int64_t value = -1;
    std::vector<YString> files;
};

class AcceptFilesTest : public WidgetTest {
protected:
    // x and y are window coordinates; the target covers 10 to 60 in both directions.
    void Drop(YControl* window, int32_t x, int32_t y, std::vector<std::string> files) {
        ServerEvent drop;
        drop.type = ServerEvent::kDropFiles;
        drop.x = x;
        drop.y = y;
        drop.files = std::move(files);
        InjectInput(window, drop);
    }
};

}  // namespace

TEST_F(AcceptFilesTest, DroppedFilesRaiseTheEventOnlyOnAnEnabledTarget) {
    YControl* window = MakeWindow(100, 100);
    auto* target = new DropTarget(window, "target");
    target->SetSize(50, 50);
    target->SetPosition(10, 10);
    target->acceptsDrops = true;
    auto* child = new YPlainControl(target, "child");  // not marked: its drops reach the target
    child->SetSize(10, 10);
    DropLog log;
    target->OnFilesDropped.Connect(&log, &DropLog::OnDrop);

    // The paths arrive as they were dropped, also ones that lead elsewhere.
    Drop(window, 15, 15, {"/tmp/a.wav", "/tmp/../etc/b.aif", "c.yproduct"});
    ASSERT_EQ(log.raises, 1);
    // sender is an untyped pointer, so the target is first converted to YControl*, as a base class
    // can lie at another address than the whole object.
    EXPECT_EQ(log.sender, static_cast<YControl*>(target));
    EXPECT_FALSE(log.queued);
    EXPECT_EQ(log.value, 0);
    ASSERT_EQ(log.files.size(), 3u);
    EXPECT_EQ(log.files[1], YString("/tmp/../etc/b.aif"));

    // Disabled (itself or through its parent): refused, no event.
    target->SetEnabled(false);
    Drop(window, 15, 15, {"/tmp/a.wav"});
    EXPECT_FALSE(target->AcceptFiles({YString("/tmp/a.wav")}, {0, 0}));
    target->SetEnabled(true);
    window->SetEnabled(false);
    // The target itself is enabled again here; its disabled parent alone is enough to refuse.
    EXPECT_FALSE(target->AcceptFiles({YString("/tmp/a.wav")}, {0, 0}));
    window->SetEnabled(true);
    EXPECT_EQ(log.raises, 1);

    // An empty list is refused; without listeners a drop still counts as taken.
    EXPECT_FALSE(target->AcceptFiles({}, {0, 0}));
    // The child hands the list to the target, which accounts for the second raise.
    EXPECT_TRUE(child->AcceptFiles({YString("x")}, {1, 1}));
    EXPECT_EQ(log.raises, 2);
    target->OnFilesDropped.RemoveListener(&log);
    EXPECT_TRUE(target->AcceptFiles({YString("x")}, {1, 1}));
}
