// The directory selection window's remembered state built from the input (the window-state file
// is a file a user can write): "Root" and "Path" from pieces of paths inside a small folder tree
// made for the run, outside it, relative, with ".." and with raw input bytes, plus the tree's own
// "selected" path. The window loads it, saves it and loads what it saved. Only YException may
// come out; the selected folder must be the root or lie below it, and nothing is created.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "fuzz/gui/headless_gui.h"
#include "fuzz/gui/input_limit.h"
#include "fuzz/scratch_folder.h"
#include "gui/caption/caption.h"
#include "gui/dialogs/directory_selection_window.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/startup/gui_services.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fs = std::filesystem;

namespace {

/// The process's own root below the scratch folder (also $VELTRANE_ROOT, so the drives view's
/// folders lie inside it) with a few folders, two levels below a folder of its own: ".." and
/// "../.." leave the root for small folders of the process, not for the machine's temporary
/// folder, whose listing (hundreds of other programs' files) cost more than the rest of an input
/// and changed from run to run. Removed at exit.
struct Root {
    Root() : top(ScratchFolderOf("fuzz_directory_window")), path(top / "outer" / "root") {
        // Names with runs of digits (by value, with leading zeros, at the start), case and accents:
        // the sort orders them as it does a folder of the machine's own.
        for (const char* sub : {"a/b/c", "a/B", "d", "d/e f", "home/Documents", "take 2", "Take 10", "take 010", "take 2b",
                                "2024", "\xC3\x89lan", "elan"})
            fs::create_directories(path / sub);
        // More folders in "d" than the tree shows at once, so that going there scrolls it.
        for (int i = 1; i <= 40; ++i) fs::create_directories(path / "d" / ("Folder " + std::to_string(i)));
        setenv("VELTRANE_ROOT", path.c_str(), 1);
    }
    ~Root() {
        std::error_code ignored;
        fs::remove_all(top, ignored);
    }
    fs::path top;
    fs::path path;
};

const std::string& Base() {
    static Root root;
    static const std::string base = root.path.string();
    return base;
}

size_t CountEntries() {
    size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(Base()); it != fs::recursive_directory_iterator(); ++it) ++count;
    return count;
}

std::string Piece(uint8_t pick, const uint8_t* data, size_t size) {
    const char* const pieces[] = {"",      "/",   "a",  "a/b", "a/b/c",   "B",   "..",    "../..",
                                  "d/e f", "./a", "//", "a/",  "missing", "\\d", "/proc", "relative/x"};
    if (pick % 17 == 16) return std::string(reinterpret_cast<const char*>(data), size);
    return pieces[pick % 17 % 16];
}

std::string PathFrom(uint8_t how, uint8_t pick, const uint8_t* data, size_t size) {
    const std::string piece = Piece(pick, data, size);
    switch (how % 3) {
        case 0: return Base() + "/" + piece;
        case 1: return piece;
        default: return Base() + "/a/" + piece;
    }
}

void Set(YXmlNode& node, const char* name, const std::string& text) {
    YVariant value;
    value.SetText(FromNative(text));
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

bool Inside(const YString& path, const YString& root) {
    if (root.IsEmpty() || path == root) return true;
    return path.Length() > root.Length() && path.Substring(0, root.Length()) == root &&
           (root.CharAt(root.Length() - 1) == u'/' || path.CharAt(root.Length()) == u'/');
}

}  // namespace

// The longest state the target builds takes 512 bytes; longer inputs are refused at once. An
// input that lists "/proc" or "/" costs many times one that stays in the small tree.
VELTRANE_FUZZ_MAX_LEN_BY_SPEED(512)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 512) return 0;
    static const bool ready = (Base(), InstallCaptionOnce(), true);
    (void)ready;
    // The process's GUI; what the window posted is handled at the input's end, after the window
    // went (left queued, the messages grew from input to input and libFuzzer took that for a leak).
    HeadlessGui::Clearing clearing(SharedHeadlessGui());
    static size_t entries = 0;  // counted after the first run, which may make the user folders
    YXmlNode state{YString("state")};
    if (data[0] & 1) Set(state, "Root", PathFrom(data[0] >> 1, data[1], data + 4, size - 4));
    if (data[0] & 0x80) Set(state, "Path", PathFrom(data[2], data[3], data + 4, size - 4));
    if (data[2] & 0x80) {
        YXmlNode* selected = state.AddChild(YString("tree"))->AddChild(YString("selected"));
        for (size_t i = 4; i < size && i < 12; ++i)
            Set(*selected->AddChild(YString("item")), "id", Piece(data[i], data, 0));
    }
    try {
        DirectorySelectionWindow window(nullptr, YString("Fuzz"), YString("Fuzz"), FromNative(Base()));
        for (int round = 0; round < 2; ++round) {
            window.LoadState(state);
            YDirectoryTree& tree = *window.Tree();
            if (tree.Current() != nullptr && !Inside(window.GetSelectedPath(), tree.RootPath())) std::abort();
            state.Clear();
            state.SetName(YString("state"));
            window.SaveState(state);
            tree.enableSaveState = true;
        }
    } catch (const YException&) {
    }
    if (entries == 0) entries = CountEntries();
    if (CountEntries() != entries) std::abort();
    return 0;
}
