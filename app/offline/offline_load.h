#pragma once
// Loading an offline installation folder (offline_folder_job.h gives its layout) on a machine
// without the server: a newer setup of the program in the folder is offered (only when its
// ".sig" verifies under the update key; it is copied into DataFolder and started from there), then
// the database, the catalogue, the content packs and "PKG" are copied into DataFolder and the
// content-pack download folder, and the catalogue is read again.
//
// Names from the folder are plain names (JoinPathConfined, strict); every copy lands in
// DataFolder or the download folder. GUI thread; the lock is held while the documents and the
// package records are replaced and while the package sizes are summed.

#include <atomic>
#include <cstdint>
#include <functional>

#include "app/download/self_update.h"
#include "app/download/self_update_launch.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

class ManagerModel;

/// What a load needs of the manager window.
struct OfflineLoadContext {
    ManagerModel* model = nullptr;  // required; its messages show the boxes and the progress window
    /// The "Auto installer updates" box (read when a newer setup is found).
    std::function<bool()> autoSelfUpdate;
    /// Starts the verified setup (LaunchSelfUpdate's launcher; empty: the system's start).
    SetupLauncher launcher;
    /// Closes the manager window after a setup was started.
    std::function<void()> closeWindow;
    /// UpdateControlsForOfflineMode and CheckForUpdates(true) after a successful load.
    std::function<void()> updateControlsForOfflineMode;
    std::function<void(bool)> checkForUpdates;
    /// Shows the plug-ins and packs of the catalogue just read when none were shown (a fresh
    /// machine).
    std::function<void()> showLoadedCatalogue;
    /// The re-enable request (bit 0: an action runs) and the content-pack installation flag;
    /// either may be null.
    const std::atomic<uint8_t>* reenableRequest = nullptr;
    const uint8_t* addonInstallRunning = nullptr;
};

/// The "Load offline installation data" button: refuses while an action or a content-pack
/// installation runs, else asks for the folder and loads it.
void OnLoadOfflineDataButton(OfflineLoadContext& context);

/// Loads the folder (see the header comment); every outcome is reported by boxes and log lines.
void OnLoadOfflineInstallData(OfflineLoadContext& context, const YString& folder);

/// Whether a content file needs no copy: the target has the source's size and the same side
/// file (an ".md5" file itself: the same bytes).
bool ContentFileUnchanged(const YString& source, const YString& target);

}  // namespace veltrane::inline app
