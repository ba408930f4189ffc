// The presets window's refresh over a presets document built from the input (a presets file
// comes from other users and the online exchange) with a search text from the input: folders
// nested and closed again, presets with names, informations and favourites from a few pieces or
// raw bytes, and the window's switches. The window is built on the document and refreshed with
// and without the search, in a folder, with auto-open, favourites only and sorted. Only
// YException may come out; every row must point at a "preset" element of the document.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/events/caption_ref.h"
#include "core/base/exception.h"
#include "fuzz/gui/headless_gui.h"
#include "gui/caption/caption.h"
#include "gui/startup/gui_services.h"
#include "gui/widgets/text/edit.h"
#include "io/text/variant.h"
#include "presets/preset_manager.h"
#include "presets/window/folder_tree.h"
#include "presets/window/preset_list.h"
#include "presets/window/preset_window.h"
#include "xml/dom/xml_names.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fs = std::filesystem;

namespace {

struct Root {
    Root() : path(fs::temp_directory_path() / ("fuzz_preset_search." + std::to_string(getpid()))) {
        fs::create_directories(path);
        setenv("VELTRANE_ROOT", path.c_str(), 1);
        InstallCaption();
        InstallGuiServices();
    }
    ~Root() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

/// Reads the input a byte at a time; 0 once it is used up.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    bool Done() const { return at >= size; }
    YString Text() {
        const char* const pieces[] = {"",           "Lead",      "lead", "Lead A",      "Bass Z",
                                      "warm",       "Warm Bass", "Y",    "Z",           "ONLINE EXCHANGE",
                                      "Randomizer", "x&y",       "a|b",  "<b>bold</b>", "caf\xc3\xa9"};
        const uint8_t pick = Byte();
        if (pick < 240) return YString::FromLatin1(pieces[pick % 15]);
        std::string raw;
        for (uint8_t n = Byte() % 12; n > 0 && !Done(); --n) raw.push_back(static_cast<char>(Byte()));
        YString text;
        text.AssignUtf8(raw.c_str());
        return text;
    }
};

YVariant TextValue(const YString& text) {
    YVariant v;
    v.SetText(text);
    return v;
}

bool RowsPointAtPresets(PresetWindow& window) {
    for (int32_t i = 0; i < window.presetList->ItemCount(); ++i) {
        YXmlNode* element = window.presetList->ElementAt(i);
        if (element == nullptr || !XmlNamesEqual(element->ShortName(), YString("preset"))) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Root root;
    Input in{data, size};
    HeadlessGui& gui = SharedHeadlessGui();
    HeadlessGui::Clearing clearing(gui);  // this input's windows go at its end
    // A plain control owns the presets: it lists those with a "name".
    auto* owner = new YPlainControl(gui.root.get(), "owner");
    YPresetManager manager;
    manager.Setup(owner, YString("FuzzSearch"), nullptr, YString());

    YXmlNode tree(YString("FuzzSearchpresets"));
    YXmlNode* folder = &tree;
    int32_t depth = 0;
    for (int32_t steps = 0; steps < 200 && !in.Done(); ++steps) {
        const uint8_t op = in.Byte();
        switch (op % 6) {
            case 0:
                if (depth < 12) {
                    folder = folder->AddChild(YString("Directory"));
                    folder->SetAttribute(YHashedName::FromLiteral("Name"), TextValue(in.Text()));
                    ++depth;
                }
                break;
            case 1:
                if (folder->Parent() != nullptr) folder = folder->Parent(), --depth;
                break;
            default: {
                YXmlNode* preset = folder->AddChild(YString((op & 0x80) != 0 ? "Preset" : "preset"));
                if ((op & 0x08) == 0) preset->SetAttribute(YHashedName::FromLiteral("name"), TextValue(in.Text()));
                if ((op & 0x10) != 0) preset->SetAttribute(YHashedName::FromLiteral("info"), TextValue(in.Text()));
                if ((op & 0x20) != 0) preset->SetAttribute(YHashedName::FromLiteral("Favourite"), TextValue("1"));
                if ((op & 0x40) != 0) preset->SetAttribute(YHashedName::FromLiteral("v"), TextValue(in.Text()));
                break;
            }
        }
    }
    const YString search = in.Text();
    const uint8_t switches = in.Byte();
    try {
        YString path;
        manager.GetUserFilePath(path, false);
        tree.SaveFile(path, false);
        PresetWindow window(manager, nullptr);
        window.Actualise();
        if (!RowsPointAtPresets(window)) abort();
        if (window.searchEdit != nullptr) window.searchEdit->SetText(search);
        window.autoOpen = (switches & 1) != 0;
        window.showFavouritesOnly = (switches & 2) != 0;
        window.sortList = (switches & 4) != 0;
        if (!window.rootFolder->children.empty() && (switches & 8) != 0)
            window.folderTree->current = window.rootFolder->children.back();
        window.Actualise();
        if (!RowsPointAtPresets(window)) abort();
        window.presetList->SelectIndex(window.presetList->ItemCount() - 1, true);
        window.ShowPresetInfo();
        if (window.searchEdit != nullptr) window.searchEdit->SetText(YString());
        window.Actualise();
        if (!RowsPointAtPresets(window)) abort();
    } catch (const YException&) {
    }
    return 0;
}
