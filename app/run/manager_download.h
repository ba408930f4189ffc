#pragma once
// The manager's one download state, shared by the manager window, the worker thread and the
// downloader, and the catalogue record the download state is about.

#include "core/base/ystring.h"
#include "io/net/download_state.h"

namespace veltrane::inline app {

class AddonItem;

/// The process-wide download state; every field only under its `lock` (the download lock).
/// `abortRequested` is the transfer-abort request that makes the worker plan anew.
extern DownloadState g_managerDownload;
/// The content pack or package being downloaded or installed, or null; read and written only
/// under g_managerDownload.lock. The record belongs to the manager window's arrays.
extern AddonItem* CurrentItem;

/// Under the download lock sets the shared status text and, when asked, the shared progress
/// value; the manager window's timer shows them. Then logs "  info : " and the text, unless it
/// is the text the status already held (one line per text, however often it is set). Any thread.
void SetDownloadStatus(const YString& text, bool setProgress, double progress);
/// Sets CurrentItem under the download lock.
void SetCurrentItem(AddonItem* item);

}  // namespace veltrane::inline app
