#pragma once
// The GUI start: the module base whose first instance starts the GUI (window-system service, root
// container, the services the lower parts of the GUI reach through their slots, default style,
// caption, settings, OpenGL switch, frame tick) and whose last instance ends it, and the pieces of
// that wiring the tests install one by one. It sits above every other part of the GUI, so it may
// name the dialogs, widgets and styles it installs.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/ystring.h"
#include "graphics/bitmap/bitmap.h"
#include "platform/display/window_server.h"
#include "xml/module/module.h"

namespace veltrane::inline gui {

class YControl;
class YWindowSystem;

/// The GUI module base between YModule and the application's module: its construction starts
/// the GUI with the first module (window-system service, root container, default style, caption,
/// settings, OpenGL switch, frame tick); its destruction closes its windows and ends the GUI with
/// the last module. Main thread.
class YWindowsModule : public YModule {
public:
    YWindowsModule();
    ~YWindowsModule() override;

    /// A silent run shows no window: modal runs answer at once (see YWindows::SilentLog), and
    /// unless a server factory is set it gets the headless server. Set before the module is built
    /// (the headless server always runs silently).
    static void SetSilentRun(bool silent);
    static bool SilentRun();
    /// Whether the GUI start chose the headless window server (no display, or asked for).
    static bool Headless();
    /// Where the GUI start gets its window server; null: CreateWindowServer. For tests.
    static void SetWindowServerFactory(std::function<std::unique_ptr<veltrane::platform::display::WindowServer>()> factory);
};

/// Installs the GPU switch on the window system: OpenGL only while "Enable" and GPUEnabled are
/// both non-zero and the machine's OpenGL is not a software rasteriser (SoftwareOpenGLOnly); a
/// failed context sets "Enable" to 0 for the process.
void InstallGpuSwitch(YWindowSystem& system);
/// Installs the error box (ShowErrorMessage) as the window system's box for the warnings the
/// server cannot show.
void InstallWarningFallback(YWindowSystem& system);
/// Installs the program's OpenGL drawing: each window's drawer (YControlOpenGL) as the window
/// system's OpenGL service, and ReleaseGlobalOpenGL as what ~YWindows runs.
void InstallOpenGLDrawing(YWindowSystem& system);
/// Installs the default style's cursor pictures as the window system's cursor images.
void InstallStyleCursors(YWindowSystem& system);
/// The icon every window carries until the program sets its own (a task bar and a window
/// switcher show it): a generated one, a blue disc with a white V.
void InstallWindowIcon(YWindowSystem& system);
YBitmap MakeGeneratedWindowIcon();
/// Installs SilentModalAnswer as the window system's modal-run hook.
void InstallSilentModalHook(YWindowSystem& system);

/// What the GUI start gives every modal run of a silent run: answers with the default button's
/// modal value (else 2) and logs the window's caption and texts.
int32_t SilentModalAnswer(YControl& window);

}  // namespace veltrane::inline gui
