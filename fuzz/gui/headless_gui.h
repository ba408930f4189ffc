#pragma once
// A headless window system with a root container, installed as the GUI's context with the GUI's
// services, for the fuzz targets that drive windows. The root and the context go with it (or earlier: reset `root`).

#include <algorithm>
#include <memory>
#include <vector>

#include "core/base/lock.h"
#include "core/events/event_queue.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

/// Installs the GUI's services once per process, as the GUI start does.
inline void InstallGuiServicesOnce() {
    static const bool installed = (InstallGuiServices(), true);
    (void)installed;
}

/// Installs the caption implementation and the GUI's services once per process (the targets that
/// paint texts).
inline void InstallCaptionOnce() {
    static const bool installed = [] {
        InstallCaption();
        InstallGuiServicesOnce();
        return true;
    }();
    (void)installed;
}

struct HeadlessGui {
    using Server = veltrane::platform::display::HeadlessServer;

    HeadlessGui() : HeadlessGui(std::make_unique<Server>()) {}
    ~HeadlessGui() {
        root.reset();
        GuiContext() = YGuiContext();
    }
    HeadlessGui(const HeadlessGui&) = delete;
    HeadlessGui& operator=(const HeadlessGui&) = delete;

    /// Deletes every window and control below the root, which stays: first to last, as the
    /// root's own destructor does (a menu goes before the popups it opened).
    /// What the windows posted is handled too, so nothing an input left grows from input to input
    /// (libFuzzer takes memory that outlives an input for a leak and scans the heap for it).
    void ClearWindows() {
        while (!root->Children().empty()) delete root->Children().front();
        while (system.PumpMessages() > 0) {
        }
        GlobalEventQueue().ExecutePending();
    }

    /// As ClearWindows, but `host`, a window kept for the process, stays with the children it had
    /// when it was kept (`own`, its caption bar's panel say): the controls an input put in it go,
    /// and the windows it built beside it (its popups, say).
    void ClearWindowsBut(YControl& host, const std::vector<YControl*>& own) {
        for (size_t i = 0; i < host.Children().size();) {
            YControl* child = host.Children()[i];
            if (std::find(own.begin(), own.end(), child) != own.end()) ++i;
            else delete child;
        }
        for (size_t i = 0; i < root->Children().size();) {
            YControl* child = root->Children()[i];
            if (child == &host) ++i;
            else delete child;
        }
        while (system.PumpMessages() > 0) {
        }
        GlobalEventQueue().ExecutePending();
    }

    /// Gives a kept window back what an input may have changed in it: no button held (a release
    /// of each, which also ends a frame drag, when the input had the `pointer`), not collapsed nor
    /// maximised, its screen place and its size.
    void RestoreHost(YControl& host, YPixelPoint place, int32_t width, int32_t height, bool pointer) {
        if (pointer && host.Native() != nullptr) {
            for (const int32_t kind : {InputEvent::kLeftUp, InputEvent::kRightUp, InputEvent::kMiddleUp}) {
                veltrane::platform::display::ServerEvent release;
                release.window = host.Native()->handle;
                release.kind = kind;
                headless.Inject(release);
            }
            while (system.PumpMessages() > 0) {
            }
        }
        headless.SetModifiers(0);
        if (host.IsCollapsed()) host.SetCollapsed(false);
        if (host.IsMaximized()) host.RestoreWindow();
        if (host.WindowScreenPosition() != place) host.MoveWindowTo(place.x, place.y);
        if (host.Width() != width || host.Height() != height) host.SetSize(width, height);
    }

    /// For the process's shared GUI: the windows an input built go at the end of its scope.
    struct Clearing {
        explicit Clearing(HeadlessGui& owner) : gui(owner) {}
        ~Clearing() { gui.ClearWindows(); }
        Clearing(const Clearing&) = delete;
        Clearing& operator=(const Clearing&) = delete;
        HeadlessGui& gui;
    };

    YCriticalSection guiLock;
    Server& headless;
    YWindowSystem system;
    std::unique_ptr<YPlainControl> root;

private:
    explicit HeadlessGui(std::unique_ptr<Server> server) : headless(*server), system(std::move(server), &guiLock) {
        InstallGuiServicesOnce();
        GuiContext().windowSystem = &system;
        root = std::make_unique<YPlainControl>(nullptr, "root");
        root->SetRootContainer(true);
        GuiContext().rootContainer = root.get();
    }
};

/// What the control saves of its state (SaveState into an element named `root`), as text: the
/// window-state targets put a kept window back when this differs from what it saved when kept.
inline YString SavedStateText(YControl& control, const char* root) {
    YXmlNode state{YString(root)};
    control.SaveState(state);
    YString text;
    state.ToText(text);
    return text;
}

/// One headless GUI for the whole process, never destroyed (the GUI's statics outlive every run):
/// building and tearing down a window system for each input cost more than most inputs. A target
/// that builds windows per input holds a HeadlessGui::Clearing for the input's scope.
inline HeadlessGui& SharedHeadlessGui() {
    static HeadlessGui& gui = *new HeadlessGui;
    return gui;
}

/// A top window of the shared GUI kept for the whole process, for the targets whose inputs only
/// fill a window: building, showing and closing one per input cost more than most inputs. Its
/// place and size are taken when it is kept; an input holds a KeptWindow::Input for its scope.
/// `pointer`: the inputs press and move the pointer in it (so its buttons are released after each).
struct KeptWindow {
    KeptWindow(HeadlessGui& owner, YControl& kept, bool pointerInput = true)
        : gui(owner),
          window(kept),
          pointer(pointerInput),
          own(kept.Children()),
          place(kept.WindowScreenPosition()),
          width(kept.Width()),
          height(kept.Height()) {}

    /// At the end of an input's scope the window is put back as the input found it: its buttons
    /// released, its place and size, without the controls and windows the input made.
    struct Input {
        explicit Input(KeptWindow& owner) : host(owner) {}
        ~Input() {
            host.gui.RestoreHost(host.window, host.place, host.width, host.height, host.pointer);
            host.gui.ClearWindowsBut(host.window, host.own);
        }
        Input(const Input&) = delete;
        Input& operator=(const Input&) = delete;
        KeptWindow& host;
    };

    HeadlessGui& gui;
    YControl& window;
    bool pointer;
    std::vector<YControl*> own;  // the window's children when it was kept
    YPixelPoint place;
    int32_t width;
    int32_t height;
};

/// A plain window of the shared GUI with a style of its own, built once and kept (KeptWindow):
/// for a target whose inputs only fill it, since building and closing a window per input cost
/// more than most inputs. Made on the first input, never destroyed: the GUI statics outlive
/// every run.
template <class Style>
struct KeptStage {
    KeptStage(int32_t windowWidth, int32_t windowHeight) : gui(SharedHeadlessGui()) {
        window = new YPlainControl(gui.root.get(), "window");
        window->SetStyle(&style);
        window->SetSize(windowWidth, windowHeight);
        window->CreateNativeWindow(gui.system, "fuzz", 0, 0, true);
        window->SetLayoutEnabled(true);
        kept = std::make_unique<KeptWindow>(gui, *window);
    }
    Style style;
    HeadlessGui& gui;
    YPlainControl* window = nullptr;
    std::unique_ptr<KeptWindow> kept;
};

/// For a target that fills a laid-out window for each input: while it is held, the window's
/// layout waits (each control added laid the whole window out again); at its end the window is
/// laid out once with all of them, as a window filled before it was first laid out is.
struct LayoutHeld {
    explicit LayoutHeld(YControl& held) : window(held) { window.SetLayoutEnabled(false); }
    ~LayoutHeld() {
        window.SetLayoutEnabled(true);
        window.LayoutWindow();
    }
    LayoutHeld(const LayoutHeld&) = delete;
    LayoutHeld& operator=(const LayoutHeld&) = delete;
    YControl& window;
};
