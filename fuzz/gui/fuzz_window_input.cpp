// Random input into a headless window of nested controls, with modal popups opened and closed
// from inside the input: routing, capture, focus, frames and nested modal runs must neither
// crash nor leave a loop running.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz/gui/headless_gui.h"
#include "fuzz/gui/input_limit.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/control/popup_window.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

using namespace veltrane;

namespace {

using veltrane::platform::display::HeadlessServer;
using veltrane::platform::display::ServerEvent;

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at + 5 <= size; }
    ServerEvent Next(uint64_t window) {
        const uint8_t* p = data + at;
        at += 5;
        ServerEvent e;
        e.window = window;
        e.kind = p[0] % 22;
        e.x = static_cast<int8_t>(p[1]) + 60;
        e.y = static_cast<int8_t>(p[2]) + 40;
        e.key = p[3] % 4 == 0 ? 9 : p[3] % 4 == 1 ? 27 : p[3] % 4 == 2 ? 13 : p[3];
        e.modifiers = p[4] & 0x77;
        if ((p[4] & 0x80) != 0) e.type = ServerEvent::kCloseRequest;
        return e;
    }
};

/// Opens a modal popup on the key 'O' (at most three deep) and feeds it the next input.
class Opener : public YControl {
public:
    Opener(YControl* parent, const char* name, Input& input, HeadlessServer& server, int depth)
        : YControl(parent, name), input_(input), server_(server), depth_(depth) {}
    bool OnEvent(InputEvent& event) override {
        if (event.kind == InputEvent::kKeyDown && event.key == 'O' && depth_ < 3) {
            auto* popup = new YPopupWindow(GuiContext().rootContainer, "popup");
            auto* inner = new Opener(popup, "inner", input_, server_, depth_ + 1);
            inner->SetSize(20, 20);
            popup->CreateWindow(TopWindow(), "", 10, 10, 60, 40);
            popup->RunModal();
            delete popup;
            return true;
        }
        return YControl::OnEvent(event);
    }

private:
    Input& input_;
    HeadlessServer& server_;
    int depth_;
};

}  // namespace

// Five bytes an event: a few hundred events reach what thousands do.
VELTRANE_FUZZ_MAX_LEN(1024)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4000) return 0;
    // The process's GUI, built once (a window system per input cost more than most inputs); the
    // window is the input's own, since the input may close it, and goes at its end with what it
    // opened and posted.
    HeadlessGui& gui = SharedHeadlessGui();
    HeadlessGui::Clearing clearing(gui);
    YCriticalSection& guiLock = gui.guiLock;
    HeadlessServer& headless = gui.headless;
    YWindowSystem& system = gui.system;
    std::unique_ptr<YPlainControl>& root = gui.root;
    headless.SetModifiers(0);
    Input input{data, size};
    {
        auto* window = new YPlainControl(root.get(), "window");
        // No state file: one input's closed window would hand its place to the next input's.
        window->windowStateFile = false;
        auto* panel = new YPlainControl(window, "panel");
        panel->SetSize(80, 60);
        panel->SetPosition(10, 10);
        auto* a = new Opener(panel, "a", input, headless, 0);
        a->SetSize(30, 20);
        auto* b = new YPlainControl(panel, "b");
        b->SetSize(30, 20);
        b->SetPosition(35, 25);
        b->movesWindow = true;
        window->CreateWindow(nullptr, "fuzz", 10, 10, 120, 80);
        window->ShowWindow();
    }
    // Each modal loop that starts takes some input from the stream, then a close request.
    system.SetModalRunHook([&](uint64_t window) {
        for (int n = 0; n < 8 && input.More(); ++n) headless.Inject(input.Next(window));
        ServerEvent close;
        close.type = ServerEvent::kCloseRequest;
        close.window = window;
        headless.Inject(close);
    });
    ScopedLock hold(guiLock);
    while (input.More()) {
        YControl* top = root->Children().empty() ? nullptr : root->Children().front();
        if (top == nullptr || top->Native() == nullptr) break;
        headless.Inject(input.Next(top->Native()->handle));
        while (system.PumpMessages() > 0) {
        }
    }
    if (system.LoopDepthOfThisThread() != 0) std::abort();
    system.SetModalRunHook(nullptr);
    return 0;
}
