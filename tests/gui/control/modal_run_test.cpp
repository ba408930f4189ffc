// A modal run takes the input of the windows that own it: their buttons take no click meanwhile,
// the handler that started the run cannot start it again, the modal window stays above its owner
// and flashes its frame when the owner is clicked.

#include <gtest/gtest.h>

#include <functional>

#include "core/events/event_queue.h"
#include "gui/control/windows.h"
#include "gui/widgets/basic/button.h"
#include "tests/gui/control/control_fixture.h"

using namespace veltrane;

namespace {

using controltest::GuiFixture;
using veltrane::platform::display::ServerEvent;
using veltrane::platform::display::WindowId;

constexpr uint32_t kFrame = 0xFFFFB000;  // the attention frame's colour

class ModalRunTest : public ::testing::Test, public GuiFixture {
protected:
    ModalRunTest() { windows = std::make_unique<YWindows>(&guiLock, &styleLock); }
    ~ModalRunTest() override {
        system->SetModalRunHook(nullptr);
        root.reset();
        windows.reset();
    }

    /// A press and a release in the middle of the control, through the server.
    void ClickOn(YControl& control) {
        const YPixelPoint at = control.WindowPosition();
        for (int32_t kind : {InputEvent::kLeftDown, InputEvent::kLeftUp})
            Inject(control.TopWindow(), kind, at.x + control.Width() / 2, at.y + control.Height() / 2);
    }
    void Pump() {
        while (system->PumpMessages() > 0) {
        }
    }
    /// The colour the window last presented at (x, y).
    uint32_t PresentedAt(YControl& window, int32_t x, int32_t y) {
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> image = headless->Presented(window.Native()->handle, width, height);
        return x < width && y < height ? image[static_cast<size_t>(y) * width + x] | 0xFF000000u : 0;
    }

    YCriticalSection styleLock;
    std::unique_ptr<YWindows> windows;
};

/// The owner's button opens a modal list window, as "Uninstall addons" does.
struct ListOpener : YEventReceiver {
    YControl* owner = nullptr;
    int32_t runs = 0;   // handler calls
    int32_t depth = 0;  // handler calls running now
    int32_t deepest = 0;
    int32_t result = -1;
    std::function<void(YControl& list)> built;
    void OnClick(YEventArgs32B&) {
        ++runs;
        ++depth;
        deepest = std::max(deepest, depth);
        YPlainControl list(GuiContext().rootContainer, "list");
        list.CreateWindow(owner, "Uninstall addons", 400, 300, 120, 80);
        if (built) built(list);
        result = list.RunModal();
        --depth;
    }
};

TEST_F(ModalRunTest, TheOwnersButtonsTakeNoClickAndTheHandlerStartsNoSecondRunOfItself) {
    YControl* owner = MakeWindow(300, 200);
    owner->ShowWindow();
    auto* uninstall = new YButton(owner, "uninstall", YCaptionRef(YString("Uninstall addons"), 24));
    uninstall->SetSize(100, 24);
    uninstall->SetPosition(20, 100);
    ListOpener opener;
    opener.owner = owner;
    uninstall->clickEvent.Connect(&opener, &ListOpener::OnClick);

    YControl* list = nullptr;
    opener.built = [&](YControl& shown) { list = &shown; };
    WindowId listWindow = 0;
    bool modalWhileShown = false;
    WindowId ownerOfList = 0;
    WindowId topWhileShown = 0;
    int32_t nested = -1;
    int32_t pendingAfterClick = -1;
    system->SetModalRunHook([&](WindowId window) {
        listWindow = window;
        modalWhileShown = headless->IsModal(window);
        ownerOfList = headless->OwnerOf(window);
        // A click on the button under the list is refused: nothing is posted beside the second
        // click of the two made before.
        ClickOn(*uninstall);
        pendingAfterClick = uninstall->clickEvent.PendingCount();
        // The second click of a quick double click was queued behind the first: the frame tick
        // inside the run must not start the handler again.
        GlobalEventQueue().ExecutePending();
        topWhileShown = headless->StackingOrder().back();
        // The list cannot run twice at once either.
        nested = list != nullptr ? list->RunModal() : -1;
        system->EndModalLoop(window, 2);
    });
    {
        ScopedLock hold(guiLock);
        ClickOn(*uninstall);
        ClickOn(*uninstall);
        GlobalEventQueue().ExecutePending();
    }
    EXPECT_EQ(pendingAfterClick, 1);
    EXPECT_EQ(opener.runs, 1);
    EXPECT_EQ(opener.deepest, 1);
    EXPECT_EQ(opener.result, 2);
    EXPECT_NE(listWindow, 0u);
    EXPECT_TRUE(modalWhileShown);
    EXPECT_EQ(ownerOfList, owner->Native()->handle);
    EXPECT_EQ(topWhileShown, listWindow);
    EXPECT_EQ(nested, 0);

    // Once the run ended the button answers again and the handler runs anew.
    {
        ScopedLock hold(guiLock);
        ClickOn(*uninstall);
        GlobalEventQueue().ExecutePending();
    }
    EXPECT_EQ(opener.runs, 2);
    EXPECT_EQ(opener.deepest, 1);
}

TEST_F(ModalRunTest, AClickOnTheOwnerRaisesTheModalWindowAndFlashesItsFrame) {
    YControl* owner = MakeWindow(300, 200);
    owner->ShowWindow();
    auto* box = new YPlainControl(root.get(), "box");
    box->CreateWindow(owner, "Question", 400, 300, 120, 80);
    std::vector<uint32_t> edges;  // the box's top-left pixel after each step
    bool ownerFocused = true;
    system->SetModalRunHook([&](WindowId window) {
        box->UpdateWindow();
        Pump();
        edges.push_back(PresentedAt(*box, 0, 0));
        // Another program raised the owner; a click on it brings the box back and flashes it.
        headless->Raise(owner->Native()->handle);
        Inject(owner, InputEvent::kLeftDown, 10, 10);
        Inject(owner, InputEvent::kLeftUp, 10, 10);
        edges.push_back(PresentedAt(*box, 0, 0));
        ownerFocused = system->GetForegroundWindow() == owner->Native()->handle;
        for (int32_t phase = 1; phase < 6; ++phase) {
            headless->AdvanceClock(80);
            Pump();
            edges.push_back(PresentedAt(*box, 0, 0));
        }
        EXPECT_EQ(headless->StackingOrder().back(), window);
        system->EndModalLoop(window, 1);
    });
    {
        ScopedLock hold(guiLock);
        EXPECT_EQ(box->RunModal(), 1);
    }
    ASSERT_EQ(edges.size(), 7u);
    EXPECT_FALSE(ownerFocused);
    EXPECT_NE(edges[0], kFrame);
    // Three flashes: the frame in the odd phases, the window's own pixels in the even ones.
    EXPECT_EQ(edges, (std::vector<uint32_t>{edges[0], kFrame, edges[0], kFrame, edges[0], kFrame, edges[0]}));
    // Ended, the run leaves the owner answering and the box no longer modal.
    EXPECT_FALSE(headless->IsModal(box->Native()->handle));
    EXPECT_EQ(system->ModalWindowOver(owner->Native()->handle), 0u);
    delete box;
}

}  // namespace
