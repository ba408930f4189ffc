// The file selector's saved state from the input (window-state files are user-writable): the
// bytes are written as a window's state file and loaded into a window holding a file selector over
// a small folder tree (files and folders whose names differ only in case, a deeper folder, an
// empty one). Only a refusal may come of it: the current folder stays inside the selector's root,
// the current row inside the rows, and every selected file inside the current folder.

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
    // The window holding the selector, built once: building and closing a window per input cost
    // more than most inputs. The state file is the window's own: what it says of the window (its
    // place, size, collapsing) is undone at the input's end, and the selector, the window's client
    // with all the state of its own, is the input's.
    static KeptWindow& kept = []() -> KeptWindow& {
        HeadlessGui& gui = SharedHeadlessGui();
        auto* built = new YPlainControl(gui.root.get(), "Fuzzed");
        built->CreateWindow(nullptr, "Fuzzed", 100, 100, 400, 300);
        return *new KeptWindow(gui, *built, false);  // never destroyed: the GUI statics outlive every run
    }();
    KeptWindow::Input clearing(kept);  // this input's selector goes at its end
    const std::string folder = (root.path / "files").string();
    YControl* window = &kept.window;
    // The selector is built as a window's content is before the window is laid out: the kept
    // window waits, else each control the selector adds laid the whole window out again. It is
    // laid out once when the selector is in place, before the state is read.
    YFileSelector* selector = nullptr;
    {
        LayoutHeld held(*window);
        selector = new YFileSelector(window, YString("Selector"), FromNative(folder), nullptr,
                                     YFileSelector::kStandardOptions | YFileSelector::kStepButtons);
        window->SetClientControl(selector);
    }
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
