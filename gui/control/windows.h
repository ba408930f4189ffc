#pragma once
// YWindows: the GUI subsystem object. It owns nothing of the window system's but drives it: the
// frame tick (a YTimer at 1000 / "FPS" ms), the global GUI settings of "GPU.xml", the style
// registry, the lists of controls and windows, the forced cursor and the current popup. The GUI
// start (YWindowsModule, gui/startup/windows_module.h) builds one per process with the
// window-system service, the root container and the default style.
//
// Threads: the frame tick, the popup and the window list belong to the GUI thread; the style
// registry takes the style lock and the control list its own lock, so any thread may use them.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/base/ystring.h"
#include "core/base/lock.h"
#include "gui/control/gui_timer.h"
#include "xml/module/module.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YControl;
class YControlStyle;
class YPlainControl;
class YWindowSystem;

class YWindows : public YTimer {
public:
    /// Joins the GUI context's window system (set before) and installs the built-in style icons
    /// and cursors unless others are installed. `guiLock` and `styleLock` default to the
    /// library's.
    explicit YWindows(YCriticalSection* guiLock = nullptr, YCriticalSection* styleLock = nullptr);
    /// Runs the release of the process's OpenGL resources (SetReleaseGlobalOpenGL).
    ~YWindows() override;

    /// The frame tick: nothing while a system message box shows; else, under the GUI lock with
    /// denormals-are-zero and flush-to-zero on: the base tick (TimerEvent), the pending-event
    /// queue, then every top-level window's invalidations handed to its native window.
    void OnTimer() override;
    /// Restarts the frame tick at 1000 / "FPS" ms.
    void RestartFrameTimer();
    /// Writes the settings into "GPU.xml" (keeping what else it holds), applies the YBX switch
    /// and restarts the frame tick. Throws what the save throws.
    void ReloadGpuSettings();
    /// Every top-level window hands its invalidations to its native window.
    void FlushWindows();

    // ---- Styles (under the style lock) ----
    /// A registered style made from the same settings (one more holder), else a new one from the
    /// style factory: registered, owned by the module, settings applied, definition read; when
    /// that throws it is unregistered and the exception passes on.
    YControlStyle& ObtainStyle(YModule* module, YXmlNode* settings);
    /// One more holder; the style joins the list. The registry owns registered styles.
    void RegisterStyle(YControlStyle& style);
    /// One holder less; at zero the style leaves the list and is destroyed.
    void UnregisterStyle(YControlStyle& style);
    /// The windows using the style get it again; a style with other holders is replaced, for the
    /// caller, by a copy with the same settings, which is returned.
    YControlStyle& ReleaseStyle(YControlStyle& style);
    /// Applies a changed style to every top-level window using it; a fault ends the pass.
    void UpdateStyle(YControlStyle& style);
    int32_t StyleCount();
    /// What ObtainStyle makes; null restores the style the control slots make (the textured one).
    static void SetStyleFactory(std::function<std::unique_ptr<YControlStyle>()> factory);

    // ---- Controls and windows ----
    void RegisterControl(YControl* control);
    void RemoveRegisteredControl(YControl* control);
    int32_t RegisteredControlCount();
    /// The top-level windows (the root container's children).
    std::vector<YControl*> Windows() const;
    YControl* RootContainer() const;

    /// -1 none, else the cursor every control shows.
    std::atomic<int32_t> forcedCursor{-1};
    /// The popup opened last; a new one replaces the previous, which is told BeforeDestroy and
    /// deleted. The GUI owns the current popup.
    void SetCurrentPopup(YControl* popup);
    YControl* CurrentPopup() const { return popup_; }
    /// The desktop's scale: primary DPI / 96, at least 1.
    double GetSystemScale();

    /// Runs the calling thread's main loop until EndMainLoop (CloseWindow calls it when no shown
    /// window is left). Returns its value.
    int32_t RunMainLoop();
    void EndMainLoop();
    /// A control being destroyed is no longer the current popup (not deleted again).
    void ForgetPopup(YControl* control);

    /// Lines the silent modal-run hook wrote (a window's caption and texts, and its answer).
    std::vector<YString> SilentLog();
    void AppendSilentLog(const YString& line);
    /// Also hands every such line to the sink (null: none), outside the log's lock, on the thread
    /// that ran the modal window.
    void SetSilentLogSink(std::function<void(const YString&)> sink);

    /// What the OpenGL drawer installs to free process-wide OpenGL resources.
    static void SetReleaseGlobalOpenGL(void (*release)());

    /// A silent run shows no window (YWindowsModule::SetSilentRun sets it before the GUI start).
    static void SetSilentRun(bool silent);
    static bool SilentRun();

private:
    YCriticalSection& guiLock_;
    YCriticalSection& styleLock_;
    std::vector<YControlStyle*> styles_;
    std::mutex controlsMutex_;
    std::vector<YControl*> controls_;
    YControl* popup_ = nullptr;
    std::atomic<uint64_t> mainLoopWindow_{0};
    std::mutex logMutex_;
    std::vector<YString> silentLog_;
    std::function<void(const YString&)> silentLogSink_;
};

/// The process's GUI subsystem object (the first YWindows alive); null before the GUI start and
/// after the shutdown.
YWindows* Gui();

/// "StyleSettingsV13.cfg" in the user data folder: the default style's settings under the root
/// "StyleConfiguration", handed to the default style at the GUI start.
YString StyleSettingsPath();
/// When `style` is the default style (GuiContext) and a YStyle, writes its settings
/// (YStyle::SaveSettings) under the root "StyleConfiguration" to StyleSettingsPath through
/// YXmlNode::SaveFile: the file is replaced whole or stays as it was. True when it was written;
/// a failure goes to the error hook. GUI thread.
bool SaveDefaultStyleSettings(YControlStyle& style);

}  // namespace veltrane::inline gui
