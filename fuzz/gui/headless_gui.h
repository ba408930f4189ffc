#pragma once
// A headless window system with a root container, installed as the GUI's context with the GUI's
// services, for the fuzz targets that drive windows. The root and the context go with it (or earlier: reset `root`).

#include <memory>

#include "core/base/lock.h"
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
