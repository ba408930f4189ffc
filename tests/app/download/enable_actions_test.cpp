// The enable rule of the action controls: which controls follow, online and OFFLINE, with and
// without an offline-data job; null controls; the worker's re-enable and newer actions.
#include "app/download/enable_actions.h"

#include <map>
#include <memory>
#include <string>

#include "app/catalogue/manager_model.h"
#include "app/download/server_access.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace {

// Gives every control slot a plain named control, so that a test can state its result as a list of
// names.
class EnableActionsTest : public widgettest::WidgetTest {
protected:
    EnableActionsTest() {
        ActionControls& c = enabler.controls;
        // Each entry pairs a name with the address of the slot, which lets the loop write the new
        // control into the right member. A control added to ActionControls needs an entry here, or
        // its slot is not filled and no test sees it change.
        for (auto [name, slot] :
             std::initializer_list<std::pair<const char*, YControl**>>{{"install", &c.installChangeButton},
                                                                       {"uninstallAll", &c.uninstallAllButton},
                                                                       {"repair", &c.repairButton},
                                                                       {"deletePackages", &c.deletePackagesButton},
                                                                       {"beta", &c.allowBetaCheck},
                                                                       {"version", &c.versionSelector},
                                                                       {"downloadOffline", &c.downloadOfflineDataButton},
                                                                       {"loadOffline", &c.loadOfflineDataButton},
                                                                       {"vstFolder", &c.vst64FolderEdit},
                                                                       {"vst", &c.vstCheck},
                                                                       {"vst3", &c.vst3Check},
                                                                       {"aax", &c.aaxCheck},
                                                                       {"tonalith", &c.tonalithInstrumentsCheck},
                                                                       {"offlinePC", &c.offlineInstallerPCCheck},
                                                                       {"offlineMac", &c.offlineInstallerMacCheck},
                                                                       {"offlineAddons", &c.offlineAddonsButton},
                                                                       {"offlineFolder", &c.offlineFolderEdit},
                                                                       {"installAllAddons", &c.installAllAddonsButton},
                                                                       {"uninstallAddons", &c.uninstallAddonsButton},
                                                                       {"installManually", &c.installManuallyButton}}) {
            // The map owns the control, while the enabler gets only the raw pointer.
            controls[name] = std::make_unique<YPlainControl>(root.get(), name);
            *slot = controls[name].get();
        }
    }

    /// Sets every control to `state`, runs the call, and lists the controls that changed.
    template <typename Call>
    std::string Changed(bool state, Call call) {
        // All controls start from the same state, so a difference afterwards comes from the call.
        // A control that the call sets to the state it already had is not listed; callers
        // therefore start from the opposite of what they expect.
        for (auto& [name, control] : controls) control->SetEnabled(state);
        call();
        std::string changed;
        // The map iterates by name, so expected lists must be in that order, with capitals before
        // small letters: "vst3" comes before "vstFolder".
        for (auto& [name, control] : controls)
            if (control->IsEnabled() != state) changed += (changed.empty() ? "" : " ") + name;
        return changed;
    }

    // Declared before the enabler because members are initialised in this order and the enabler is
    // constructed from the model.
    ManagerModel model;
    ActionEnabler enabler{model};
    std::map<std::string, std::unique_ptr<YPlainControl>> controls;  // sorted by name
};

TEST_F(EnableActionsTest, TheControlsThatFollowOnlineOfflineAndDuringAnOfflineJob) {
    struct Case {
        bool offline;
        int32_t job;
        bool enable;
        std::string changed;
    };
    // Without a job the format checks and the VST folder follow; with one, the offline panel and
    // the add-on buttons take their place. Jobs 1 and 2 stand for any running job here. OFFLINE
    // keeps beta and version out of the list in both situations.
    const Case cases[] = {
        {false, 0, true,
         "aax beta deletePackages downloadOffline install repair tonalith uninstallAll version vst vst3 vstFolder"},
        {false, 0, false,
         "aax beta deletePackages downloadOffline install repair tonalith uninstallAll version vst vst3 vstFolder"},
        // OFFLINE: enabling never enables the download button; beta and versions stay as they are.
        {true, 0, true, "aax deletePackages install loadOffline repair tonalith uninstallAll vst vst3 vstFolder"},
        {true, 0, false,
         "aax deletePackages downloadOffline install loadOffline repair tonalith uninstallAll vst vst3 vstFolder"},
        // A job: the offline panel instead of the offline buttons and the formats.
        {false, 2, true,
         "beta deletePackages install installAllAddons installManually offlineAddons offlineFolder offlineMac offlinePC "
         "repair uninstallAddons uninstallAll version"},
        {true, 1, false,
         "deletePackages install installAllAddons installManually offlineAddons offlineFolder offlineMac offlinePC repair "
         "uninstallAddons uninstallAll"},
    };
    for (const Case& c : cases) {
        model.state.OfflineMode = c.offline;
        model.offlineJob = c.job;
        // Starting from the opposite state makes each control that follows flip. OFFLINE without a
        // job, enabling starts with all disabled, so the untouched download button is missing from
        // the list; disabling starts with all enabled, so the same button is switched off and
        // appears.
        EXPECT_EQ(Changed(!c.enable, [&] { enabler.EnableActions(c.enable); }), c.changed)
            << c.offline << " " << c.job << " " << c.enable;
    }
    model.offlineJob = 0;
}

TEST_F(EnableActionsTest, NullControlsAreSkipped) {
    // A fresh ActionControls has only null slots; one is then filled to show that the nulls around
    // it do not stop the call from reaching it.
    enabler.controls = ActionControls();
    enabler.controls.repairButton = controls["repair"].get();
    EXPECT_EQ(Changed(false, [&] { enabler.EnableActions(true); }), "repair");
    enabler.controls = ActionControls();
    EXPECT_NO_THROW(enabler.EnableActions(false));
    EXPECT_NO_THROW(enabler.EnableOfflineDataActions(true));
}

TEST_F(EnableActionsTest, AReenableGivesWayToADisablingThatCameAfterIt) {
    enabler.EnableActions(false);
    // A worker would note this number when its own disabling takes place and hand it back once its
    // work is done.
    const uint64_t seen = enabler.Generation();
    enabler.EnableActions(true);  // enabling is no newer action
    EXPECT_EQ(enabler.Generation(), seen);
    // A second disabling raises the generation, so `seen` is now stale: the re-enable below
    // returns false and must leave the controls disabled, since they belong to the newer action.
    enabler.EnableActions(false);
    EXPECT_FALSE(enabler.ReenableUnlessNewer(seen));
    EXPECT_FALSE(controls["install"]->IsEnabled());
    // With the current number no newer disabling exists, so the call enables the controls and
    // reports true.
    EXPECT_TRUE(enabler.ReenableUnlessNewer(enabler.Generation()));
    EXPECT_TRUE(controls["install"]->IsEnabled());
}

}  // namespace
