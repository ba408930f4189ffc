// The manager window as a desktop window on the headless server: the GUI scale stops where the
// window still fits its work area and keeps the window whole around its centre, a scale-down
// shrinks it again, a work area narrower than the content gives a window of the work area's width,
// and the maximised state is the desktop's, which blocks the scale commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/caption/caption.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/basic/static_texts.h"
#include "platform/display/headless_server.h"
#include "tests/app/manager/manager_window_fixture.h"
#include "xml/module/library_subsystems.h"
#include "xml/resources/resource_library.h"

using namespace veltrane;

namespace {

using namespace managertest;
using veltrane::platform::display::HeadlessServer;
using veltrane::platform::display::Monitor;
using veltrane::platform::display::ScreenRect;
using veltrane::platform::display::WindowState;


bool Inside(const ScreenRect& frame, const ScreenRect& area) {
    return frame.left >= area.left && frame.top >= area.top && frame.right <= area.right && frame.bottom <= area.bottom;
}

class ManagerDesktopTest : public ManagerWindowTest {
protected:
    HeadlessServer& Headless() { return dynamic_cast<HeadlessServer&>(system->Server()); }
    ScreenRect Frame() { return Headless().Frame(window->Native()->handle); }
    /// The window's frame as "left,top right,bottom", for the messages of failed checks.
    std::string FrameText() {
        const ScreenRect frame = Frame();
        return std::to_string(frame.left) + "," + std::to_string(frame.top) + " " + std::to_string(frame.right) + "," +
               std::to_string(frame.bottom);
    }
    /// The server's only screen from now on: `width` by `height` pixels with a panel of 40 at its
    /// bottom.
    Monitor UseScreen(int32_t width, int32_t height) {
        Monitor monitor;
        monitor.bounds = {0, 0, width - 1, height - 1};
        monitor.usable = {0, 0, width - 1, height - 41};
        Headless().SetMonitors({monitor});
        return monitor;
    }
};

TEST_F(ManagerDesktopTest, ScaleStopsWhereTheWindowStillFitsAndKeepsItWhole) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    const std::unique_ptr<YTexturedStyle> style = BuiltInStyle();
    window->SetStyle(style.get());
    window->ShowWindow();
    const int32_t width = window->Width(), height = window->Height();
    // A screen a quarter wider than the window at scale 1 (and tall enough): 1.3 would not fit.
    const Monitor monitor = UseScreen(width * 5 / 4, height * 3);
    window->MoveWindowTo(0, 0);

    for (int32_t press = 0; press < 10; ++press) {
        window->OnScaleUp();
    }
    EXPECT_GE(window->guiScale, 1.1);
    EXPECT_LE(window->guiScale, 1.2);
    EXPECT_NE(Log().find("Scale kept, the window would not fit the screen at "), std::string::npos);
    EXPECT_EQ(Attribute(window->model.packageSettings, "Scale"), Ascii(YString::FromDouble(window->guiScale, 1)));
    EXPECT_TRUE(Inside(Frame(), monitor.usable)) << FrameText();
    EXPECT_GT(window->Width(), width);

    // A step up refused at the top says so in the status line and leaves the window where it is.
    const double top = window->guiScale;
    const ScreenRect atTop = Frame();
    window->OnScaleUp();
    EXPECT_DOUBLE_EQ(window->guiScale, top);
    EXPECT_EQ(Frame(), atTop) << FrameText();
    ASSERT_NE(window->statusText, nullptr);
    EXPECT_NE(Ascii(ItemText::Get(window->statusText->GetCaption(nullptr, 0, 0).Get())).find("would not fit the screen"),
              std::string::npos);
    // One step down, and up again: the window fitted there, so it goes back.
    window->OnScaleDown();
    EXPECT_LT(window->guiScale, top);
    window->OnScaleUp();
    EXPECT_DOUBLE_EQ(window->guiScale, top);

    // Down again: the window shrinks to its new natural size around its centre.
    const ScreenRect big = Frame();
    window->OnScaleDown();
    window->OnScaleDown();
    const ScreenRect small = Frame();
    EXPECT_LT(window->Width(), big.right - big.left + 1);
    EXPECT_EQ(window->Width(), window->MinWidth());
    EXPECT_TRUE(Inside(small, monitor.usable));
    EXPECT_NEAR((small.left + small.right) / 2, (big.left + big.right) / 2, 2);  // a pixel per step
    window->SetStyle(nullptr);
}

// The window's size does not follow the scale in proportion (borders, fonts and pictures keep
// sizes of their own): on a screen it just fits at 1.0, a step down and one up bring it back.
TEST_F(ManagerDesktopTest, AStepDownAndUpComesBackOnAScreenTheWindowJustFits) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    const std::unique_ptr<YTexturedStyle> style = BuiltInStyle();
    window->SetStyle(style.get());
    window->ShowWindow();
    window->ComputeMinimalSize();
    const int32_t width = window->MinWidth(), height = window->MinHeight();
    const Monitor monitor = UseScreen(width + 4, height * 2);
    window->MoveWindowTo(0, 0);
    window->OnScaleDown();
    EXPECT_DOUBLE_EQ(window->guiScale, 0.9);
    window->OnScaleUp();
    EXPECT_DOUBLE_EQ(window->guiScale, 1.0);
    EXPECT_EQ(window->MinWidth(), width);
    EXPECT_TRUE(Inside(Frame(), monitor.usable)) << FrameText();
    // 1.1 does not fit: refused, with the window's rectangle as it was.
    const ScreenRect before = Frame();
    window->OnScaleUp();
    EXPECT_DOUBLE_EQ(window->guiScale, 1.0);
    EXPECT_EQ(Frame(), before) << FrameText();
    window->SetStyle(nullptr);
}

TEST_F(ManagerDesktopTest, OpensAtAScaleThatFitsASmallScreen) {
    PublishCatalogue();
    // The program's style from the start, as the GUI's default style gives it to a new window.
    const std::unique_ptr<YTexturedStyle> style = BuiltInStyle();
    YControlStyle* const flat = GuiContext().defaultStyle;
    GuiContext().defaultStyle = style.get();
    ASSERT_EQ(Build(), "");
    window->ShowWindow();
    EXPECT_DOUBLE_EQ(window->guiScale, 1.0);
    const int32_t width = window->MinWidth(), height = window->MinHeight();
    const std::string stateFile = Ascii(window->WindowStateFilePath());
    window.reset();                      // closes the log, which the next window writes to again
    std::filesystem::remove(stateFile);  // a first start: no place kept from a window before
    LogFile.Open(managertest::Y(dir.File("log.txt")), YFileStream::kWrite | YFileStream::kCreate);

    // A screen a fifth narrower than the window at scale 1: a new start (no stored scale) opens
    // smaller, with every caption whole, instead of squeezing the content into the screen.
    const Monitor monitor = UseScreen(width * 4 / 5, height * 2);
    ASSERT_EQ(Build(), "");
    window->ShowWindow();
    EXPECT_LT(window->guiScale, 1.0);
    EXPECT_GE(window->guiScale, 0.7);
    EXPECT_NE(Log().find("Scale reduced to fit the screen: "), std::string::npos);
    EXPECT_LE(window->MinWidth(), width * 4 / 5);
    EXPECT_LE(window->Width(), width * 4 / 5);
    // Centred at its first show, at the size it has then.
    EXPECT_NEAR((Frame().top + Frame().bottom) / 2, (monitor.usable.top + monitor.usable.bottom) / 2, 2);
    EXPECT_TRUE(Inside(Frame(), monitor.usable)) << FrameText();
    window.reset();
    GuiContext().defaultStyle = flat;
}

TEST_F(ManagerDesktopTest, OpensWithinAWorkAreaNarrowerThanItsContent) {
    PublishCatalogue();
    // A screen narrower than the window's content even at the smallest scale (its grid and
    // action rows), with a panel at its bottom.
    const Monitor monitor = UseScreen(400, 900);
    ASSERT_EQ(Build(), "");
    window->ShowWindow();
    ASSERT_GT(window->MinWidth(), 400);
    EXPECT_EQ(window->Width(), 400);
    EXPECT_TRUE(Inside(Frame(), monitor.usable)) << FrameText();
    // The content is laid out in the window's width: the tab set's panel ends inside it.
    ASSERT_NE(window->tabsPanel, nullptr);
    EXPECT_LE(window->tabsPanel->Width(), 400);
    window->UpdateLayout();
    EXPECT_TRUE(Inside(Frame(), monitor.usable));
}

TEST_F(ManagerDesktopTest, MaximisedIsTheDesktopsStateAndBlocksScaling) {
    PublishCatalogue();
    ASSERT_EQ(Build(), "");
    window->ShowWindow();
    const ScreenRect normal = Frame();
    const ScreenRect area = system->GetWorkAreaOfWindow(window->Native()->handle);

    window->MaximizeWindow();
    while (system->PumpMessages() > 0) {
    }
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_EQ(Frame(), area);
    EXPECT_EQ(window->Width(), area.right - area.left + 1);  // the layout stretches with it
    const double scale = window->guiScale;
    window->OnScaleUp();
    EXPECT_DOUBLE_EQ(window->guiScale, scale);

    // The desktop restores it (its own command, not the caption button): the window follows.
    Headless().SetState(window->Native()->handle, WindowState::kNormal);
    while (system->PumpMessages() > 0) {
    }
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(Frame(), normal);
    EXPECT_EQ(window->Width(), normal.right - normal.left + 1);
}

}  // namespace
