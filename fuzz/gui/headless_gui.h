#pragma once
// A headless window system with a root container, installed as the GUI's context with the GUI's
// services, for the fuzz targets that drive windows. The root and the context go with it (or earlier: reset `root`).

#include <memory>

#include "core/base/lock.h"
#include "core/events/event_queue.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/gui_context.h"
#include "gui/startup/gui_services.h"
#include "gui/window/window_system.h"
#include "platform/display/headless_server.h"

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

/// One headless GUI for the whole process, never destroyed (the GUI's statics outlive every run):
/// building and tearing down a window system for each input cost more than most inputs. A target
/// that builds windows per input holds a HeadlessGui::Clearing for the input's scope.
inline HeadlessGui& SharedHeadlessGui() {
    static HeadlessGui& gui = *new HeadlessGui;
    return gui;
}
