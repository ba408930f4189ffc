// The presets window's refresh over a presets document built from the input (a presets file
// comes from other users and the online exchange) with a search text and the window's switches
// from the input's first bytes: folders nested and closed again, presets with names,
// informations and favourites from a few pieces or raw bytes. The document is written, read by
// the manager and shown in the window, which is refreshed with and without the search, in a
// folder, with auto-open, favourites only and sorted. Only YException may come out; every row
// must point at a "preset" element of the document.
//
// The window is built once per process for each of the two kinds of document it is built
// differently for (the first preset named or not: the names, favourites, search and information
// controls); each input's document then goes into the window of its kind as into a new window:
// the manager forgets the last document, the window's folders are built anew and what a new
// window starts with (switches, texts, selection, scroll positions) is put back.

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
#include "core/events/event_queue.h"
#include "fuzz/gui/headless_gui.h"
#include "fuzz/scratch_folder.h"
#include "gui/caption/caption.h"
#include "gui/startup/gui_services.h"
#include "gui/widgets/values/scroll_bar.h"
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
    Root() : path(ScratchFolderOf("fuzz_preset_search")) {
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

/// The first "preset" of the document in depth-first order, as the window's construction finds it.
YXmlNode* FirstPreset(YXmlNode& root) {
    YXmlNode* node = root.FirstChild();
    while (node != nullptr) {
        if (XmlNamesEqual(node->ShortName(), YString("preset"))) return node;
        if (node->FirstChild() != nullptr) {
            node = node->FirstChild();
            continue;
        }
        while (node != &root && node->NextSibling() == nullptr) node = node->Parent();
        node = node != &root ? node->NextSibling() : nullptr;
    }
    return nullptr;
}

/// A presets window and what it starts with after its construction.
struct BuiltWindow {
    std::unique_ptr<PresetWindow> window;
    int32_t listIndex = 0, listRowHeight = 0, listScroll = 0, listPendingScroll = -1, treeScroll = 0;

    void Record() {
        PresetListBox& list = *window->presetList;
        listIndex = list.CurrentIndex();
        listRowHeight = list.rowHeight;
        listScroll = list.scrollBar->position;
        listPendingScroll = list.pendingScrollIndex;
        treeScroll = window->folderTree->scrollBar->position;
    }
    /// Lets go of the document: no folder item and no row points into it, and the fields hold no
    /// text of it (nothing of an input outlives it).
    void Detach() {
        window->folderTree->ClearItems();
        window->rootFolder = nullptr;
        window->shownFolder = nullptr;
        window->pendingPreset = nullptr;
        window->presetList->ClearRows();
        if (window->searchEdit != nullptr) window->searchEdit->SetText(YString());
        if (window->infoEdit != nullptr) window->infoEdit->SetText(YString());
    }
    /// Takes the manager's document as a window built on it would: its switches, list selection
    /// and scroll positions as after the construction (the texts are empty since Detach), the
    /// auto-open switch from the document and the folders built from it.
    void Attach(YXmlNode& document) {
        PresetWindow& w = *window;
        w.showFavouritesOnly = false;
        w.sortList = false;
        w.autoOpen = document.CountSubItems(YString("Directory")) >= 20;
        PresetListBox& list = *w.presetList;
        list.currentIndex.Set(listIndex);
        list.rowHeight = listRowHeight;
        list.scrollBar->position = listScroll;
        list.pendingScrollIndex = listPendingScroll;
        w.folderTree->scrollBar->position = treeScroll;
        w.rootFolder = w.folderTree->RebuildFolders(document, w.autoOpen);
    }
};

/// The owner, its manager and the two windows, built once.
struct Windows {
    explicit Windows(HeadlessGui& gui) : owner(new YPlainControl(gui.root.get(), "owner")) {
        // A plain control owns the presets: it lists those with a "name".
        manager.Setup(owner, YString("FuzzSearch"), nullptr, YString());
        for (bool named : {true, false}) {
            YXmlNode tree(YString("FuzzSearchpresets"));
            YXmlNode* preset = tree.AddChild(YString("preset"));
            YVariant value;
            value.SetText(YString("first"));
            preset->SetAttribute(YHashedName::FromLiteral(named ? "name" : "v"), value);
            Forget();
            tree.SaveFile(Path(), false);
            BuiltWindow& built = named ? namedWindow : plainWindow;
            built.window = std::make_unique<PresetWindow>(manager, nullptr);
            if (built.window->namedPresets != named) abort();
            built.Record();
            built.Detach();
        }
    }
    /// The presets file, which the manager reads.
    const YString& Path() {
        if (path.IsEmpty()) manager.GetUserFilePath(path, false);
        return path;
    }
    /// The manager forgets its document, as a new manager has none.
    void Forget() {
        manager.Setup(owner, YString("FuzzSearchForgotten"), nullptr, YString());
        manager.Setup(owner, YString("FuzzSearch"), nullptr, YString());
    }
    /// Deletes what an input left below the root besides the owner and the windows, and handles
    /// what it posted.
    void Clear(HeadlessGui& gui) {
        for (bool found = true; found;) {
            found = false;
            for (YControl* child : gui.root->Children()) {
                if (child == owner || child == namedWindow.window.get() || child == plainWindow.window.get()) continue;
                delete child;
                found = true;
                break;
            }
        }
        while (gui.system.PumpMessages() > 0) {
        }
        GlobalEventQueue().ExecutePending();
    }

    YPlainControl* owner;  // a child of the root
    YPresetManager manager;
    YString path;
    BuiltWindow namedWindow, plainWindow;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Root root;
    // The search and the switches read at most 15 bytes, 200 steps at most 14 bytes each.
    if (size > 4096) return 0;
    Input in{data, size};
    HeadlessGui& gui = SharedHeadlessGui();
    static Windows& windows = *new Windows(gui);
    // The search and the switches first: the document takes the rest of the input, however short.
    const YString search = in.Text();
    const uint8_t switches = in.Byte();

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
    YPresetManager& manager = windows.manager;
    BuiltWindow* built = nullptr;
    try {
        windows.Forget();
        tree.SaveFile(windows.Path(), false);
        manager.LoadPresets();
        YXmlNode* first = FirstPreset(manager.presetTree);
        const bool named = first != nullptr && first->HasAttribute(YHashedName::FromLiteral("name"));
        built = named ? &windows.namedWindow : &windows.plainWindow;
        built->Attach(manager.presetTree);
        PresetWindow& window = *built->window;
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
        // The folder rows' captions with the search's counts, as painting takes them.
        for (const YTreeItem* row : window.folderTree->Rows()) {
            YCaptionRef caption;
            static_cast<const PresetFolderItem*>(row)->GetCaption(caption, 0);
        }
        window.presetList->SelectIndex(window.presetList->ItemCount() - 1, true);
        window.ShowPresetInfo();
        if (window.searchEdit != nullptr) window.searchEdit->SetText(YString());
        window.Actualise();
        if (!RowsPointAtPresets(window)) abort();
    } catch (const YException&) {
    }
    if (built != nullptr) built->Detach();
    windows.Forget();
    windows.Clear(gui);
    return 0;
}
