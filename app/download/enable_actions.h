#pragma once
// The one rule that switches the manager window's action controls off while work runs and on
// again when the worker has become idle.
//
// Threads: any. Every switch happens under one lock, so an action's disabling and the worker's
// re-enabling never interleave control by control. Each disabling counts as a newer action: the
// worker notes the count before it looks for work and its re-enable gives way when a disabling
// came after that (ReenableUnlessNewer).

#include <atomic>
#include <cstdint>

#include "core/base/lock.h"

namespace veltrane::inline gui {
class YControl;
}

namespace veltrane::inline app {

class ManagerModel;

/// The controls the rule switches, all borrowed from the window; a null one (not built yet, or
/// not built at all) is skipped.
struct ActionControls {
    // The action buttons.
    YControl* installChangeButton = nullptr;
    YControl* uninstallAllButton = nullptr;
    YControl* repairButton = nullptr;
    YControl* deletePackagesButton = nullptr;
    // Versions (online only).
    YControl* allowBetaCheck = nullptr;
    YControl* versionSelector = nullptr;
    // The offline buttons.
    YControl* downloadOfflineDataButton = nullptr;
    YControl* loadOfflineDataButton = nullptr;
    // Formats and the plug-in folder.
    YControl* vst64FolderEdit = nullptr;
    YControl* vstCheck = nullptr;
    YControl* vst3Check = nullptr;
    YControl* aaxCheck = nullptr;
    YControl* tonalithInstrumentsCheck = nullptr;
    // What must stay off while an offline-data job runs.
    YControl* offlineInstallerPCCheck = nullptr;
    YControl* offlineInstallerMacCheck = nullptr;
    YControl* offlineAddonsButton = nullptr;
    YControl* offlineFolderEdit = nullptr;
    YControl* installAllAddonsButton = nullptr;
    YControl* uninstallAddonsButton = nullptr;
    YControl* installManuallyButton = nullptr;
};

class ActionEnabler {
public:
    /// `model` (borrowed) gives the offline-data state; its OfflineMode is read at each call.
    explicit ActionEnabler(const ManagerModel& model) : model_(model) {}

    /// Switches the action buttons, the version controls (online), the offline buttons or, while
    /// an offline-data job runs, the offline panel's controls instead, and the format settings.
    void EnableActions(bool enable);
    /// Switches the controls that stay off while an offline-data job runs.
    void EnableOfflineDataActions(bool enable);

    /// How many disablings there were so far.
    uint64_t Generation() const { return generation_.load(); }
    /// EnableActions(true), unless a disabling came after `generation`; true when it enabled.
    bool ReenableUnlessNewer(uint64_t generation);

    ActionControls controls;

private:
    void Apply(bool enable);

    const ManagerModel& model_;
    YCriticalSection lock_;
    std::atomic<uint64_t> generation_{0};
};

}  // namespace veltrane::inline app
