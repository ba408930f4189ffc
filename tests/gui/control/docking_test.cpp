// Detaching a control into its own window and docking it back at the same place.

#include <gtest/gtest.h>

#include "gui/control/docking.h"
#include "gui/window/window_system.h"
#include "tests/gui/control/control_fixture.h"

using namespace veltrane;

namespace {

using controltest::FixedLayout;
using controltest::GuiFixture;
using controltest::SolidControl;

// The window lays out a, b and c in one FixedLayout. page is b, so its layout index is 1, and
// inner is a child of page that shows whether focus and top window follow the move. One DockRecord
// serves every detach and restore of a test, because it also carries the floating position over to
// the next detach.
class DockingTest : public ::testing::Test, public GuiFixture {
protected:
    void SetUp() override {
        window = MakeWindow(200, 100);
        // The unique_ptr on the next line hands ownership to the window, so this raw pointer is
        // only for looking at the layout and must not be deleted here.
        layout = new FixedLayout(*window);
        window->AddLayout(std::unique_ptr<YLayout>(layout));
        for (const char* name : {"a", "b", "c"}) {
            auto* control = new SolidControl(window, name);
            control->SetSize(30, 20);
            layout->AddControl(*control);
            controls.push_back(control);
        }
        page = controls[1];
        page->SetContentType(YControl::kPanel);
        page->SetCaptionType(1);
        inner = new SolidControl(page, "inner");
        inner->SetSize(10, 10);
    }
    // Reads the position from the window system's server rather than from the control. It needs a
    // detached control: a docked one has no native window and Native() is null.
    YPixelPoint FrameOf(YControl* control) {
        const auto frame = system->Server().Frame(control->Native()->handle);
        return {frame.left, frame.top};
    }

    YControl* window = nullptr;
    FixedLayout* layout = nullptr;
    std::vector<YControl*> controls;
    YControl* page = nullptr;
    YControl* inner = nullptr;
    DockRecord record;
};

TEST_F(DockingTest, DetachAndRestoreAtTheSameLayoutIndex) {
    // Focus starts inside the page, so the check after the detach can show that the window let go
    // of a focus that moved out with it.
    inner->SetFocus();
    page->Detach(record, window, YString("Page"));
    EXPECT_EQ(record.parent, window);
    EXPECT_EQ(record.layout, layout);
    EXPECT_EQ(record.index, 1);
    EXPECT_FALSE(record.wasClient);
    EXPECT_EQ(record.contentType, YControl::kPanel);
    EXPECT_EQ(record.captionType, 1);
    EXPECT_EQ(record.window, page);
    // A shown window of its own, owned by the window it left, which forgot it.
    EXPECT_TRUE(page->IsTopWindow());
    EXPECT_EQ(page->Parent(), root.get());
    EXPECT_EQ(page->OwnerWindow(), window);
    ASSERT_NE(page->Native(), nullptr);
    EXPECT_TRUE(system->IsWindowVisible(page->Native()->handle));
    EXPECT_EQ(layout->Controls(), (std::vector<YControl*>{controls[0], controls[2]}));
    EXPECT_NE(window->FocusControl(), inner);
    EXPECT_EQ(inner->TopWindow(), page);

    // Moves the native window itself, so the restore has to read 40, 30 back from it into the
    // record.
    system->MoveWindow(page->Native()->handle, 40, 30);
    page->RestoreDocked(record);
    // A null window marks the record as used up, while its position and size stay for the next
    // detach.
    EXPECT_EQ(record.window, nullptr);
    EXPECT_FALSE(page->IsTopWindow());
    EXPECT_EQ(page->Native(), nullptr);
    EXPECT_EQ(page->Parent(), window);
    EXPECT_EQ(page->OwnerWindow(), nullptr);
    EXPECT_EQ(page->ContentType(), YControl::kPanel);
    EXPECT_EQ(page->CaptionType(), 1);
    EXPECT_EQ(layout->Controls(), controls);
    EXPECT_EQ(inner->TopWindow(), window);
    EXPECT_EQ(record.x, 40);
    EXPECT_EQ(record.y, 30);
    EXPECT_GT(record.width, 0);
    Repaint(window);  // the window paints the docked control again
    EXPECT_GT(static_cast<SolidControl*>(inner)->paints.load(), 0);

    // The next detach comes back where the window was.
    page->Detach(record, window, YString("Page"));
    EXPECT_EQ(FrameOf(page), (YPixelPoint{40, 30}));
    page->RestoreDocked(record);
    EXPECT_EQ(layout->Controls(), controls);
}

TEST_F(DockingTest, AClientControlComesBackAsTheClient) {
    window->SetClientControl(controls[2]);
    // Taken out of the layout so that the client role is the one place that holds it. The record
    // then has no layout, and the restore has to go by wasClient.
    layout->Remove(*controls[2]);
    controls[2]->Detach(record, window, YString("Client"));
    EXPECT_TRUE(record.wasClient);
    EXPECT_EQ(record.layout, nullptr);
    EXPECT_EQ(window->ClientControl(), nullptr);
    controls[2]->RestoreDocked(record);
    EXPECT_EQ(window->ClientControl(), controls[2]);
    EXPECT_EQ(controls[2]->owningLayout, nullptr);
}

TEST_F(DockingTest, RestoringWithAnotherRecordOrTwiceDoesNothing) {
    page->Detach(record, window, YString("Page"));
    // A fresh record names no window, so it does not match page, which has to stay detached.
    DockRecord other;
    page->RestoreDocked(other);
    EXPECT_TRUE(page->IsTopWindow());
    page->Detach(record, window, YString("Again"));  // already detached
    EXPECT_EQ(page->Parent(), root.get());
    page->RestoreDocked(record);
    // The first restore cleared record.window, so this one must not insert page into the layout a
    // second time.
    page->RestoreDocked(record);
    EXPECT_EQ(page->Parent(), window);
    EXPECT_EQ(layout->Controls(), controls);
}

}  // namespace
