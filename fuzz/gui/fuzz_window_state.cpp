// Window-state files from the input (they are user-writable): the bytes are written as a
// window's file and loaded into a headless window with switch commands, named children of
// several kinds and a collapsible child. Only a refusal may come of it: the window keeps a size
// between its minimal size and the work area, and a position inside the work area.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <optional>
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

struct Setup {
    Setup() {
        static Root root;
        const fs::path& folder = root.path;
        setenv("VELTRANE_ROOT", folder.c_str(), 1);
        InstallCaption();
        InstallGuiServices();
        system = std::make_unique<YWindowSystem>(std::make_unique<veltrane::platform::display::HeadlessServer>(),
                                                 &guiLock);
        rootControl = std::make_unique<YPlainControl>(nullptr, "root");
        rootControl->SetRootContainer(true);
        GuiContext().windowSystem = system.get();
        GuiContext().rootContainer = rootControl.get();
    }
    YCriticalSection guiLock;
    std::unique_ptr<YWindowSystem> system;
    std::unique_ptr<YPlainControl> rootControl;
};

}  // namespace

// State files of a few kilobytes reach what longer ones do, each byte read through the window's XML.
VELTRANE_FUZZ_MAX_LEN(4096)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup& setup = *new Setup;  // never destroyed: the GUI statics outlive every run
    if (size > 65536) return 0;
    auto* window = new YPlainControl(setup.rootControl.get(), "Fuzzed");
    window->CreateWindow(nullptr, "Fuzzed", 100, 100, 300, 200);
    // The children are laid out together once they are all in (each one added laid the whole
    // window out again), before the state is read.
    std::optional<LayoutHeld> held(std::in_place, *window);
    window->AddStateItem(std::make_unique<YCommand>(YString("ShowGrid"), YCaptionRef(), true));
    auto* box = new YCheckBox(window, "Box", YCaptionRef());
    auto* button = new YButton(window, "Button", YCaptionRef());
    button->buttonFlags |= YButton::kSwitchable;
    new YValueControl(window, "Gain", new YValueInt32(0, 100, 5), true);
    auto* panel = new YPlainControl(window, "Panel");
    panel->collapsible = true;
    new YCheckBox(panel, "Inner", YCaptionRef());
    held.reset();
    {
        std::ofstream out(ToNative(window->WindowStateFilePath()), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    window->LoadWindowStateFile();
    window->ComputeMinimalSize();
    const auto area = setup.system->GetWorkArea(0, 0);
    const int32_t areaW = area.right - area.left + 1, areaH = area.bottom - area.top + 1;
    if (window->Width() < window->MinWidth() || window->Height() < window->MinHeight()) std::abort();
    if (window->Width() > std::max(areaW, window->MinWidth()) || window->Height() > std::max(areaH, window->MinHeight()))
        std::abort();
    const YPixelPoint at = window->WindowScreenPosition();
    if (at.x < area.left || at.y < area.top) std::abort();
    if (box->state.Get() > 2) std::abort();
    window->SaveWindowStateFile();
    delete window;
    // What the window posted is handled now (left queued, the messages grew from input to input
    // and libFuzzer took that for a leak).
    while (setup.system->PumpMessages() > 0) {
    }
    GlobalEventQueue().ExecutePending();
    return 0;
}
