#pragma once
// RunWindow: what a package run needs of the manager window besides ManagerModel - the window's
// installation engine, the status line, the version label, the progress bar, the "FileInfo" text
// and the worker. The manager window derives from it and holds its ManagerModel beside; tests
// derive a recording double.
//
// Threads: the run operations call it on the worker thread (OnInstallationFinished with the
// window: on the GUI thread). SetDownloadStatus takes the download lock; the other members are
// called by one thread at a time.

#include "app/install/installation_engine.h"
#include "core/progress_port.h"
#include "core/base/ystring.h"

namespace veltrane::inline gui {
class YControl;
class YStaticText;
}  // namespace veltrane::inline gui

namespace veltrane::inline app {

class RunWindow {
public:
    RunWindow() = default;
    virtual ~RunWindow() = default;
    RunWindow(const RunWindow&) = delete;
    RunWindow& operator=(const RunWindow&) = delete;

    /// The status line and the bar: SetDownloadStatus (app/run) unless overridden.
    virtual void SetDownloadStatus(const YString& text, bool setProgress, double progress);
    /// The text control that owns the engine's boxes during a package ("FileInfo"); null: none.
    virtual YProgressTextControl* FileInfo() { return nullptr; }
    /// Sets the version label's caption (centred, unshared first, repainted).
    virtual void SetVersionCaption(const YString&) {}
    /// Enables the window's progress bar.
    virtual void EnableProgressBar() {}
    /// Disables the window's progress bar (the worker found no work).
    virtual void DisableProgressBar() {}
    /// Gives the offline-data button its normal caption again (the offline-data job ended).
    virtual void ResetOfflineDataButton() {}
    /// Shows the shared status text on the status line (flags 24) and the progress value on the
    /// bar (range 0 to 1, repainted at once). GUI thread, under the download lock.
    virtual void ShowDownloadStatus(const YString&, double) {}
    /// Starts the INSTALL / CHANGE action (no repair, no redownload): a silent update's follow-up.
    virtual void StartInstallChange() {}
    /// Raises the worker thread's stop request; it leaves its loop after its current step.
    virtual void RequestWorkerStop() {}

    /// The window's engine; the window sets its model and file installer.
    InstallationEngine engine;
};

/// The manager window's one "FileInfo" text: a static text child of the window, caption " ",
/// made on first use and reused for every package after. GUI objects: the window owns the control.
class FileInfoText : public YProgressTextControl {
public:
    /// `window` is the parent the control is made in (borrowed; it must outlive this object).
    explicit FileInfoText(YControl* window) : window_(window) {}
    /// The control, made on the first call.
    YStaticText& Control();
    void SetCaption(const YString& text) override;
    void Repaint() override;

private:
    YControl* window_;
    YStaticText* control_ = nullptr;  // owned by window_
};

}  // namespace veltrane::inline app
