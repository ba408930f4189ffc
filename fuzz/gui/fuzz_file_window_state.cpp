// The file selection window's state from the input (its window-state file is user-writable):
// the bytes are written as the window's file and loaded into a window over a small folder tree
// with three filters, with the caller's root or in the drives view. Only a refusal
// (a YException) may come of it: the current filter stays inside the caller's list, the tree
// keeps a root, and the state saves again. The three windows are built once; each input's end
// gives its window back its first state.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>


#include "core/text/utf8_codec.h"
#include "fuzz/gui/headless_gui.h"
#include "core/base/exception.h"
#include "fuzz/gui/input_limit.h"
#include "fuzz/scratch_folder.h"
#include "graphics/image/path_icons.h"
#include "gui/caption/caption.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/dialogs/file_selection_window_build.h"
#include "gui/dialogs/file_selector.h"
#include "gui/startup/gui_services.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

// The process's own root below the scratch folder with a few folders and files (each input
// lists them and writes the window's state file), removed at exit.
struct Root {
    Root() : path(ScratchFolderOf("fuzz_file_window_state")) {
        fs::create_directories(path / "a" / "b");
        fs::create_directories(path / "c");
        std::ofstream(path / "a" / "Kick.wav") << "x";
        std::ofstream(path / "a" / "Snare.aif") << "x";
        std::ofstream(path / "c" / "Notes.txt") << "x";
    }
    ~Root() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

class NoLauncher final : public DirectoryLauncher {
public:
    int Open(const std::string&) override { return 0; }
};

/// The window's saved state as text.
YString SavedText(YControl& window) { return SavedStateText(window, "WindowState"); }

/// One of the windows, built once and kept (KeptWindow), with the state it had when built.
struct Kept {
    Kept(HeadlessGui& gui, FileSelectionWindow* built) : window(built) {
        window->SaveState(defaults);
        defaults.ToText(defaultsText);
        kept = std::make_unique<KeptWindow>(gui, *window, false);
    }
    FileSelectionWindow* window;
    YXmlNode defaults{YString("WindowState")};
    YString defaultsText;
    std::unique_ptr<KeptWindow> kept;
};

struct Setup {
    Setup() : gui(StartedGui(launcher, filters)) {
        const YString root = FromNative(Folder().string());
        for (int kind = 0; kind < 3; ++kind) {
            // With the caller's root, opened to load or to save, or in the drives view.
            auto* window = new FileSelectionWindow(gui.root.get(), "Fuzzed", kind == 1 ? 1 : 0, "Fuzzed", &filters,
                                                   kind == 2 ? YString() : root, 0x3E);
            while (gui.system.PumpMessages() > 0) {
            }
            GlobalEventQueue().ExecutePending();
            windows[kind] = std::make_unique<Kept>(gui, window);
        }
    }
    static const fs::path& Folder() {
        static Root root;
        return root.path;
    }
    static HeadlessGui& StartedGui(NoLauncher& launcher, FileTypeFilterList& filters) {
        setenv("VELTRANE_ROOT", Folder().c_str(), 1);
        InstallCaptionOnce();
        InstallPathIconProvider();
        InstallFileSelectionWindow();
        SetDirectoryLauncher(&launcher);
        filters.Add("Wave", "wav");
        filters.Add("Aiff", "aif;aiff");
        filters.Add("All", "");
        return SharedHeadlessGui();
    }
    NoLauncher launcher;
    FileTypeFilterList filters;
    HeadlessGui& gui;
    std::unique_ptr<Kept> windows[3];
};

/// At an input's end the window loads its first state again when what it saves differs, and gets
/// its place and size back: a maximised one is restored first (it takes its size when the window
/// system has handled the request, and goes back to its frame before). The windows and controls
/// the input made go (KeptWindow::Input does that for a process of one kept window).
struct Resetting {
    Resetting(Setup& owner, Kept& window) : setup(owner), gui(owner.gui), kept(window) {}
    ~Resetting() {
        Restore();
        KeptWindow& host = *kept.kept;
        gui.RestoreHost(host.window, host.place, host.width, host.height, false);
        for (size_t i = 0; i < host.window.Children().size();) {
            YControl* child = host.window.Children()[i];
            if (std::find(host.own.begin(), host.own.end(), child) != host.own.end()) ++i;
            else delete child;
        }
        for (size_t i = 0; i < gui.root->Children().size();) {
            YControl* child = gui.root->Children()[i];
            bool own = false;
            for (const auto& window : setup.windows) own = own || child == window->window;
            if (own) ++i;
            else delete child;
        }
        while (gui.system.PumpMessages() > 0) {
        }
        GlobalEventQueue().ExecutePending();
    }
    void Restore() {
        FileSelectionWindow& window = *kept.window;
        if (SavedText(window) == kept.defaultsText) return;
        while (gui.system.PumpMessages() > 0) {
        }
        if (window.IsMaximized()) window.RestoreWindow();
        while (gui.system.PumpMessages() > 0) {
        }
        // The state the window saved itself loads, and it saves the same again: else the next
        // input found another window than a fresh one.
        try {
            window.LoadState(kept.defaults);
        } catch (const YException&) {
            std::abort();
        }
        GlobalEventQueue().ExecutePending();
        if (!(SavedText(window) == kept.defaultsText)) std::abort();
    }
    Resetting(const Resetting&) = delete;
    Resetting& operator=(const Resetting&) = delete;
    Setup& setup;
    HeadlessGui& gui;
    Kept& kept;
};

void LoadInto(Setup& setup, const uint8_t* data, size_t size, int kind) {
    Kept& kept = *setup.windows[kind];
    Resetting resetting(setup, kept);
    FileSelectionWindow* window = kept.window;
    {
        std::ofstream out(ToNative(window->WindowStateFilePath()), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        window->LoadWindowStateFile();
    } catch (const YException&) {
        // a refusal: the window keeps what it had
    }
    if (window->currentFilter < 0 || window->currentFilter >= setup.filters.Count()) std::abort();
    if (window->ownFilters.Count() != 1) std::abort();
    const YDirectoryTree* tree = window->fileSelector->Tree();
    if (tree->Root() == nullptr) std::abort();
    window->GetFileName();
    window->SaveWindowStateFile();
}

}  // namespace

// State files of a few kilobytes reach what longer ones do, each byte read through the window's XML.
VELTRANE_FUZZ_MAX_LEN(4096)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup& setup = *new Setup;  // never destroyed: the GUI statics outlive every run
    if (size > 65536) return 0;
    // One window an input: with the caller's root (opened to save or to load) or in the drives view.
    LoadInto(setup, data, size, (size & 2) != 0 ? 2 : (size & 1) != 0 ? 1 : 0);
    return 0;
}
