/*
 * Takes the process-wide GUI through one whole life on a headless server: started by the first
 * module, shared by a second, gone with the last. In between, a modal box shows how a run without
 * a user is answered. The closing calls reset the global registries, which outlive the modules.
 */
#include <gtest/gtest.h>

#include "core/text/utf8_codec.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_system.h"
#include "gui/window/windows.h"
#include "platform/display/headless_server.h"
#include "xml/module/library_subsystems.h"

namespace {

TEST(WindowsModuleTest, TheGuiStartsWithTheFirstModuleAndHeadlessModalRunsAnswerAtOnce) {
    // Has to come before the first module, whose construction starts the GUI.
    YWindowsModule::SetWindowServerFactory(
        [] { return std::make_unique<veltrane::platform::display::HeadlessServer>(); });
    {
        YWindowsModule module;
        {
            YWindowsModule second;  // shares the GUI
            EXPECT_EQ(GuiContext().windowSystem != nullptr, true);
        }
        // The second module has ended here, and the GUI must survive that.
        ASSERT_NE(Gui(), nullptr);
        ASSERT_NE(GuiContext().rootContainer, nullptr);
        ASSERT_NE(GuiContext().windowSystem, nullptr);
        EXPECT_NE(GuiContext().defaultStyle, nullptr);
        EXPECT_TRUE(GuiContext().rootContainer->IsRootContainer());
        EXPECT_TRUE(Gui()->Running());  // the frame tick
        EXPECT_EQ(GlobalGuiSettings().enable, 0);  // headless
        YCaptionRef caption(YString("x"), 24);
        EXPECT_NE(dynamic_cast<const YCaption*>(caption.Get()), nullptr);

        auto* box = new YPlainControl(GuiContext().rootContainer, "box");
        box->SetModule(&module);
        box->CreateWindow(nullptr, "Note", 10, 10, 60, 30);
        // RunModal returns 2 without waiting, and the silent log gains one line made of the title
        // and that result.
        EXPECT_EQ(box->RunModal(), 2);
        auto log = Gui()->SilentLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(ToNative(log[0]), "Note -> 2");
    }
    EXPECT_EQ(Gui(), nullptr);
    EXPECT_EQ(GuiContext().rootContainer, nullptr);
    EXPECT_EQ(GuiContext().windowSystem, nullptr);
    YWindowsModule::SetWindowServerFactory(nullptr);
    ClearModuleRegistry();
    LibrarySubsystems::Instance().Shutdown();
    SetCaptionFactory(nullptr);
}

}  // namespace
