#pragma once
// Install requests left by another program: "AddonsInstall.xml" in DataFolder names content
// packs (root attribute "Requirements", names separated by ';') that the manager queues for
// download and (re)installation when its window is built. The file is read once and deleted;
// the requests are made only when it could be deleted, so they are not repeated at every start.
//
// Threads: GUI thread, after the worker started (it sees the requests at a later step).

#include <functional>

namespace veltrane::inline app {

class ManagerModel;

/// Reads and deletes the request file and queues the named packs (see the header comment).
/// Nothing happens in silent mode or without the file. `showContentPage` selects the
/// content-pack page (may be empty).
void ReadAddonsInstallFile(ManagerModel& model, const std::function<void()>& showContentPage);

}  // namespace veltrane::inline app
