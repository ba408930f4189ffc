// Top-level windows: creation, modal runs, closing, deactivation, popups and their placement.

#include <gtest/gtest.h>

#include "core/events/event_queue.h"
#include "gui/control/popup_window.h"
#include "gui/control/windows.h"
#include "tests/gui/control/control_fixture.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using controltest::FixedLayout;
using controltest::GuiFixture;
using veltrane::platform::display::Monitor;
using veltrane::platform::display::ScreenRect;
using veltrane::platform::display::ServerEvent;

class WindowTest : public ::testing::Test, public GuiFixture {
protected:
    WindowTest() { windows = std::make_unique<YWindows>(&guiLock, &styleLock); }
    ~WindowTest() override {
        system->SetModalRunHook(nullptr);
        root.reset();
        windows.reset();
    }
    ServerEvent Key(YControl* window, int32_t kind, int32_t key) {
        ServerEvent e;
        e.window = window->Native()->handle;
        e.kind = kind;
        e.key = key;
        return e;
    }
    YCriticalSection styleLock;
    std::unique_ptr<YWindows> windows;
};

TEST_F(WindowTest, CreateWindowTakesTheOwnersStyleAndLeavesSmallSizesToTheLayout) {
    YControl* owner = MakeWindow(200, 100);
    auto* dialog = new YPlainControl(root.get(), "dialog");
    dialog->SetContentType(YControl::kPanel);
    dialog->AddLayout(std::make_unique<FixedLayout>(*dialog, LayoutAccumulators{0, 0, 150, 80, 0, 0, 0, 0}));
    dialog->CreateWindow(owner, "Settings", 0, 1, 1, 0);
    EXPECT_EQ(dialog->ContentType(), YControl::kWindow);
    EXPECT_EQ(dialog->CaptionType(), 3);
    EXPECT_EQ(dialog->GetCaption(), YString("Settings"));
    EXPECT_EQ(dialog->OwnerWindow(), owner);
    EXPECT_EQ(owner->OwnedWindows(), (std::vector<YControl*>{dialog}));
    EXPECT_EQ(dialog->Width(), 150);  // from the layout
    EXPECT_EQ(dialog->Height(), 80);
    EXPECT_EQ(headless->Title(dialog->Native()->handle), "Settings");
    // Centred in the work area (1920 x 1040).
    EXPECT_EQ(dialog->WindowScreenPosition(), (YPixelPoint{(1920 - 150) / 2, (1040 - 80) / 2}));

    struct Case {
        int32_t type, expected;
    } cases[] = {{YControl::kEmpty, YControl::kEmpty},
                 {YControl::kNoBackground, YControl::kNoBackground},
                 {YControl::kMenu, YControl::kMenu},
                 {YControl::kStatic, YControl::kWindow}};
    for (const Case& c : cases) {
        auto* window = new YPlainControl(root.get(), "w");
        window->SetContentType(c.type);
        window->CreateWindow(nullptr, "w", 300, 200, 50, 40);
        EXPECT_EQ(window->ContentType(), c.expected);
        EXPECT_EQ(window->WindowScreenPosition(), (YPixelPoint{300, 200}));
        EXPECT_EQ(window->Width(), 50);
    }
    delete dialog;
    EXPECT_TRUE(owner->OwnedWindows().empty());
}

TEST_F(WindowTest, EscapeEndsAModalRunWithTwoAndPostsOnClose) {
    auto* box = new YPlainControl(root.get(), "box");
    box->CreateWindow(nullptr, "Box", 10, 10, 80, 40);
    system->SetModalRunHook(
        [&](veltrane::platform::display::WindowId) { headless->Inject(Key(box, InputEvent::kKeyDown, 27)); });
    struct Closed : YEventReceiver {
        void On(YEventArgs24& args) { sender = args.sender; }
        void* sender = nullptr;
    } closed;
    box->OnClose.Connect(&closed, &Closed::On);
    EXPECT_EQ(box->RunModal(), 2);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_FALSE(box->modal);
    EXPECT_EQ(closed.sender, nullptr);  // posted
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(closed.sender, box);

    box->closeOnEscape = false;  // then Escape does nothing and EndModal ends it
    system->SetModalRunHook([&](veltrane::platform::display::WindowId) {
        headless->Inject(Key(box, InputEvent::kKeyDown, 27));
        box->EndModal(7);
    });
    EXPECT_EQ(box->RunModal(), 7);

    YPlainControl loose(nullptr, "loose");
    EXPECT_EQ(loose.RunModal(), 2);  // no native window
}

TEST_F(WindowTest, CloseOnDeactivationWaitsOneHundredMillisecondsAfterTheStart) {
    auto* popup = new YPopupWindow(root.get(), "popup");
    popup->CreateWindow(nullptr, "", 10, 10, 40, 40);
    popup->ShowModalAsync();
    EXPECT_TRUE(popup->modal);
    EXPECT_FALSE(popup->CanMinimize());
    ServerEvent lost = Key(popup, InputEvent::kFocusLost, 0);
    headless->AdvanceClock(50);
    headless->Inject(lost);
    while (system->PumpMessages() > 0) {
    }
    EXPECT_TRUE(popup->modal);
    EXPECT_TRUE(popup->IsVisible());
    headless->AdvanceClock(60);
    headless->Inject(lost);
    while (system->PumpMessages() > 0) {
    }
    EXPECT_FALSE(popup->modal);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ(popup->modalResult, 2);
    EXPECT_TRUE(popup->CanMinimize());
}

// A window is mostly filled after it was created: it is centred again from the size it has when
// it is first shown (on the screen, or on its shown owner), and a shown window that grows stays
// whole on the screen.
TEST_F(WindowTest, AWindowFilledAfterItsCreationShowsCentredAndWholeOnTheScreen) {
    auto* window = new YPlainControl(root.get(), "manager");
    window->CreateWindow(nullptr, "Manager", 0, 0, 1, 1);
    // What its pages ask once they are built, laid out before the window shows.
    window->AddLayout(std::make_unique<FixedLayout>(*window, LayoutAccumulators{0, 0, 1518, 622, 0, 0, 0, 0}));
    window->LayoutWindow();
    window->ShowWindow();
    EXPECT_EQ(window->WindowScreenPosition(), (YPixelPoint{(1920 - 1518) / 2, (1040 - 622) / 2}));

    auto* dialog = new YPlainControl(root.get(), "dialog");
    dialog->CreateWindow(window, "Question", 0, 0, 1, 1);
    dialog->SetSize(300, 100);
    dialog->ShowWindow();
    const YPixelPoint owner = window->WindowScreenPosition();
    EXPECT_EQ(dialog->WindowScreenPosition(), (YPixelPoint{owner.x + (1518 - 300) / 2, owner.y + (622 - 100) / 2}));

    // Growing past the screen's edge moves it back inside.
    dialog->MoveWindowTo(1700, 900);
    dialog->AddLayout(std::make_unique<FixedLayout>(*dialog, LayoutAccumulators{0, 0, 400, 200, 0, 0, 0, 0}));
    dialog->LayoutWindow();
    const YPixelPoint at = dialog->WindowScreenPosition();
    EXPECT_LE(at.x + dialog->Width(), 1920);
    EXPECT_LE(at.y + dialog->Height(), 1040);
    delete dialog;
    delete window;
}

TEST_F(WindowTest, PopupsStayInTheWorkAreaOfTheMonitorUnderThePointer) {
    headless->SetMonitors({Monitor{{0, 0, 1919, 1079}, {0, 0, 1919, 1039}, 96.0},
                           Monitor{{1920, 0, 3199, 1023}, {1920, 30, 3199, 1023}, 96.0}});
    struct Case {
        YPixelPoint pointer, expected;
    } cases[] = {
        {{100, 100}, {100, 100}},
        {{1900, 1030}, {1920 - 60, 1040 - 30}},  // kept on the first monitor
        {{1930, 5}, {1930, 30}},                 // below the second monitor's panel
        {{3190, 1000}, {3200 - 60, 1024 - 30}},
    };
    for (const Case& c : cases) {
        auto* popup = new YPopupWindow(root.get(), "menu");
        popup->AddLayout(std::make_unique<FixedLayout>(*popup, LayoutAccumulators{0, 0, 60, 30, 0, 0, 0, 0}));
        popup->CreateWindow(nullptr, "", 10, 10, 0, 0);
        system->WarpPointer(c.pointer.x, c.pointer.y);
        popup->ShowAtCursor();
        EXPECT_EQ(popup->WindowScreenPosition(), c.expected) << c.pointer.x << "," << c.pointer.y;
        EXPECT_TRUE(popup->modal);
        windows->SetCurrentPopup(popup);
    }
    EXPECT_EQ(windows->Windows().size(), 1u);  // each popup replaced the one before

    // Below an owner control, centred on it.
    YControl* window = MakeWindow(300, 200);
    window->MoveWindowTo(100, 100);
    auto* field = new YPlainControl(window, "field");
    field->SetSize(100, 20);
    field->SetPosition(50, 60);
    auto* list = new YPlainControl(root.get(), "list");
    list->AddLayout(std::make_unique<FixedLayout>(*list, LayoutAccumulators{0, 0, 60, 30, 0, 0, 0, 0}));
    list->CreateWindow(window, "", 10, 10, 0, 0);
    list->PopupAtCursor(field, true);
    EXPECT_EQ(list->WindowScreenPosition(), (YPixelPoint{100 + 50 + 20, 100 + 60 + 20}));
    list->PopupAtCursor(field, false);
    EXPECT_EQ(list->WindowScreenPosition(), (YPixelPoint{170, 100 + 60 - 30}));
}

// After a rescale a window takes the larger of its new natural size and the size it had scaled
// as the style was (a zoom step zooms the window), at most its work area, around its centre.
TEST_F(WindowTest, ARescaleScalesTheWindowsSize) {
    const ScreenRect usable{0, 0, 1919, 1039};
    headless->SetMonitors({Monitor{{0, 0, 1919, 1079}, usable, 96.0}});
    auto* window = new YPlainControl(root.get(), "manager");
    window->windowStateFile = false;
    window->AddLayout(std::make_unique<FixedLayout>(*window, LayoutAccumulators{0, 0, 600, 400, 0, 0, 0, 0}));
    window->CreateWindow(nullptr, "Manager", 0, 0, 0, 0);
    window->ShowWindow();
    window->SetSize(800, 500);  // the user made it larger than its content needs
    struct Case {
        YPixelSize scaled, expected;
    } cases[] = {
        {{880, 550}, {880, 550}},      // a step up: the size it had, scaled
        {{480, 300}, {600, 400}},      // a step down below its content: its natural size
        {{2400, 1300}, {1920, 1040}},  // at most the work area
        {{}, {600, 400}},              // none given: the natural size, as before
    };
    for (const Case& c : cases) {
        window->FitAfterRescale({960, 520}, c.scaled);
        EXPECT_EQ(window->CurrentSize(), c.expected) << c.scaled.width;
        const ScreenRect frame = headless->Frame(window->Native()->handle);
        EXPECT_NEAR((frame.left + frame.right) / 2, 960, 1) << c.scaled.width;
        EXPECT_GE(frame.top, 0);
    }
}

TEST_F(WindowTest, DesktopWindowsNeverOpenLargerThanTheirWorkArea) {
    // A 1280 x 800 screen with a 40-pixel panel at its bottom.
    const ScreenRect usable{0, 0, 1279, 759};
    headless->SetMonitors({Monitor{{0, 0, 1279, 799}, usable, 96.0}});
    const auto inside = [&](YControl* window) {
        const ScreenRect frame = headless->Frame(window->Native()->handle);
        return frame.left >= usable.left && frame.top >= usable.top && frame.right <= usable.right &&
               frame.bottom <= usable.bottom;
    };
    struct Case {
        int32_t minWidth, minHeight;  // what the content asks for
        YPixelSize size;
        YPixelPoint position;  // centred in what is left of the work area
    } cases[] = {
        {1540, 650, {1280, 650}, {0, (760 - 650) / 2}},
        {1600, 900, {1280, 760}, {0, 0}},
        {300, 900, {300, 760}, {(1280 - 300) / 2, 0}},
        {600, 400, {600, 400}, {(1280 - 600) / 2, (760 - 400) / 2}},  // fits: as before
    };
    for (const Case& c : cases) {
        auto* window = new YPlainControl(root.get(), "manager");
        window->windowStateFile = false;  // each case opens as new, without the one before's state
        window->AddLayout(
            std::make_unique<FixedLayout>(*window, LayoutAccumulators{0, 0, c.minWidth, c.minHeight, 0, 0, 0, 0}));
        window->CreateWindow(nullptr, "Manager", 0, 0, 0, 0);
        window->ShowWindow();
        EXPECT_EQ((YPixelSize{window->Width(), window->Height()}), c.size) << c.minWidth << "x" << c.minHeight;
        EXPECT_EQ(window->WindowScreenPosition(), c.position) << c.minWidth << "x" << c.minHeight;
        EXPECT_TRUE(inside(window));
        // The desktop is not told a minimum that would keep the window beyond the screen.
        int32_t leastWidth = 0, leastHeight = 0;
        headless->MinimumSize(window->Native()->handle, leastWidth, leastHeight);
        EXPECT_LE(leastWidth, 1280);
        EXPECT_LE(leastHeight, 760);
        // Laid out again (a relayout, a rescale): it stays whole.
        window->LayoutWindow();
        window->FitAfterRescale({640, 380});
        EXPECT_TRUE(inside(window)) << c.minWidth << "x" << c.minHeight;
        delete window;
    }

    // A position and size saved on a bigger screen (a second monitor right of this one) are
    // brought back inside, before and after the first show.
    auto* window = new YPlainControl(root.get(), "manager");
    window->windowStateFile = false;
    window->AddLayout(std::make_unique<FixedLayout>(*window, LayoutAccumulators{0, 0, 1540, 650, 0, 0, 0, 0}));
    window->CreateWindow(nullptr, "Manager", 0, 0, 0, 0);
    YXmlNode state(YString("WindowState"));
    widgetxml::SetText(state, YHashedName::FromLiteral("WindowPos"), YString("2400,300"));
    widgetxml::SetText(state, YHashedName::FromLiteral("WindowSize"), YString("1800,1000"));
    window->LoadState(state);
    EXPECT_TRUE(inside(window));
    window->ShowWindow();
    EXPECT_EQ((YPixelSize{window->Width(), window->Height()}), (YPixelSize{1280, 760}));
    EXPECT_EQ(window->WindowScreenPosition(), (YPixelPoint{0, 0}));

    // Popups keep their size: their left and top edges go on the work area's, the rest beyond.
    auto* popup = new YPopupWindow(root.get(), "menu");
    popup->AddLayout(std::make_unique<FixedLayout>(*popup, LayoutAccumulators{0, 0, 1500, 60, 0, 0, 0, 0}));
    popup->CreateWindow(nullptr, "", 10, 10, 0, 0);
    system->WarpPointer(200, 100);
    popup->ShowAtCursor();
    EXPECT_EQ(popup->Width(), 1500);
    EXPECT_EQ(popup->WindowScreenPosition(), (YPixelPoint{0, 100}));
    windows->SetCurrentPopup(popup);
}

TEST_F(WindowTest, PopupButtonsEndThePopupWithTheirIndex) {
    auto* popup = new YPopupWindow(root.get(), "menu");
    popup->CreateWindow(nullptr, "", 10, 10, 40, 40);
    auto* item = new YPlainControl(popup, "item");
    item->Attachments().InsertValue(0, 3);
    item->LeftClickEvent.Connect(popup, &YPopupWindow::ValueMenuItemCallback);
    struct Result : YEventReceiver {
        void On(YEventArgs24& args) { value = args.value; }
        int64_t value = -1;
    } result;
    popup->ResultEvent.Connect(&result, &Result::On);
    popup->ShowModalAsync();
    YControlEventArgs click;
    click.sender = item;
    item->LeftClickEvent.ExecuteImmediately(click);
    EXPECT_EQ(result.value, 3);
    EXPECT_EQ(popup->modalResult, 3);
    EXPECT_FALSE(popup->IsVisible());
}

TEST_F(WindowTest, CloseRequestClosesOwnedWindowsFirstAndShowHideFollowTheWindow) {
    YControl* main = MakeWindow(100, 100);
    auto* tool = new YPlainControl(root.get(), "tool");
    tool->CreateWindow(main, "Tool", 20, 20, 30, 30);
    main->ShowWindow();
    tool->ShowWindow();
    EXPECT_TRUE(headless->IsVisible(tool->Native()->handle));
    EXPECT_TRUE(main->active);
    main->Close();
    EXPECT_FALSE(tool->IsVisible());
    EXPECT_FALSE(main->IsVisible());
    EXPECT_FALSE(headless->IsVisible(main->Native()->handle));
    main->MaximizeWindow();
    EXPECT_TRUE(main->IsMaximized());
    main->RestoreWindow();
    EXPECT_FALSE(main->IsMaximized());
}

// The keyboard focus goes where a person expects it on a desktop: to a window shown or clicked,
// and back to the owner when a tool or modal window closes.
TEST_F(WindowTest, ShownAndClickedWindowsTakeTheKeysAndAClosingOneGivesThemBack) {
    YControl* main = MakeWindow(200, 100);
    main->ShowWindow();
    EXPECT_EQ(headless->Foreground(), main->Native()->handle);
    auto* tool = new YPlainControl(root.get(), "tool");
    tool->CreateWindow(main, "Tool", 20, 20, 60, 40);
    tool->ShowModalAsync();
    EXPECT_EQ(headless->Foreground(), tool->Native()->handle);
    Inject(main, InputEvent::kLeftDown, 150, 80);
    Inject(main, InputEvent::kLeftUp, 150, 80);
    EXPECT_EQ(headless->Foreground(), main->Native()->handle);
    Inject(tool, InputEvent::kLeftDown, 5, 5);
    Inject(tool, InputEvent::kLeftUp, 5, 5);
    EXPECT_EQ(headless->Foreground(), tool->Native()->handle);
    tool->EndModal(2);
    EXPECT_FALSE(tool->IsVisible());
    EXPECT_EQ(headless->Foreground(), main->Native()->handle);
    EXPECT_TRUE(main->active);
}

}  // namespace
