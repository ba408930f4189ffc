// The file selector's saved state from the input (window-state files are user-writable): the
// bytes are written as a window's state file and loaded into a window holding a file selector over
// a small folder tree (files and folders whose names differ only in case, a deeper folder, an
// empty one). Only a refusal may come of it: the current folder stays inside the selector's root,
// the current row inside the rows, and every selected file inside the current folder. The window
// and its selector are built once; each input's end gives the selector back its first state.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>


#include "core/base/array.h"
#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "fuzz/gui/headless_gui.h"
#include "fuzz/gui/input_limit.h"
#include "fuzz/scratch_folder.h"
#include "graphics/image/path_icons.h"
#include "gui/caption/caption.h"
#include "gui/dialogs/file_list_box.h"
#include "gui/dialogs/file_selector.h"
#include "gui/startup/gui_services.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

// The process's own root below the scratch folder and the browsed folder inside it (each input
// lists it and writes the window's state file), removed at exit.
struct Root {
    Root() : path(ScratchFolderOf("fuzz_file_selector_state")) {
        for (const char* name : {"files/a.wav", "files/A.wav", "files/Track 2.wav", "files/Track 10.aif", "files/b.txt",
                                 "files/Sub/c.wav", "files/sub/d.wav", "files/sub/deeper/e.wav"}) {
            fs::create_directories((path / name).parent_path());
            std::ofstream(path / name) << "x";
        }
        fs::create_directories(path / "files/empty");
        setenv("VELTRANE_ROOT", path.c_str(), 1);
    }
    ~Root() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

/// The window holding the selector, built once and kept (KeptWindow), with the selector's state
/// as it was built.
struct Stage {
    explicit Stage(const YString& folder) : gui(SharedHeadlessGui()) {
        auto* window = new YPlainControl(gui.root.get(), "Fuzzed");
        window->CreateWindow(nullptr, "Fuzzed", 100, 100, 400, 300);
        {
            // The selector is built as a window's content is before the window is laid out: the
            // window waits, else each control the selector adds laid the whole window out again.
            LayoutHeld held(*window);
            selector = new YFileSelector(window, YString("Selector"), folder, nullptr,
                                         YFileSelector::kStandardOptions | YFileSelector::kStepButtons);
            window->SetClientControl(selector);
        }
        GlobalEventQueue().ExecutePending();
        selector->SaveState(defaults);
        defaults.ToText(defaultsText);
        kept = std::make_unique<KeptWindow>(gui, *window, false);
    }
    HeadlessGui& gui;
    YFileSelector* selector = nullptr;
    YXmlNode defaults{YString("Selector")};
    YString defaultsText;
    std::unique_ptr<KeptWindow> kept;
};

/// The selector's saved state as text.
YString SavedText(YFileSelector& selector) { return SavedStateText(selector, "Selector"); }

/// At an input's end the selector loads its first state again when what it saves differs (the
/// load lists its folders again), before the kept window gets its place and size back.
struct Resetting {
    explicit Resetting(Stage& owner) : stage(owner), clearing(*owner.kept) {}
    ~Resetting() {
        if (SavedText(*stage.selector) == stage.defaultsText) return;
        stage.selector->LoadState(stage.defaults);
        GlobalEventQueue().ExecutePending();
    }
    Resetting(const Resetting&) = delete;
    Resetting& operator=(const Resetting&) = delete;
    Stage& stage;
    KeptWindow::Input clearing;
};

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

// State files of a few kilobytes reach what longer ones do, each byte read through the window's XML.
VELTRANE_FUZZ_MAX_LEN(4096)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Root root;
    static const bool started = [] {
        InstallCaption();
        InstallGuiServices();
        InstallPathIconProvider();
        return true;
    }();
    (void)started;
    if (size > 65536) return 0;
    // The window and the selector, its client, built once: building, listing and closing them
    // per input cost several times reading the state. The state file is the window's own: what it
    // says of the window (its place, size, collapsing) is undone at the input's end, and the
    // selector loads the state it had when built (its folder, view and selection) again.
    static Stage& stage = *new Stage(
        FromNative((root.path / "files").string()));  // never destroyed: the GUI statics outlive every run
    const std::string folder = (root.path / "files").string();
    YControl* window = &stage.kept->window;
    YFileSelector* selector = stage.selector;
    Resetting resetting(stage);
    {
        std::ofstream out(ToNative(window->WindowStateFilePath()), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    window->LoadWindowStateFile();
    GlobalEventQueue().ExecutePending();

    const std::string current = ToNative(selector->CurrentDirectory());
    if (current != folder && !StartsWith(current, folder + "/")) std::abort();
    YFileListBox& list = *selector->List();
    if (list.ItemCount() > 0 && (list.CurrentIndex() < 0 || list.CurrentIndex() >= list.ItemCount())) std::abort();
    YArray<YString> files;
    selector->GetSelectedFiles(files);
    for (int32_t i = 0; i < files.Count(); ++i) {
        if (!StartsWith(ToNative(files[i]), current + "/")) std::abort();
    }
    window->SaveWindowStateFile();
    return 0;
}
