/*
 * Defines the shared download state and its status publisher, which writes the log before it takes
 * the lock.
 */
#include "app/download/manager_download.h"

#include "app/install/file_items.h"
#include "app/manager/manager_log.h"

DownloadState ManagerDownload;
AddonItem* CurrentItem = nullptr;

void SetDownloadStatus(const YString& text, bool setProgress, double progress) {
    WriteToLog(Cat("  info : ", text));
    ScopedLock lock(ManagerDownload.lock);
    ManagerDownload.statusText = text;
    // Without setProgress the earlier progress stays and the passed value is ignored.
    if (setProgress) ManagerDownload.progress = progress;
}
