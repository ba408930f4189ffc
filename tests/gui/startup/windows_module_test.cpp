/*
 * Starts and ends the whole GUI through YWindowsModule objects on a headless display server and
 * checks what exists during and after their lives. The first module creates the global GUI state,
 * further ones share it, and the end of the last one removes it again. Each test installs the font
 * hooks and the server factory before its first module, since the module's start relies on them,
 * and finally resets the process-wide registry, subsystems and factories for the tests that
 * follow. The modules sit in inner scopes so that their destructors run before the closing checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "graphics/font/font_library.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_system.h"
#include "gui/style/style_attributes.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/menus/menu.h"
#include "gui/control/windows.h"
#include "gui/startup/windows_module.h"
#include "io/files/file.h"
#include "io/streams/memory_stream.h"
#include "platform/display/headless_server.h"
#include "xml/module/library_subsystems.h"

using namespace veltrane;

namespace {

TEST(WindowsModuleTest, TheGuiStartsWithTheFirstModuleAndHeadlessModalRunsAnswerAtOnce) {
    InstallFontLibraryHooks();  // as the program's start does
    YWindowsModule::SetWindowServerFactory([] { return std::make_unique<veltrane::platform::display::HeadlessServer>(); });
    {
        YWindowsModule module;
        {
            YWindowsModule second;  // shares the GUI
            // When this scope closes, the second module ends while the first still lives; the
            // checks that follow show that the GUI stays up.
            EXPECT_EQ(GuiContext().windowSystem != nullptr, true);
        }
        ASSERT_NE(Gui(), nullptr);
        ASSERT_NE(GuiContext().rootContainer, nullptr);
        ASSERT_NE(GuiContext().windowSystem, nullptr);
        EXPECT_NE(GuiContext().defaultStyle, nullptr);
        EXPECT_TRUE(GuiContext().rootContainer->IsRootContainer());
        EXPECT_TRUE(Gui()->Running());             // the frame tick
        EXPECT_EQ(GlobalGuiSettings().enable, 0);  // headless
        YCaptionRef caption(YString("x"), 24);
        // The concrete caption type shows that the module's start has installed a caption factory,
        // which the test takes out again at its end.
        EXPECT_NE(dynamic_cast<const YCaption*>(caption.Get()), nullptr);

        EXPECT_TRUE(YWindowsModule::Headless());
        std::vector<std::string> sunk;
        // The sink holds a reference to the local vector, so it has to be removed before the
        // vector goes out of scope; the GUI itself lives longer.
        Gui()->SetSilentLogSink([&sunk](const YString& line) { sunk.push_back(ToNative(line)); });

        // Never deleted here: SetModule ties the box to the module, which deletes its windows when
        // it ends.
        auto* box = new YPlainControl(GuiContext().rootContainer, "box");
        box->SetModule(&module);
        box->CreateWindow(nullptr, "Note", 10, 10, 60, 30);
        // No user can answer on a headless display, so the call returns 2 at once and writes the
        // window's caption and the answer to the log.
        EXPECT_EQ(box->RunModal(), 2);
        auto log = Gui()->SilentLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(ToNative(log[0]), "Note -> 2");
        EXPECT_EQ(sunk, std::vector<std::string>{"Note -> 2"});
        Gui()->SetSilentLogSink(nullptr);
    }
    EXPECT_EQ(Gui(), nullptr);
    EXPECT_EQ(GuiContext().rootContainer, nullptr);
    EXPECT_EQ(GuiContext().windowSystem, nullptr);
    YWindowsModule::SetWindowServerFactory(nullptr);
    ClearModuleRegistry();
    LibrarySubsystems::Instance().Shutdown();
    SetCaptionFactory(nullptr);
}

// The end deletes the module's windows, each once: a menu read with a submenu deletes its submenu
// (a window of its own) with it.
TEST(WindowsModuleTest, TheEndDeletesAMenuWithItsSubmenuOnce) {
    InstallFontLibraryHooks();
    YWindowsModule::SetWindowServerFactory([] { return std::make_unique<veltrane::platform::display::HeadlessServer>(); });
    {
        YWindowsModule module;
        const std::string text = R"(<menu><item text="Open"><item text="Recent"/><item text="Other">
            <item text="Deeper"/></item></item><item text="Close"/></menu>)";
        YMemoryStream stream;
        stream.Write(text.data(), static_cast<int64_t>(text.size()));
        // Writing leaves the position at the end of the text, so it goes back to the start for the
        // parser.
        stream.Seek(0, 0);
        YXmlNode definition;
        definition.ParseText(stream);
        // Taken first because the root container may already hold windows; only the increase is
        // checked.
        const size_t before = GuiContext().rootContainer->Children().size();
        auto* menu = new YMenu(nullptr, YString("menu"));
        menu->ReadXml(definition);
        // Open and Other each have child items and so get a submenu window; with the menu itself
        // that makes three. Recent, Deeper and Close have none.
        ASSERT_EQ(GuiContext().rootContainer->Children().size(), before + 3) << "the menu and its two submenus";
        // The module finds its windows by this link at its end, so the submenus need it as much as
        // the menu.
        for (YControl* window : GuiContext().rootContainer->Children()) EXPECT_EQ(window->Module(), &module);
    }
    EXPECT_EQ(GuiContext().rootContainer, nullptr);
    YWindowsModule::SetWindowServerFactory(nullptr);
    ClearModuleRegistry();
    LibrarySubsystems::Instance().Shutdown();
    SetCaptionFactory(nullptr);
}

// The default style is a textured style on the built-in package, with the settings of
// "StyleSettingsV13.cfg" when it reads, else the package's own.
TEST(WindowsModuleTest, TheDefaultStyleIsTexturedWithTheSavedSettings) {
    using namespace style_attributes;
    InstallFontLibraryHooks();  // as the program's start does
    YWindowsModule::SetWindowServerFactory([] { return std::make_unique<veltrane::platform::display::HeadlessServer>(); });
    // The damaged file also asks for upper case 0, but 1 is expected: a file that does not parse
    // must contribute nothing, not even the attributes before the cut.
    struct Case {
        const char* name;
        bool damaged;
        const char* upperCase;
        const char* resize;
    } cases[] = {{"saved", false, "0", "1.5"}, {"damaged", true, "1", "1"}};
    for (const Case& c : cases) {
        YString path;
        {
            // The first module only serves to find the path and write the file; the second starts
            // afterwards and builds its default style with that file present.
            YWindowsModule module;
            path = StyleSettingsPath();
            if (c.damaged) {
                FILE* file = fopen(ToNative(path).c_str(), "wb");
                ASSERT_NE(file, nullptr);
                fputs("<StyleConfiguration EnableUpperCase=\"0\"", file);  // cut short
                fclose(file);
            } else {
                YXmlNode saved(YString("StyleConfiguration"));
                SetText(saved, "EnableUpperCase", "0");
                SetText(saved, "Resize", "1.5");
                saved.SaveFile(path, false);
            }
        }
        ClearModuleRegistry();
        {
            YWindowsModule module;
            auto* style = dynamic_cast<YTexturedStyle*>(GuiContext().defaultStyle);
            ASSERT_NE(style, nullptr) << c.name;
            EXPECT_EQ(ToNative(style->StyleName()), "Tarnival") << c.name;
            EXPECT_TRUE(style->HasResources()) << c.name;
            YXmlNode settings(YString("StyleConfiguration"));
            // Written into an empty node, so the values checked are the ones the style really uses
            // and not those of the file.
            style->SaveSettings(settings);
            EXPECT_EQ(ToNative(Text(settings, "EnableUpperCase")), c.upperCase) << c.name;
            EXPECT_EQ(ToNative(Text(settings, "Resize")), c.resize) << c.name;
        }
        // Removed after each case, so that the settings do not reach later cases or tests.
        YFile::Delete(path);
        ClearModuleRegistry();
    }
    YWindowsModule::SetWindowServerFactory(nullptr);
    LibrarySubsystems::Instance().Shutdown();
    SetCaptionFactory(nullptr);
}

}  // namespace
