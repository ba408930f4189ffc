#pragma once
// The manager's one download state, shared by the manager window, the worker thread and the
// downloader, and the catalogue record the download state is about.

#include "io/net/download_state.h"

class AddonItem;

/// The process-wide download state; every field only under its `lock` (the download lock).
/// `abortRequested` is the transfer-abort request that makes the worker plan anew.
extern DownloadState ManagerDownload;
/// The content pack or package being downloaded or installed, or null; read and written only
/// under ManagerDownload.lock. The record belongs to the manager window's arrays.
extern AddonItem* CurrentItem;

/// Publishes a status line: logs "  info : " and the text, then sets the status text (and, with
/// setProgress, the progress) under the download lock. Any thread.
void SetDownloadStatus(const YString& text, bool setProgress, double progress);
