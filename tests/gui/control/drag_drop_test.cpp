// Drag-and-drop through injected input: over, drop, refusal, Escape and a source that goes away.

#include <gtest/gtest.h>

#include "tests/gui/control/control_fixture.h"

using namespace veltrane;

namespace {

using controltest::GuiFixture;
using controltest::SolidControl;

constexpr int32_t kEscape = 27;

struct Finish {
    YControl* target;
    void* data;
    YPixelPoint point;
    bool accepted;
};

/// Starts a drag of its payload when pressed; records how the drag finished.
class Source : public SolidControl {
public:
    using SolidControl::SolidControl;
    // The drag starts on the press itself, without waiting for a move, and the base class still
    // gets the event afterwards. The payload travels as a plain address into this control, so it
    // is valid only while the source lives.
    bool OnEvent(InputEvent& event) override {
        if (event.kind == InputEvent::kLeftDown) StartDragDrop(&payload);
        return SolidControl::OnEvent(event);
    }
    // Each end of a drag adds one entry, so the size of the vector also shows an end reported
    // twice or not at all.
    void DragFinished(YControl* target, void* data, YPixelPoint point, bool accepted) override {
        finished.push_back({target, data, point, accepted});
    }
    int payload = 7;
    std::vector<Finish> finished;
};

/// Takes the drop when `accepts`; records the points it was asked about.
class Target : public SolidControl {
public:
    using SolidControl::SolidControl;
    // The answer steers the search: false passes the question on to the parent. The point arrives
    // in this control's own coordinates.
    bool DragOver(YControl* source, void* data, YPixelPoint point) override {
        overs.push_back(point);
        lastSource = source;
        lastData = data;
        return accepts;
    }
    // Has an answer of its own, so a control can agree while the pointer is over it and still
    // refuse the release.
    bool Drop(YControl*, void*, YPixelPoint point) override {
        drops.push_back(point);
        return acceptsDrop;
    }
    bool accepts = true;
    bool acceptsDrop = true;
    YControl* lastSource = nullptr;
    void* lastData = nullptr;
    std::vector<YPixelPoint> overs;
    std::vector<YPixelPoint> drops;
};

class DragDropTest : public ::testing::Test, public GuiFixture {
protected:
    // In window coordinates the source covers 0 to 39 both ways, the target starts at 100, 20 and
    // the child at 110, 30. The child spans 20 pixels, so 115, 35 and 120, 40 both hit it first.
    void SetUp() override {
        window = MakeWindow(200, 100);
        source = new Source(window, "source");
        source->SetSize(40, 40);
        target = new Target(window, "target");
        target->SetPosition(100, 20);
        target->SetSize(60, 60);
        child = new Target(target, "child");  // refuses: the drop goes to its parent
        child->accepts = false;
        child->SetPosition(10, 10);
        child->SetSize(20, 20);
    }
    // Hides the fixture's method of the same name, hence the qualified call, and fixes the window.
    // A key event can leave the point at 0, 0.
    void Inject(int32_t kind, int32_t x = 0, int32_t y = 0, int32_t key = 0) {
        GuiFixture::Inject(window, kind, x, y, key);
    }

    YControl* window = nullptr;
    Source* source = nullptr;
    Target* target = nullptr;
    Target* child = nullptr;
};

TEST_F(DragDropTest, TheReleaseDropsOnTheNearestControlThatAcceptsIt) {
    Inject(InputEvent::kLeftDown, 5, 5);
    EXPECT_EQ(YControl::DragSource(), source);
    // For the child this is 115 - 110 = 5 and 35 - 30 = 5; for its parent it is 115 - 100 = 15 and
    // 35 - 20 = 15.
    Inject(InputEvent::kMove, 115, 35);  // over the child, which refuses: its parent is asked
    ASSERT_EQ(child->overs.size(), 1u);
    EXPECT_EQ(child->overs[0], (YPixelPoint{5, 5}));
    ASSERT_EQ(target->overs.size(), 1u);
    EXPECT_EQ(target->overs[0], (YPixelPoint{15, 15}));
    EXPECT_EQ(target->lastSource, source);
    EXPECT_EQ(target->lastData, &source->payload);

    // Still over the refusing child, so the drop climbs to the target at 120 - 100 = 20 and 40 -
    // 20 = 20.
    Inject(InputEvent::kLeftUp, 120, 40);
    ASSERT_EQ(target->drops.size(), 1u);
    EXPECT_EQ(target->drops[0], (YPixelPoint{20, 20}));
    ASSERT_EQ(source->finished.size(), 1u);
    EXPECT_EQ(source->finished[0].target, target);
    EXPECT_EQ(source->finished[0].data, &source->payload);
    EXPECT_TRUE(source->finished[0].accepted);
    EXPECT_EQ(YControl::DragSource(), nullptr);
    // The end of the drag must also undo the press and the mouse capture, or the source would go
    // on looking pressed and receiving the mouse.
    EXPECT_FALSE(source->pressedLeft);
    EXPECT_EQ(window->CaptureControl(), nullptr);
}

TEST_F(DragDropTest, ARefusedDropOrNoTargetFinishesUnaccepted) {
    target->acceptsDrop = false;
    Inject(InputEvent::kLeftDown, 5, 5);
    // No move comes before this release, so the release has to find the target by itself. A
    // refused drop still names the target it was offered to.
    Inject(InputEvent::kLeftUp, 120, 30);
    ASSERT_EQ(source->finished.size(), 1u);
    EXPECT_EQ(source->finished[0].target, target);
    EXPECT_FALSE(source->finished[0].accepted);

    Inject(InputEvent::kLeftDown, 5, 5);
    // x = 60 lies right of the source and left of the target, so the finish reports a null target.
    Inject(InputEvent::kLeftUp, 60, 90);  // over nothing that takes drops
    ASSERT_EQ(source->finished.size(), 2u);
    EXPECT_EQ(source->finished[1].target, nullptr);
    EXPECT_FALSE(source->finished[1].accepted);
}

TEST_F(DragDropTest, EscapeCancelsWithAcceptedFalse) {
    Inject(InputEvent::kLeftDown, 5, 5);
    Inject(InputEvent::kMove, 20, 10);
    Inject(InputEvent::kKeyDown, 0, 0, kEscape);
    ASSERT_EQ(source->finished.size(), 1u);
    EXPECT_EQ(source->finished[0].target, nullptr);
    EXPECT_FALSE(source->finished[0].accepted);
    // The key event was injected at 0, 0, so this point can only come from the last move.
    EXPECT_EQ(source->finished[0].point, (YPixelPoint{20, 10}));
    EXPECT_EQ(YControl::DragSource(), nullptr);
    EXPECT_TRUE(window->IsVisible());  // the Escape ended the drag, not the window

    Inject(InputEvent::kLeftUp, 120, 30);  // the release after it drops nothing
    EXPECT_TRUE(target->drops.empty());
    EXPECT_EQ(source->finished.size(), 1u);
}

TEST_F(DragDropTest, ASourceDestroyedDuringTheDragEndsIt) {
    Inject(InputEvent::kLeftDown, 5, 5);
    // From here the fixture's source pointer dangles and must not be read. The drag has to forget
    // the control as well, or the release below would call into a deleted object.
    delete source;
    EXPECT_EQ(YControl::DragSource(), nullptr);
    Inject(InputEvent::kLeftUp, 120, 30);
    EXPECT_TRUE(target->drops.empty());
}

}  // namespace
