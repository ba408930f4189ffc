// The directory selection window's remembered state built from the input (the window-state file
// is a file a user can write): "Root" and "Path" from pieces of paths inside a small folder tree
// made for the run, outside it, relative, with ".." and with raw input bytes, plus the tree's own
// "selected" path. The window loads it, saves it and loads what it saved. Only YException may
// come out; the selected folder must be the root or lie below it, and nothing is created. The
// window is built once; each input's end gives its tree back its first root.

#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/containers/hashed_name.h"
#include "core/events/event_queue.h"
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
        // More folders in "d" than the tree shows at once (some 16 rows), so that going there
        // scrolls it.
        for (int i = 1; i <= 24; ++i) fs::create_directories(path / "d" / ("Folder " + std::to_string(i)));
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

/// Tells whether the root's tree holds more or fewer entries than when it started: counted only
/// after the kernel noticed an entry coming into one of its folders (a walk over the tree per
/// input cost a sixth of the input). Without the notices the entries are counted each time.
class CreationWatch {
public:
    void Start() {
        count_ = Count();
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) return;
        bool watched = inotify_add_watch(fd_, Base().c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
        for (auto it = fs::recursive_directory_iterator(Base()); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && inotify_add_watch(fd_, it->path().c_str(), IN_CREATE | IN_MOVED_TO) < 0)
                watched = false;
        }
        if (!watched) {
            close(fd_);
            fd_ = -1;
        }
    }
    bool Created() const {
        if (fd_ >= 0) {
            // A notice says an entry came (a file written through a temporary one, say); the
            // count says whether it stayed.
            char buffer[4096];
            bool noticed = false;
            while (read(fd_, buffer, sizeof(buffer)) > 0) noticed = true;
            if (!noticed) return false;
        }
        return Count() != count_;
    }

private:
    static size_t Count() {
        size_t count = 0;
        for (auto it = fs::recursive_directory_iterator(Base()); it != fs::recursive_directory_iterator(); ++it) ++count;
        return count;
    }
    int fd_ = -1;
    size_t count_ = 0;
};

// "/proc/self": a pseudo file system's folder (links, folders that cannot be read) of some fifty
// entries; "/proc" itself lists every process of the machine, hundreds on a busy one, so its
// inputs cost ten times the others and the rate changed with the machine's load.
std::string Piece(uint8_t pick, const uint8_t* data, size_t size) {
    const char* const pieces[] = {"",      "/",   "a",  "a/b", "a/b/c",   "B",   "..",         "../..",
                                  "d/e f", "./a", "//", "a/",  "missing", "\\d", "/proc/self", "relative/x"};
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

/// The window's saved state as text, its tree's own part too.
YString SavedText(DirectorySelectionWindow& window) {
    YDirectoryTree& tree = *window.Tree();
    const bool keeps = tree.enableSaveState;
    tree.enableSaveState = true;
    YString text = SavedStateText(window, "state");
    tree.enableSaveState = keeps;
    return text;
}

/// The window, built once and kept (KeptWindow): building and closing one per input cost more than
/// loading most states. `defaults` is the state it had when built.
struct Stage {
    Stage() : gui(SharedHeadlessGui()) {
        window = new DirectorySelectionWindow(nullptr, YString("Fuzz"), YString("Fuzz"), FromNative(Base()));
        while (gui.system.PumpMessages() > 0) {
        }
        GlobalEventQueue().ExecutePending();
        keepsTreeState = window->Tree()->enableSaveState;
        window->Tree()->enableSaveState = true;
        window->SaveState(defaults);
        window->Tree()->enableSaveState = keepsTreeState;
        defaultsText = SavedText(*window);
        kept = std::make_unique<KeptWindow>(gui, *window, false);
    }
    HeadlessGui& gui;
    DirectorySelectionWindow* window = nullptr;
    bool keepsTreeState = false;
    YXmlNode defaults{YString("state")};
    YString defaultsText;
    std::unique_ptr<KeptWindow> kept;
};

/// At an input's end the window's tree gets its first root again (a new root item, as the fresh
/// tree's: no folder current, none open below it) when what the window saves differs, and keeps
/// its state or not as at first; the kept window gets its place and size back. The window saves
/// then what it saved when built: else the next input found another window than a fresh one.
struct Resetting {
    explicit Resetting(Stage& owner) : stage(owner), clearing(*owner.kept) {}
    ~Resetting() {
        DirectorySelectionWindow& window = *stage.window;
        YDirectoryTree& tree = *window.Tree();
        tree.enableSaveState = stage.keepsTreeState;
        if (SavedText(window) == stage.defaultsText) return;
        tree.SetRootPath(FromNative(Base()), false, false);
        GlobalEventQueue().ExecutePending();
        if (!(SavedText(window) == stage.defaultsText)) std::abort();
    }
    Resetting(const Resetting&) = delete;
    Resetting& operator=(const Resetting&) = delete;
    Stage& stage;
    KeptWindow::Input clearing;
};

}  // namespace

// The longest state the target builds takes 512 bytes; longer inputs are refused at once. An
// input that lists "/proc/self", "/" or the drives costs many times one that stays in the small
// tree.
VELTRANE_FUZZ_MAX_LEN_BY_SPEED(512)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 512) return 0;
    static const bool ready = (Base(), InstallCaptionOnce(), true);
    (void)ready;
    static Stage& stage = *new Stage;  // never destroyed: the GUI statics outlive every run
    static CreationWatch watch;        // started after the first run, which may make the user folders
    static bool watching = false;
    YXmlNode state{YString("state")};
    if (data[0] & 1) Set(state, "Root", PathFrom(data[0] >> 1, data[1], data + 4, size - 4));
    if (data[0] & 0x80) Set(state, "Path", PathFrom(data[2], data[3], data + 4, size - 4));
    if (data[2] & 0x80) {
        YXmlNode* selected = state.AddChild(YString("tree"))->AddChild(YString("selected"));
        for (size_t i = 4; i < size && i < 12; ++i)
            Set(*selected->AddChild(YString("item")), "id", Piece(data[i], data, 0));
    }
    {
        Resetting resetting(stage);
        DirectorySelectionWindow& window = *stage.window;
        try {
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
    }
    if (!watching) {
        watch.Start();
        watching = true;
    } else if (watch.Created()) {
        std::abort();
    }
    return 0;
}
