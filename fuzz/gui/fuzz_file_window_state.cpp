// The file selection window's state from the input (its window-state file is user-writable):
// the bytes are written as the window's file and loaded into a window over a small folder tree
// with three filters, with the caller's root or in the drives view. Only a refusal
// (a YException) may come of it: the current filter stays inside the caller's list, the tree
// keeps a root, and the state saves again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

struct Setup {
    Setup() {
        static Root root;
        folder = root.path;
        setenv("VELTRANE_ROOT", folder.c_str(), 1);
        InstallCaption();
        InstallGuiServices();
        InstallPathIconProvider();
        InstallFileSelectionWindow();
        SetDirectoryLauncher(&launcher);
        filters.Add("Wave", "wav");
        filters.Add("Aiff", "aif;aiff");
        filters.Add("All", "");
    }
    fs::path folder;
    NoLauncher launcher;
    FileTypeFilterList filters;
    HeadlessGui gui;
};

void LoadInto(Setup& setup, const uint8_t* data, size_t size, const YString& rootPath, bool save) {
    auto* window = new FileSelectionWindow(setup.gui.root.get(), "Fuzzed", save ? 1 : 0, "Fuzzed", &setup.filters,
                                           rootPath, 0x3E);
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
    delete window;
}

}  // namespace

// State files of a few kilobytes reach what longer ones do, each byte read through the window's XML.
VELTRANE_FUZZ_MAX_LEN(4096)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup& setup = *new Setup;  // never destroyed: the GUI statics outlive every run
    if (size > 65536) return 0;
    // One window an input: with the caller's root (opened to save or to load) or in the drives view.
    // What the window posted is handled at the input's end (left queued, the messages grew from
    // input to input and libFuzzer took that for a leak).
    HeadlessGui::Clearing clearing(setup.gui);
    if ((size & 2) != 0) LoadInto(setup, data, size, YString(), false);
    else LoadInto(setup, data, size, FromNative(setup.folder.string()), (size & 1) != 0);
    return 0;
}
