// The style configuration window of the program: it opens from the window's command
// (Ctrl+Shift+Alt with "ScaleUp"), shows the built-in style's colour schemes as presets, saves a
// scheme through its preset bar, loads a chosen one, keeps the saved one for the next start, and
// Cancel gives the windows back the style they had. The program runs as main runs it, headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/manager/manager_window.h"
#include "app/program/app_module.h"
#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "editors/colour/colour_editor.h"
#include "editors/colour/colour_select_button.h"
#include "gui/control/gui_context.h"
#include "gui/style/base_style.h"
#include "gui/style/colour_settings_panel.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/color_button.h"
#include "gui/widgets/basic/color_rect.h"
#include "gui/window/input_event.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "presets/style_preset_store.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSaved = 0xFF123456;  // the Highlights colour of the scheme the user saves

YControl* Find(YControl& parent, const std::string& name) {
    for (YControl* child : parent.Children()) {
        if (ToNative(child->Name()) == name) return child;
        if (YControl* found = Find(*child, name)) return found;
    }
    return nullptr;
}

YCommand* Command(YControl& holder, const char* name) {
    for (const auto& command : holder.StateItems())
        if (command->name == YString(name)) return command.get();
    return nullptr;
}

// The toolbar's click on a command: sender the control that holds it.
void Click(YCommand& command) {
    YEventArgs32B record;
    record.sender = command.owner;
    record.object = &command;
    command.OnExecute.ExecuteImmediately(record);
}

uint32_t Highlights(YControlStyle& style) {
    auto* base = dynamic_cast<YBaseStyle*>(&style);
    return base != nullptr ? base->ConfiguredMainColor(3) : 0;
}

class StyleSchemes : public ::testing::Test {
protected:
    StyleSchemes() {
        if (const char* previous = std::getenv("VELTRANE_ROOT")) previousRoot_ = previous;
        setenv("VELTRANE_ROOT", root_.Path().c_str(), 1);
        setenv("VELTRANE_HEADLESS", "1", 1);
        setenv("VELTRANE_SERVER", "https://127.0.0.1:1", 1);  // nothing listens there
    }
    ~StyleSchemes() override {
        unsetenv("VELTRANE_SERVER");
        unsetenv("VELTRANE_HEADLESS");
        if (previousRoot_.empty()) unsetenv("VELTRANE_ROOT");
        else setenv("VELTRANE_ROOT", previousRoot_.c_str(), 1);
    }

    // One start of the program; `step` runs with the style configuration window opened as the
    // user opens it.
    void Start(const std::function<void(ManagerWindow&, ColorSettingsPanel&, YPresetManager&)>& step) {
        bool ran = false;
        ManagerWindowDriver driver;
        driver.run = [&](ManagerWindow& window) {
            ran = true;
            window.ShowWindow();
            auto* headless = dynamic_cast<veltrane::platform::display::HeadlessServer*>(
                &GuiContext().windowSystem->Server());
            ASSERT_NE(headless, nullptr);
            headless->SetModifiers(InputEvent::kCtrl | InputEvent::kShift | InputEvent::kAlt);
            window.OnScaleUp();
            headless->SetModifiers(0);
            EXPECT_DOUBLE_EQ(window.guiScale, 1.0);  // the command opened the window, it did not zoom
            auto* panel = dynamic_cast<ColorSettingsPanel*>(window.colorSettingsWindow.get());
            ASSERT_NE(panel, nullptr) << "the style configuration window did not open";
            EXPECT_TRUE(panel->IsVisible());
            auto* store = dynamic_cast<PresetManagerStyleStore*>(&panel->Presets().Store());
            ASSERT_NE(store, nullptr);
            step(window, *panel, store->Manager());
            window.colorSettingsWindow.reset();
            window.CloseWindow();
        };
        const char* const argv[] = {"veltrane", nullptr};
        EXPECT_EQ(RunVeltrane(1, argv, std::move(driver)), 0);
        EXPECT_TRUE(ran) << "the window did not run";
    }

    static std::vector<YXmlNode*> Schemes(YPresetManager& presets) {
        presets.LoadPresets();
        std::vector<YXmlNode*> list;
        presets.CollectPresets(presets.presetTree, list, true);
        return list;
    }

    veltrane::test::TempDir root_;
    std::string previousRoot_;
};

TEST_F(StyleSchemes, ASavedSchemeIsListedChosenAndKeptForTheNextStart) {
    Start([](ManagerWindow& window, ColorSettingsPanel& panel, YPresetManager& presets) {
        EXPECT_EQ(ToNative(presets.presetSetName), "StyleSettings_Tarnival");
        std::vector<YXmlNode*> schemes = Schemes(presets);
        ASSERT_EQ(schemes.size(), 8u);  // the built-in style's own

        // The user edits the Highlights colour, then saves the scheme with the bar's "Create".
        auto* button = dynamic_cast<YColorButton*>(Find(panel, "maincoloreditor3"));
        ASSERT_NE(button, nullptr);
        button->colour.Set(kSaved);
        button->ExecuteOnChange();
        EXPECT_EQ(Highlights(window.GetStyle()), kSaved);  // the windows show the edit at once
        YControl* colors = Find(panel, "colors");
        ASSERT_NE(colors, nullptr);
        YCommand* create = Command(*colors, "Create");
        ASSERT_NE(create, nullptr);
        Click(*create);
        schemes = Schemes(presets);
        ASSERT_EQ(schemes.size(), 9u);

        // Another scheme chosen, then the saved one again.
        ASSERT_TRUE(presets.ApplyPreset(*schemes[0], &panel));
        EXPECT_EQ(Highlights(window.GetStyle()), 0xFF4FA3E0u);  // "Blue"
        EXPECT_EQ(panel.colors[3], 0xFF4FA3E0u);                // and its button shows it
        ASSERT_TRUE(presets.ApplyPreset(*schemes[8], &panel));
        EXPECT_EQ(Highlights(window.GetStyle()), kSaved);
    });

    Start([](ManagerWindow& window, ColorSettingsPanel& panel, YPresetManager& presets) {
        std::vector<YXmlNode*> schemes = Schemes(presets);
        ASSERT_EQ(schemes.size(), 9u);
        ASSERT_TRUE(presets.ApplyPreset(*schemes[0], &panel));
        EXPECT_EQ(Highlights(window.GetStyle()), 0xFF4FA3E0u);
        ASSERT_TRUE(presets.ApplyPreset(*schemes[8], &panel));
        EXPECT_EQ(Highlights(window.GetStyle()), kSaved);
    });
}

TEST_F(StyleSchemes, CancelGivesTheWindowsTheStyleTheyHadWhenTheWindowOpened) {
    Start([](ManagerWindow& window, ColorSettingsPanel& panel, YPresetManager& presets) {
        const uint32_t opening = Highlights(window.GetStyle());
        std::vector<YXmlNode*> schemes = Schemes(presets);
        ASSERT_GE(schemes.size(), 5u);
        ASSERT_TRUE(presets.ApplyPreset(*schemes[4], &panel));  // "Red"
        EXPECT_EQ(Highlights(window.GetStyle()), 0xFFE0504Au);
        ASSERT_NE(opening, 0xFFE0504Au);

        YEventArgs args;
        panel.OnCancel(args);
        EXPECT_EQ(Highlights(window.GetStyle()), opening);
        EXPECT_EQ(Highlights(panel.ConfiguredStyle()), opening);
    });
}

// A colour button opens the colour editor in "Select a color" at the button's colour, and the
// button follows the edits there at once; Ok keeps the edited colour, Cancel and Escape give the
// button (and the style) the colour it had. Pointer and keys come through the window's input.
TEST_F(StyleSchemes, AColourButtonOpensTheColourEditor) {
    Start([](ManagerWindow& window, ColorSettingsPanel& panel, YPresetManager&) {
        using veltrane::platform::display::ServerEvent;
        using veltrane::platform::display::WindowId;
        YWindowSystem& system = *GuiContext().windowSystem;
        auto& headless = dynamic_cast<veltrane::platform::display::HeadlessServer&>(system.Server());
        auto send = [&headless](WindowId id, int32_t kind, YPixelPoint at, int32_t key = 0) {
            ServerEvent event;
            event.window = id;
            event.kind = kind;
            event.x = at.x;
            event.y = at.y;
            event.key = key;
            headless.Inject(event);
        };
        auto click = [&send](YControl& control) {
            const YPixelPoint at{control.WindowPosition().x + control.Width() / 2,
                                 control.WindowPosition().y + control.Height() / 2};
            const WindowId id = control.TopWindow()->Native()->handle;
            send(id, InputEvent::kMove, at);
            send(id, InputEvent::kLeftDown, at, InputEvent::kLeftButton);
            send(id, InputEvent::kLeftUp, at);
        };
        panel.LayoutWindow();
        auto* button = dynamic_cast<editors::YColorSelectButton*>(Find(panel, "maincoloreditor3"));
        ASSERT_NE(button, nullptr) << "the Highlights button is no colour select button";
        constexpr uint32_t kEdited = 0xFF204060;
        const uint32_t opening = button->Colour();
        ASSERT_NE(opening, kEdited);
        const struct {
            const char* end;
            bool keeps;
        } cases[] = {{"Ok", true}, {"Cancel", false}, {"Escape", false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.end);
            std::string title;
            uint32_t shown = 0, followed = 0;
            system.SetModalRunHook([&](WindowId id) {
                editors::YColorEditor* editor = button->OpenEditor();
                if (editor == nullptr || editor->Native() == nullptr || editor->Native()->handle != id) {
                    system.EndModalLoop(id, 2);
                    return;
                }
                title = headless.Title(id);
                shown = editor->previous->Colour();
                editor->SetColor(YValueRecord<uint32_t>::Of(kEdited), true, false);
                editor->PostOnChange();
                GlobalEventQueue().ExecutePending();
                followed = button->Colour();
                if (std::string(c.end) == "Escape") {
                    send(id, InputEvent::kKeyDown, {}, VKey::kEscape);
                    send(id, InputEvent::kKeyUp, {}, VKey::kEscape);
                } else {
                    YControl* end = Find(*editor, c.end);
                    if (end == nullptr) ADD_FAILURE() << "no " << c.end << " button";
                    if (end == nullptr) system.EndModalLoop(id, 3);
                    else click(*end);
                }
            });
            click(*button);
            for (int32_t round = 0; round < 20 && system.PumpMessages() > 0; ++round) {
            }
            GlobalEventQueue().ExecutePending();
            system.SetModalRunHook(nullptr);
            EXPECT_EQ(title, "Select a color");
            EXPECT_EQ(shown, opening) << "the editor's previous colour is not the button's";
            EXPECT_EQ(followed, kEdited) << "the button did not follow the editor";
            EXPECT_EQ(button->OpenEditor(), nullptr) << "the editor's window is still open";
            EXPECT_EQ(button->Colour(), c.keeps ? kEdited : opening);
            EXPECT_EQ(Highlights(window.GetStyle()), c.keeps ? kEdited : opening);
            if (c.keeps) {  // back to the colour of the next cases
                button->SetColour(opening);
                button->ExecuteOnChange();
            }
        }
    });
}

}  // namespace
