#include "app/download/manager_download.h"

#include "app/manager/manager_log.h"

DownloadState ManagerDownload;
AddonItem* CurrentItem = nullptr;

void SetDownloadStatus(const YString& text, bool setProgress, double progress) {
    YString line("  info : ");
    line.Append(text);
    WriteToLog(line);
    ScopedLock hold(ManagerDownload.lock);
    ManagerDownload.statusText = text;
    if (setProgress) ManagerDownload.progress = progress;
}

void SetCurrentItem(AddonItem* item) {
    ScopedLock hold(ManagerDownload.lock);
    CurrentItem = item;
}
