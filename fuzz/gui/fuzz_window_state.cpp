// Window-state files from the input (they are user-writable): the bytes are written as a
// window's file and loaded into a headless window with switch commands, named children of
// several kinds and a collapsible child (one window for the process, given back its fresh state
// after each input). Only a refusal may come of it: the window keeps a size
// between its minimal size and the work area, and a position inside the work area.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>

#include "core/events/command.h"
#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "fuzz/gui/headless_gui.h"
#include "fuzz/gui/input_limit.h"
#include "fuzz/scratch_folder.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/values/value_control.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

// The process's own root below the scratch folder (each input writes the window's state file
// there), removed at exit.
struct Root {
    Root() : path(ScratchFolderOf("fuzz_window_state")) { fs::create_directories(path); }
    ~Root() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

/// The window, built once with its children and kept: building, laying out and closing a window
/// per input cost more than reading most state files. `defaults` is the state it had when built;
/// each input's end loads it again (and the kept window gets its place and size back), so an
/// input finds the window as a fresh one is.
struct Stage {
    Stage() : gui(StartedGui()) {
        // One small screen (a panel at its foot): a window maximised or sized to the work area
        // is painted at that size, and a desktop-sized back buffer cost more than the input.
        gui.headless.SetMonitors({{{0, 0, 639, 479}, {0, 0, 639, 449}, 96.0}});
        window = new YPlainControl(gui.root.get(), "Fuzzed");
        window->CreateWindow(nullptr, "Fuzzed", 100, 100, 300, 200);
        {
            // The children are laid out together once they are all in (each one added laid the
            // whole window out again).
            LayoutHeld held(*window);
            window->AddStateItem(std::make_unique<YCommand>(YString("ShowGrid"), YCaptionRef(), true));
            box = new YCheckBox(window, "Box", YCaptionRef());
            auto* button = new YButton(window, "Button", YCaptionRef());
            button->buttonFlags |= YButton::kSwitchable;
            new YValueControl(window, "Gain", new YValueInt32(0, 100, 5), true);
            auto* panel = new YPlainControl(window, "Panel");
            panel->collapsible = true;
            new YCheckBox(panel, "Inner", YCaptionRef());
        }
        window->SaveState(defaults);
        kept = std::make_unique<KeptWindow>(gui, *window, false);
    }
    static HeadlessGui& StartedGui() {
        static Root root;
        setenv("VELTRANE_ROOT", root.path.c_str(), 1);
        InstallCaptionOnce();
        return SharedHeadlessGui();
    }
    HeadlessGui& gui;
    YPlainControl* window = nullptr;
    YCheckBox* box = nullptr;
    YXmlNode defaults{YString("WindowState")};
    std::unique_ptr<KeptWindow> kept;
};

/// At an input's end the kept window's state goes back to the fresh window's (before the kept
/// window gets its place and size back and loses what the input built).
struct Resetting {
    explicit Resetting(Stage& owner) : stage(owner), clearing(*owner.kept) {}
    ~Resetting() {
        // A maximised window takes its size when the window system has handled the request, and
        // goes back to the frame it had before: the messages first, then the window restored.
        HeadlessGui& gui = stage.gui;
        YPlainControl& window = *stage.window;
        while (gui.system.PumpMessages() > 0) {
        }
        if (window.IsMaximized()) window.RestoreWindow();
        while (gui.system.PumpMessages() > 0) {
        }
        window.LoadState(stage.defaults);
    }
    Resetting(const Resetting&) = delete;
    Resetting& operator=(const Resetting&) = delete;
    Stage& stage;
    KeptWindow::Input clearing;
};

}  // namespace

// State files of a few kilobytes reach what longer ones do, each byte read through the window's XML.
VELTRANE_FUZZ_MAX_LEN(4096)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Stage& stage = *new Stage;  // never destroyed: the GUI statics outlive every run
    if (size > 65536) return 0;
    YPlainControl* window = stage.window;
    Resetting resetting(stage);
    {
        std::ofstream out(ToNative(window->WindowStateFilePath()), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    window->LoadWindowStateFile();
    window->ComputeMinimalSize();
    const auto area = stage.gui.system.GetWorkArea(0, 0);
    const int32_t areaW = area.right - area.left + 1, areaH = area.bottom - area.top + 1;
    if (window->Width() < window->MinWidth() || window->Height() < window->MinHeight()) std::abort();
    if (window->Width() > std::max(areaW, window->MinWidth()) || window->Height() > std::max(areaH, window->MinHeight()))
        std::abort();
    const YPixelPoint at = window->WindowScreenPosition();
    if (at.x < area.left || at.y < area.top) std::abort();
    if (stage.box->state.Get() > 2) std::abort();
    window->SaveWindowStateFile();
    return 0;
}
