// The program's start fills every service slot of the framework: the program runs here as main
// runs it (RunVeltrane, headless, every server request failing at once), and while its window is
// up each slot is asked; none may answer "is not implemented".
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/manager/manager_window.h"
#include "app/program/app_module.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "editors/graph/envelope_graph_menu.h"
#include "editors/signal_generator/signal_generator_editor.h"
#include "gui/control/gui_context.h"
#include "gui/control/preset_name_editor.h"
#include "gui/definitions/control_creators.h"
#include "gui/dialogs/path_edit.h"
#include "gui/control/style.h"
#include "gui/style/style_presets.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "io/files/file.h"
#include "presets/preset_manager.h"
#include "presets/preset_services.h"
#include "tests/support/temp_dir.h"
#include "xml/archive/preset_merge.h"
#include "xml/dom/xml_clipboard.h"
#include "xml/module/module.h"

using namespace veltrane;

namespace {

YPathEdit* FirstPathEdit(YControl& parent) {
    for (YControl* child : parent.Children()) {
        if (auto* edit = dynamic_cast<YPathEdit*>(child)) return edit;
        if (YPathEdit* found = FirstPathEdit(*child)) return found;
    }
    return nullptr;
}

// The slots that the program leaves empty, each with what it answered.
std::vector<std::string> EmptySlots(ManagerWindow& window, const std::string& folder) {
    std::vector<std::string> empty;
    const auto ask = [&empty](const std::string& slot, const std::function<void()>& call) {
        try {
            call();
        } catch (const YException& error) {
            if (error.Code() == YException::kNotImplemented) empty.push_back(slot + ": " + ToNative(error.Message()));
        }
    };
    const auto expect = [&empty](const std::string& slot, bool filled) {
        if (!filled) empty.push_back(slot + ": not installed");
    };
    const YString here = FromNative(folder);

    const FontLibraryHooks fonts = GetFontLibraryHooks();
    expect("font library", fonts.acquire != nullptr && fonts.release != nullptr);
    ask("YFile::GetIcon", [&] { expect("YFile::GetIcon", YFile::GetIcon(here) != nullptr); });
    expect("YClipboard", GetXmlClipboardPort() != nullptr);
    expect("MergePresetFile", GetPresetFileMerger() != nullptr);
    expect("preset naming", GetPresetNameEditor() != nullptr);
    ForEachControlClass([&](const char* typeName, bool installed) { expect(typeName, installed); });
    expect("signal generator windows", veltrane::editors::GeneratorWindowFactoryInstalled());
    expect("StepSequencerEditor", veltrane::editors::EnvelopeMenuServiceInstalled(nullptr));
    for (int32_t i = 0; i < 4; ++i) {
        const auto tool = static_cast<veltrane::editors::EnvelopeMenuTool>(i);
        expect("envelope tool " + std::to_string(i), veltrane::editors::EnvelopeMenuServiceInstalled(&tool));
    }

    auto* style = dynamic_cast<YStyle*>(GuiContext().defaultStyle);
    expect("default style", style != nullptr);
    if (style != nullptr) ask("Clone style", [style] { style->Clone(); });
    ask("YPresetManager::CreatePresetBar", [&] {
        StylePresetManager schemes;
        auto* bar = new YPanel(&window, "slots", true);
        try {
            schemes.Store().CreatePresetBar(*bar, 1, 0, 1, 1);
        } catch (...) {
            delete bar;
            throw;
        }
        delete bar;
    });
    ask("PresetWindow", [&] {
        YPresetManager presets;
        expect("PresetWindow", MakePresetWindow(presets, &window) != nullptr);
    });
    ask("FileSelectionWindow::Build",
        [&] { FileSelectionWindow files(&window, YString("slots"), 0, YString("Slots"), nullptr, here, 0); });
    // The settings page's "Browse": the folder selection runs (the headless run answers it).
    YPathEdit* browse = FirstPathEdit(window);
    expect("the settings page's path field", browse != nullptr);
    if (browse != nullptr) ask("Browse", [browse] { browse->OnSelect(); });
    return empty;
}

TEST(ProgramServices, EverySlotOfTheFrameworkIsFilledOnceTheProgramHasStarted) {
    veltrane::test::TempDir root;
    // The process's own root comes back afterwards: the tests after this one keep to it.
    const char* processRoot = std::getenv("VELTRANE_ROOT");
    const std::string previousRoot = processRoot != nullptr ? processRoot : "";
    setenv("VELTRANE_ROOT", root.Path().c_str(), 1);
    setenv("VELTRANE_HEADLESS", "1", 1);
    setenv("VELTRANE_SERVER", "https://127.0.0.1:1", 1);  // nothing listens there

    bool ran = false;
    std::vector<std::string> empty;
    ManagerWindowDriver driver;
    driver.run = [&](ManagerWindow& window) {
        ran = true;
        empty = EmptySlots(window, root.Path().string());
        window.CloseWindow();
    };
    const char* const argv[] = {"veltrane", nullptr};
    const int32_t code = RunVeltrane(1, argv, std::move(driver));
    unsetenv("VELTRANE_SERVER");
    unsetenv("VELTRANE_HEADLESS");
    if (previousRoot.empty()) unsetenv("VELTRANE_ROOT");
    else setenv("VELTRANE_ROOT", previousRoot.c_str(), 1);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran) << "the window did not run";
    std::string list;
    for (const std::string& slot : empty) list += slot + "\n";
    EXPECT_TRUE(empty.empty()) << list;
}

}  // namespace
