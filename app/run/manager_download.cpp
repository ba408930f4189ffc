#include "app/run/manager_download.h"

#include "app/run/manager_log.h"

namespace veltrane::inline app {

DownloadState g_managerDownload;
AddonItem* CurrentItem = nullptr;

void SetDownloadStatus(const YString& text, bool setProgress, double progress) {
    bool shown = false;
    {
        ScopedLock hold(g_managerDownload.lock);
        shown = g_managerDownload.statusText == text;
        g_managerDownload.statusText = text;
        if (setProgress) g_managerDownload.progress = progress;
    }
    // The text the status line already shows is not logged again (a run's end sets its last
    // text once more with the bar at 0).
    if (shown) return;
    YString line("  info : ");
    line.Append(text);
    WriteToLog(line);
}

void SetCurrentItem(AddonItem* item) {
    ScopedLock hold(g_managerDownload.lock);
    CurrentItem = item;
}

}  // namespace veltrane::inline app
