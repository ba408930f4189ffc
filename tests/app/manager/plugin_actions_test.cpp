/*
 * Runs the manager's install, uninstall, repair, version switch, update and package clean-up code
 * against a small catalogue built by the fixture. A test adds plug-ins and packages, calls an
 * action, then reads what it left behind: marks on the packages, the running action, the abort
 * request, the log and the texts of the message boxes. The run window and the actions class are
 * replaced by subclasses that count or record calls, so a started run is never carried out here.
 * The running action therefore stays set after a start and holds back the next action until a test
 * puts it back to 0.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "app/catalogue/request_resolution.h"
#include "app/manager/record_tiles.h"
#include "app/run/manager_download.h"
#include "app/download/server_access.h"
#include "app/install/run_finish.h"
#include "app/install/run_window.h"
#include "app/download/enable_actions.h"
#include "app/manager/plugin_actions.h"
#include "app/manager/plugin_actions_controls.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/containers/switcher.h"
#include "core/base/exception.h"
#include "tests/app/catalogue/planning_fixture.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

// Records what the actions ask of the run window instead of doing it. A started run stays at its
// first step, which lets the tests look at the marks before anything consumes them.
class ActionsRunWindow : public RunWindow {
public:
    void SetDownloadStatus(const YString& text, bool, double) override {
        // Throws before recording, so a status text that failed does not show up in `statuses`.
        // This gives the tests a failure in the middle of starting a run.
        if (throwOnStatus) throw YException("Status line broken.", 2);
        statuses.push_back(veltrane::test::Ascii(text));
    }
    void StartInstallChange() override { ++installChangeStarts; }
    void RequestWorkerStop() override { ++workerStops; }

    std::vector<std::string> statuses;
    bool throwOnStatus = false;
    int installChangeStarts = 0;
    int workerStops = 0;
};

// Replaces the two steps that reach outside the model. Showing the version index is only counted,
// and removing a previous installation reports false and leaves its reference argument untouched.
class TestActions : public PluginActions {
public:
    using PluginActions::PluginActions;
    int shownIndexes = 0;

protected:
    void ShowVersionIndex() override { ++shownIndexes; }
    bool RemovePreviousInstallation(uint8_t&) override { return false; }
};

struct Version {
    const char* name;
    int day;
    bool beta = false;
};

// Connects the first two format boxes and the automatic update box to plain bools, so a test ticks
// a box by assigning a member. Only VST3 is ticked at the start, which lets most tests run without
// a VST folder.
class PluginActionsTest : public PlanningTest {
protected:
    PluginActionsTest() {
        // The abort request lives in a global and would carry over from one test to the next, so
        // it is cleared both here and in the destructor.
        ResetAbort();
        model.pluginSettingsPath = YString::FromLatin1(dir.File("SettingsPlugins.xml"));
        model.pluginSettings.SetName("Plugins");
        model.formatBoxes[0] = &vstBox;
        model.formatBoxes[1] = &vst3Box;
        actions.autoPackageUpdateBox = &autoUpdate;
    }
    ~PluginActionsTest() override { ResetAbort(); }
    static void ResetAbort() {
        ScopedLock lock(g_managerDownload.lock);
        g_managerDownload.abortRequested = false;
    }
    static bool AbortRaised() {
        // The flag is read under the same lock it is reset under.
        ScopedLock lock(g_managerDownload.lock);
        return g_managerDownload.abortRequested;
    }
    /// A package with database versions, installed in `installed` when that is not empty.
    PackageItem& Versioned(const char* name, std::initializer_list<Version> versions, const char* installed) {
        // An empty `installed` means not installed. The pointer must not be null, because its
        // first character is read.
        PackageItem& package = AddPackage(name, "", installed[0] != 0);
        YXmlNode& entry = catalogue.AddDatabaseEntry(name);
        for (const Version& v : versions) {
            YXmlNode& child = *entry.AddChild(YString("package"));
            widgetxml::SetText(child, "version", v.name);
            // `day` is appended to "2024-01-1", so 4 gives 2024-01-14. It has to be a single digit
            // for the date to stay valid, and higher versions get later days.
            widgetxml::SetText(child, "time", YString::FromLatin1("2024-01-1" + std::to_string(v.day) + " 10:00:00"));
            if (v.beta) widgetxml::SetInt(child, "beta", 1);
        }
        package.databaseNode = &entry;
        package.selectedVersion = installed;
        package.download = package.install = 0;
        return package;
    }
    // Sets only the plug-in's own record and selects it. No package is added, so a test that needs
    // something to uninstall or repair must add an installed package itself.
    PluginItem& InstalledPlugin(const char* name) {
        PluginItem& plugin = AddPlugin(name);
        plugin.installed = 1;
        plugin.install = 0;
        Select(plugin);
        return plugin;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const ShownBox& box : boxes) out.push_back(box.text);
        return out;
    }
    bool Logged(const std::string& line) { return Log().find(line) != std::string::npos; }
    // Both flags are needed; a package with only one of them set counts as unmarked.
    static bool Marked(const PackageItem& package) { return package.download && package.install; }

    bool vstBox = false;
    bool vst3Box = true;
    bool autoUpdate = true;
    ActionsRunWindow run;
    // Must stay below `run`, which it is constructed with: members are built in order of
    // declaration and destroyed in reverse.
    TestActions actions{model, run};
};

using Strings = std::vector<std::string>;

// Runs the button's click handlers directly and to their end, so their effects can be checked on
// the next line.
void Press(YButton* button) {
    YEventArgs32B args;
    args.sender = button;
    button->clickEvent.ExecuteImmediately(args);
}

// ---- Install / change ----

TEST_F(PluginActionsTest, InstallChangeWithNothingSelected) {
    AddPlugin("Echo");
    actions.InstallChange(false, false);
    EXPECT_EQ(Texts(),
              Strings{"No plugin or instrument is selected for install!\nYou have to select some i.e. by clicking "
                      "its image or using some bundle."});
    EXPECT_EQ(model.runningAction, 0);

    // Silently the same selection goes to the request resolution, which finds nothing: the run ends.
    boxes.clear();
    model.options.SilentMode = true;
    actions.InstallChange(false, false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Logged("Install/change: Nothing new to install / change."));
    // The count runs from the start of the test, so 1 also shows that the first call, which showed
    // a box, asked for no stop.
    EXPECT_EQ(run.workerStops, 1);
}

TEST_F(PluginActionsTest, AnEmptySelectionUninstallsWithoutAsking) {
    PluginItem& echo = InstalledPlugin("Echo");
    PackageItem& binaries = AddPackage("VURAdozavu_binx64", "global", true);
    // Echo was the only selected plug-in, so nothing is selected now while a package is still
    // installed. That turns install / change into a complete uninstall, action 2 rather than 1.
    Select(echo, false);
    actions.InstallChange(false, false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(model.runningAction, 2);
    EXPECT_TRUE(binaries.uninstall);
    EXPECT_TRUE(AbortRaised());
}

TEST_F(PluginActionsTest, AnUninstallRequestThatMarksNothingLeavesTheWindowIdle) {
    // The plug-in claims an installation no package shows.
    PluginItem& echo = InstalledPlugin("Echo");
    Select(echo, false);
    actions.InstallChange(false, false);
    EXPECT_EQ(model.runningAction, 0);
    EXPECT_FALSE(echo.uninstall);
    actions.InstallChange(false, false);  // not blocked by a run that never ends
    EXPECT_EQ(model.runningAction, 0);
}

// One of two installed plug-ins deselected: without a binaries package its own package is
// uninstalled in a run that starts; with no package of its own on record no run starts, the
// request is taken back and the tile shows the installed state its record keeps.
TEST_F(PluginActionsTest, DeselectingOneInstalledPluginStartsARunOrNone) {
    PluginItem& echo = InstalledPlugin("Echo");
    // Keys stays selected, which keeps the selection from being empty and so keeps this away from
    // the complete uninstall.
    InstalledPlugin("Keys");
    PackageItem& echoPackage = AddPackage("Echo", "", true);
    // Marks VST3 as already applied, so that a change of formats cannot be what starts the run.
    model.appliedFormats[1] = 1;
    Select(echo, false);
    actions.InstallChange(false, false);
    EXPECT_EQ(model.runningAction, 1);
    EXPECT_EQ(echoPackage.uninstall, 1);
    EXPECT_TRUE(boxes.empty());

    // No worker finishes the run here, so its end is imitated by hand. The package now counts as
    // not installed while the plug-in's record still says installed, which is the mismatch the
    // second half needs.
    model.runningAction = 0;
    echoPackage.uninstall = echoPackage.installed = 0;
    echo.uninstall = 0;
    Select(echo, false);
    actions.InstallChange(false, false);
    EXPECT_EQ(model.runningAction, 0);
    // The order matters: first the box for the one request that failed, then the result for the
    // selection as a whole.
    EXPECT_EQ(Texts(), (Strings{"Install / change, Request uninstall for Echo failed.Database corrupt.",
                                "Nothing to install or uninstall.\nAll selected plugins are installed correctly."}));
    EXPECT_EQ(echo.uninstall, 0);
    EXPECT_EQ(echo.installed, 1);
    EXPECT_TRUE(echo.selected);
    EXPECT_EQ(widgetxml::Find(*echo.settingsNode, "Uninstall")->ToInt(), 0);
}

TEST_F(PluginActionsTest, InstallChangeStartsARunAndASecondPressDoesNothing) {
    Select(AddPlugin("Echo"));
    PackageItem& echoPackage = AddPackage("Echo_data");
    actions.InstallChange(false, false);
    EXPECT_EQ(model.runningAction, 1);
    EXPECT_TRUE(Marked(echoPackage));
    EXPECT_TRUE(AbortRaised());
    EXPECT_TRUE(boxes.empty());

    ResetAbort();
    // The abort request and the marks are cleared while the running action stays 1. If the second
    // press did anything, they would be set again.
    echoPackage.download = echoPackage.install = 0;
    actions.InstallChange(false, false);
    EXPECT_FALSE(Marked(echoPackage));
    EXPECT_FALSE(AbortRaised());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PluginActionsTest, NothingNewToInstall) {
    InstalledPlugin("Echo");
    AddPackage("Echo_data", "", true);
    model.appliedFormats[1] = 1;  // the formats are those of the last run
    actions.InstallChange(false, false);
    EXPECT_EQ(Texts(), Strings{"Nothing to install or uninstall.\nAll selected plugins are installed correctly."});
    EXPECT_TRUE(Logged("Install/change: Nothing new to install / change."));
    EXPECT_EQ(model.runningAction, 0);
}

TEST_F(PluginActionsTest, TheVstFolderStopsOnlyWhenVstIsChosen) {
    Select(AddPlugin("Echo"));
    PackageItem& echoPackage = AddPackage("Echo_data");
    // The fixture sets no VST folder, so ticking the box is enough to stop the action before any
    // package is marked.
    vstBox = true;
    actions.InstallChange(false, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Folder for the 64bit VST plugins cannot be empty."), std::string::npos);
    EXPECT_FALSE(Marked(echoPackage));
    EXPECT_EQ(model.runningAction, 0);

    model.vst64PluginsPath = YString::FromLatin1(dir.File("vst"));
    // The retry gets through because the refusal left the running action at 0.
    actions.InstallChange(false, false);
    EXPECT_EQ(model.runningAction, 1);
    EXPECT_TRUE(Logged("Install/change: VST64 folder OK"));
    // The test never creates this folder; checking it during the action does.
    EXPECT_TRUE(fs::is_directory(dir.File("vst")));
}

TEST_F(PluginActionsTest, AnUncheckedVstFormatIgnoresTheFolder) {
    Select(AddPlugin("Echo"));
    AddPackage("Echo_data");
    actions.InstallChange(false, false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(model.runningAction, 1);
    EXPECT_FALSE(Logged("VST64"));
}

TEST_F(PluginActionsTest, AFailureAfterMarkingTakesTheMarksBack) {
    PluginItem& echo = AddPlugin("Echo");
    Select(echo);
    PackageItem& echoPackage = AddPackage("Echo_data");
    // The status line is written once the packages are marked, so this failure arrives with the
    // marks already set. The exception's message becomes the text of the box.
    run.throwOnStatus = true;
    actions.InstallChange(false, false);
    EXPECT_EQ(Texts(), Strings{"Status line broken."});
    EXPECT_FALSE(Marked(echoPackage));
    EXPECT_FALSE(echo.install);
    EXPECT_EQ(model.runningAction, 0);
}

// ---- Uninstall all ----

TEST_F(PluginActionsTest, UninstallAllAsksFirst) {
    InstalledPlugin("Echo");
    PackageItem& binaries = AddPackage("VURAdozavu_binx64", "global", true);
    actions.UninstallAll();  // the default answer is "No"
    EXPECT_EQ(Texts(), Strings{"Do you want to uninstall all plugins?"});
    EXPECT_EQ(model.runningAction, 0);
    EXPECT_FALSE(binaries.uninstall);

    // Queued answers are the box's button codes: 3 is "Yes" and 4 is "No".
    answers.push_back(3);
    actions.UninstallAll();
    EXPECT_EQ(model.runningAction, 2);
    EXPECT_TRUE(binaries.uninstall);
    // The active flag goes up together with the running action.
    EXPECT_EQ(model.runActive.load(), 1);

    boxes.clear();
    actions.UninstallAll();  // a run is going on
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PluginActionsTest, UninstallAllWithNothingInstalled) {
    AddPlugin("Echo");
    actions.UninstallAll();
    EXPECT_EQ(Texts(), Strings{"Nothing to uninstall, you have to install some plugin first!"});
    EXPECT_TRUE(Logged("Error: No pkg is installed and attempting to uninstall some plugin!"));
    EXPECT_FALSE(actions.exitAtStart);

    // Records that claim an installation are brought in line and saved, without a box.
    boxes.clear();
    PluginItem& reverb = InstalledPlugin("Reverb");
    actions.UninstallAll();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(reverb.installed);
    EXPECT_TRUE(fs::exists(dir.File("SettingsPlugins.xml")));
}

TEST_F(PluginActionsTest, SilentUninstallWithNothingInstalledEndsTheRun) {
    model.options.SilentMode = model.options.UninstallMode = true;
    PluginItem& echo = InstalledPlugin("Echo");
    echo.uninstall = 1;
    // One known package is enough to tell "nothing is installed", which ends with exit code 0,
    // from "no catalogue", which ends with exit code 5 in the next test.
    AddPackage("Echo_data");  // known, not installed
    actions.UninstallAll();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Logged("Error: No pkg is installed and attempting to uninstall some plugin!"));
    EXPECT_TRUE(
        Logged("Maybe the plugins have been completely uninstalled by Veltrane with GUI and later is someone "
               "attempting to uninstall plugin(s) silently, i.e. via VORuvid app. Exitting the app."));
    EXPECT_FALSE(echo.installed || echo.install || echo.uninstall);
    EXPECT_TRUE(actions.exitAtStart);
    EXPECT_EQ(model.runningAction, 0);
    EXPECT_EQ(model.exitCode, 0);
}

// Without any package record (no definition or database could be loaded) nothing says which
// files are the plug-ins': the silent uninstall fails and says why.
TEST_F(PluginActionsTest, SilentUninstallWithoutTheCatalogueFails) {
    model.options.SilentMode = model.options.UninstallMode = true;
    PluginItem& echo = InstalledPlugin("Echo");
    actions.UninstallAll();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(
        Logged("Uninstall: the list of packages is not available (no installer definition or database could be "
               "loaded); nothing was uninstalled."));
    // The record is kept: without a catalogue the claim can be neither confirmed nor cleared.
    EXPECT_TRUE(echo.installed);
    EXPECT_TRUE(actions.exitAtStart);
    EXPECT_EQ(model.exitCode, 5);
}

TEST_F(PluginActionsTest, SilentUninstallTakesTheListedPluginsOrEndsAtOnce) {
    model.options.SilentMode = model.options.UninstallMode = true;
    model.options.SilentPluginList.Append_String(YString("Echo"));
    InstalledPlugin("Echo");
    // Nothing of the listed plug-in installed: the run ends instead of waiting for the worker.
    PackageItem& other = AddPackage("Chorus", "", true);
    actions.UninstallAll();
    EXPECT_FALSE(other.uninstall);
    EXPECT_TRUE(actions.exitAtStart);
    EXPECT_EQ(model.runningAction, 0);
    EXPECT_TRUE(Logged("Uninstall: none of the listed plugins is installed. Exitting the app."));

    // The listed plug-in's own package and the shared binaries package are taken.
    actions.exitAtStart = false;
    PackageItem& own = AddPackage("Echo", "", true);
    PackageItem& binaries = AddPackage("VURAdozavu_binx64", "global", true);
    actions.UninstallAll();
    EXPECT_TRUE(binaries.uninstall);
    EXPECT_TRUE(own.uninstall);
    EXPECT_FALSE(other.uninstall);
    EXPECT_FALSE(actions.exitAtStart);
    EXPECT_EQ(model.runningAction, 2);
    model.options.SilentPluginList.Clear_Strings();
}

// ---- Repair ----

TEST_F(PluginActionsTest, RepairWithNothingInstalled) {
    AddPlugin("Echo");
    actions.RepairInstallation();
    EXPECT_EQ(Texts(),
              Strings{"No plugins or instruments are installed; there is nothing to repair in this installation!"});
}

TEST_F(PluginActionsTest, RepairChoices) {
    // One repair situation with its answer and the outcome expected. An empty `box` means that no
    // question is shown.
    struct Case {
        bool packageFolder;
        bool offline;
        int answer;  // 0: none queued
        const char* box;
        bool runs;
        bool redownload;
    };
    const char* redownloadAll = "Do you want to re-download all the installation packages?";
    const char* noPackages =
        "No installation packages were found. All packages must be re-downloaded. Do you want to continue with the "
        "repair?";
    // With a package folder, "No" (4) repairs from the files at hand, "Yes" (3) downloads
    // everything again and 2 does nothing. Without one, "Yes" is the only way on, and "No" ends
    // the repair. Offline nothing is asked: the folder decides between a run and an error box.
    const Case cases[] = {
        {true, true, 0, "", true, false},
        {true, false, 2, redownloadAll, false, false},
        {true, false, 4, redownloadAll, true, false},
        {true, false, 3, redownloadAll, true, true},
        {false, true, 0, "No installation packages were found, please load the offline installation data again!", false,
         false},
        {false, false, 4, noPackages, false, false},
        {false, false, 3, noPackages, true, true},
    };
    InstalledPlugin("Echo");
    PackageItem& echoPackage = AddPackage("Echo_data", "", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + (c.offline ? " offline" : "") + " answer " + std::to_string(c.answer));
        fs::remove_all(dir.File("data/PKG"));
        if (c.packageFolder) fs::create_directories(dir.File("data/PKG"));
        model.state.OfflineMode = c.offline;
        // A round that starts a run leaves 1 here, which would hold back the repair of the next
        // round.
        model.runningAction = 0;
        echoPackage.download = echoPackage.install = echoPackage.redownload = 0;
        boxes.clear();
        // Queued only for rounds that ask a question; an unused answer would be taken by a later
        // round's box.
        if (c.answer) answers.push_back(c.answer);
        actions.RepairInstallation();
        EXPECT_EQ(Texts(), c.box[0] ? Strings{c.box} : Strings{});
        EXPECT_EQ(model.runningAction, c.runs ? 1 : 0);
        EXPECT_EQ(Marked(echoPackage), c.runs);
        EXPECT_EQ(echoPackage.redownload != 0, c.redownload);
    }
}

// ---- Versions and betas ----

TEST_F(PluginActionsTest, StoredVersionIndexIsClamped) {
    // `names` is the number of stable versions on offer, and `index` the position expected after
    // loading. With three names the valid range is 0 to 2: a missing key gives the last, 2, "7" is
    // cut to 2 and "-4" is raised to 0. With no names the index is 0 whatever is stored.
    struct Case {
        int names;
        const char* stored;  // null: no key
        int index;
    };
    const Case cases[] = {{3, nullptr, 2}, {3, "1", 1}, {3, "7", 2}, {3, "-4", 0},
                          {0, nullptr, 0}, {0, "5", 0}, {1, "0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.names) + " " + (c.stored ? c.stored : "missing"));
        model.database.RemoveAllSubItems();
        YXmlNode& versions = *model.database.AddChild(YString("versions"));
        for (int i = 0; i < c.names; ++i)
            widgetxml::SetText(*versions.AddChild(YString("version")), "name", YString::FromInt(17 + i));
        // A beta version follows the stable ones. With betas switched off it must not be counted,
        // otherwise three names would give a last index of 3.
        YXmlNode& beta = *versions.AddChild(YString("version"));
        widgetxml::SetText(beta, "name", "99");
        widgetxml::SetInt(beta, "beta", 1);
        // Drops the keys of the previous round, so that a null `stored` really leaves the key
        // missing.
        model.packageSettings.ClearAttributes(false);
        if (c.stored) widgetxml::SetText(model.packageSettings, "ManualPluginVersion", c.stored);
        widgetxml::SetInt(model.packageSettings, "CheckBeta", 0);
        model.versionNames.Clear_Strings();
        actions.LoadVersionSettings();
        EXPECT_EQ(model.versionNames.Count(), c.names);
        EXPECT_EQ(actions.manualPluginVersion, c.index);
        EXPECT_EQ(actions.confirmedPluginVersion, c.index);
        EXPECT_FALSE(actions.allowBeta);
    }
}

// Starts with the newest of three stable versions both chosen and confirmed. `manualPluginVersion`
// is the choice just made and `confirmedPluginVersion` the last one accepted, to which a refused
// choice falls back. Echo is installed and Reverb is not, which shows whom a switch affects.
class VersionSwitchTest : public PluginActionsTest {
protected:
    VersionSwitchTest() {
        for (const char* name : {"17.01", "17.02", "17.03"}) model.versionNames.Append_String(name);
        actions.manualPluginVersion = actions.confirmedPluginVersion = 2;
        InstalledPlugin("Echo");
        AddPlugin("Reverb");
    }
    PackageItem& Echo() {
        // The beta 17.04 is newer than the installed 17.03 but has no entry in `versionNames`; it
        // can be reached only through the beta switch.
        return Versioned("Echo_data", {{"17.01", 1}, {"17.02", 2}, {"17.03", 3}, {"17.04", 4, true}}, "17.03");
    }
};

TEST_F(VersionSwitchTest, ChoosingAnOlderVersion) {
    PackageItem& echo = Echo();
    vstBox = true;
    model.vst64PluginsPath = YString::FromLatin1(dir.File("vst"));
    // The choice is stored before the handler runs, as index 0 for 17.01. The handler compares
    // against a choice already made and either confirms it or takes it back.
    actions.manualPluginVersion = 0;
    actions.OnVersionSelected();  // "Yes" is the default answer
    EXPECT_TRUE(Logged("Update: VST64 folder OK"));
    EXPECT_EQ(model.selectedFormats[0], 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "You are about to change the version of installed plugins to 17.01.\nThis will download any "
              "missing packages and re - install all installed packages. Are you sure you want to proceed?");
    EXPECT_EQ(actions.confirmedPluginVersion, 0);
    EXPECT_EQ(echo.selectedVersion, YString("17.01"));
    EXPECT_TRUE(Marked(echo));
    // This is Reverb: changing the version reinstalls what is installed and must not pull in other
    // plug-ins.
    EXPECT_FALSE(model.plugins[1]->selected);
    EXPECT_EQ(model.runningAction, 3);
    EXPECT_TRUE(AbortRaised());
}

TEST_F(VersionSwitchTest, DecliningOrARunningActionKeepsTheVersion) {
    PackageItem& echo = Echo();
    actions.manualPluginVersion = 1;
    answers.push_back(4);
    actions.OnVersionSelected();
    // Back to the confirmed index 2, and shown once more so that the display follows. The package
    // keeps 17.03.
    EXPECT_EQ(actions.manualPluginVersion, 2);
    EXPECT_EQ(actions.shownIndexes, 1);
    EXPECT_EQ(echo.selectedVersion, YString("17.03"));

    boxes.clear();
    // With a run going on the new choice is taken back without a question.
    model.runningAction = 1;
    actions.manualPluginVersion = 1;
    actions.OnVersionSelected();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(actions.manualPluginVersion, 2);
    EXPECT_FALSE(Marked(echo));
}

TEST_F(VersionSwitchTest, TheBetaSwitch) {
    PackageItem& echo = Echo();
    echo.ReadVersionInfo(true);
    // The flag already has its new value when the handler is called, so "No" has to turn it back.
    actions.allowBeta = true;
    answers.push_back(4);
    actions.OnAllowBetasChanged();
    EXPECT_EQ(Texts(), Strings{"You are about to change the packages from the stable to the beta version.\nThis will "
                               "download any missing packages and re - install all installed packages. Are you sure you "
                               "want to proceed?"});
    EXPECT_FALSE(actions.allowBeta);
    EXPECT_EQ(echo.selectedVersion, YString("17.03"));

    // With VST chosen and no VST folder: the folder's box, then a run without VST.
    boxes.clear();
    vstBox = true;
    actions.allowBeta = true;
    actions.OnAllowBetasChanged();
    // The first box is the question, answered by the default "Yes"; the second is about the
    // missing folder.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find("Folder for the 64bit VST plugins cannot be empty."), std::string::npos);
    EXPECT_TRUE(Logged("Update: VST64 folder not set, disabling VST."));
    EXPECT_EQ(echo.selectedVersion, YString("17.04"));
    EXPECT_TRUE(Marked(echo));
    // VST is left out of this run although its box is still ticked. The run itself goes on with
    // VST3.
    EXPECT_EQ(model.selectedFormats[0], 0);
    EXPECT_EQ(model.selectedFormats[1], 1);
    EXPECT_EQ(model.runningAction, 3);
}

TEST_F(PluginActionsTest, TheBetaSwitchWithNothingInstalledOnlySelects) {
    PackageItem& echo = Versioned("Echo_data", {{"17.01", 1}, {"17.02", 2, true}}, "");
    echo.ReadVersionInfo(true);
    // Set explicitly, so that the 17.02 found afterwards can only come from the switch.
    echo.selectedVersion = "17.01";
    actions.allowBeta = true;
    actions.OnAllowBetasChanged();
    EXPECT_EQ(echo.selectedVersion, YString("17.02"));
    EXPECT_FALSE(Marked(echo));
    EXPECT_EQ(model.runningAction, 0);
    EXPECT_FALSE(AbortRaised());
}

TEST_F(PluginActionsTest, ThePageControlsStartTheActions) {
    model.versionNames.Clear_Strings();
    YXmlNode& versions = *model.database.AddChild(YString("versions"));
    for (const char* name : {"17.01", "17.02"}) widgetxml::SetText(*versions.AddChild(YString("version")), "name", name);
    // The settings and the version list have to be in place before `Build`, which reads them for
    // the labels and the chosen index. Two names and no stored index give 1, the last.
    widgetxml::SetText(model.packageSettings, "InstalledVersion", "17.02.00");
    widgetxml::SetInt(model.packageSettings, "CheckBeta", 0);
    PluginActionControls controls(model, run);
    controls.Build(*root, *root);
    EXPECT_EQ(veltrane::test::Ascii(ItemText::Get(controls.pluginVersionLabel->GetCaption(nullptr, 0, 0).Get())),
              "Plugin v17.02.00");
    EXPECT_EQ(veltrane::test::Ascii(ItemText::Get(controls.installerVersionLabel->GetCaption(nullptr, 0, 0).Get())),
              "Installer v02.09");
    EXPECT_EQ(controls.manualPluginVersion, 1);
    EXPECT_FALSE(controls.versionSelector->IsVisible());
    EXPECT_EQ(controls.allowBetaCheck->State(), 0);
    ActionControls shared;
    controls.ShareControls(shared);
    EXPECT_EQ(shared.repairButton, controls.repairButton);
    EXPECT_EQ(shared.versionSelector, controls.versionSelector);

    AddPlugin("Echo");
    // Each of the three presses ends in a box without starting a run, so none of them holds back
    // the next.
    Press(controls.repairButton);
    Press(controls.uninstallAllButton);
    Press(controls.installChangeButton);
    EXPECT_EQ(Texts(),
              (Strings{"No plugins or instruments are installed; there is nothing to repair in this installation!",
                       "Nothing to uninstall, you have to install some plugin first!",
                       "No plugin or instrument is selected for install!\nYou have to select some i.e. by "
                       "clicking its image or using some bundle."}));

    // A declined beta switch puts the box back.
    boxes.clear();
    answers.push_back(4);
    // Toggling calls the handler, which asks and then resets the box. The single box recorded
    // below shows that this reset does not ask again.
    controls.allowBetaCheck->Toggle();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(controls.allowBetaCheck->State(), 0);
    EXPECT_FALSE(controls.allowBeta);
}

// ---- Package updates ----

class UpdateTest : public PluginActionsTest {
protected:
    UpdateTest() {
        for (const char* name : {"17.01", "17.02"}) model.versionNames.Append_String(name);
        actions.manualPluginVersion = actions.confirmedPluginVersion = 1;
        actions.allowBeta = false;
        InstalledPlugin("Echo");
    }
    // The installed version decides whether there is an update: 17.01 leaves 17.02 to move to,
    // while 17.02 is already the newest.
    PackageItem& Binaries(const char* installed) {
        return Versioned("VURAdozavu_binx64", {{"17.01", 1}, {"17.02", 2}}, installed);
    }
};

TEST_F(UpdateTest, AnAutomaticUpdateIsAnnouncedAndStarted) {
    PackageItem& binaries = Binaries("17.01");
    // The argument tells whether new installation data has arrived. With false, only a newer
    // version leads to an update.
    EXPECT_TRUE(actions.CheckForUpdates(false));
    EXPECT_EQ(Texts(), Strings{"A new version of the installed plugins is available. Updating now."});
    EXPECT_TRUE(Logged("Package VURAdozavu_binx64 has update available."));
    EXPECT_TRUE(Logged("Check for updates, beta: 0"));
    EXPECT_TRUE(Logged("Some packages can be updated."));
    EXPECT_TRUE(Logged("Performing package update"));
    EXPECT_EQ(binaries.selectedVersion, YString("17.02"));
    EXPECT_TRUE(Marked(binaries));
    EXPECT_EQ(model.runningAction, 3);
    EXPECT_TRUE(AbortRaised());
}

TEST_F(UpdateTest, AnAskedUpdateDeclinedKeepsTheVersions) {
    // The actions hold a pointer to this bool, so the change counts from the next call on.
    autoUpdate = false;
    PackageItem& binaries = Binaries("17.01");
    answers.push_back(4);
    EXPECT_FALSE(actions.CheckForUpdates(false));
    EXPECT_EQ(Texts(),
              Strings{"A new version 17.02 of the installed plugins is available. Would you like to update now?"});
    EXPECT_EQ(binaries.selectedVersion, YString("17.01"));
    EXPECT_FALSE(Marked(binaries));
    EXPECT_EQ(model.runningAction, 0);

    // A manual version is asked about even with automatic updates, and dropped on "Yes".
    boxes.clear();
    autoUpdate = true;
    actions.manualPluginVersion = actions.confirmedPluginVersion = 0;
    EXPECT_TRUE(actions.CheckForUpdates(false));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Logged("User set manual version: 17.01"));
    // The manual choice moves from index 0 to the last one, 17.02, and is confirmed along with it.
    EXPECT_EQ(actions.manualPluginVersion, 1);
    EXPECT_EQ(actions.confirmedPluginVersion, 1);
}

TEST_F(UpdateTest, OfflineWithAManualVersionAppliesIt) {
    model.state.OfflineMode = true;
    PackageItem& binaries = Binaries("17.02");
    // Echo_data could move from 17.01 to 17.03, yet offline it is not marked either.
    PackageItem& other = Versioned("Echo_data", {{"17.01", 1}, {"17.02", 2}, {"17.03", 3}}, "17.01");
    actions.manualPluginVersion = 0;
    EXPECT_FALSE(actions.CheckForUpdates(false));
    EXPECT_TRUE(boxes.empty());
    // Index 0 is applied to the selection, which goes back from 17.02 to 17.01, but nothing is
    // marked for installing.
    EXPECT_EQ(binaries.selectedVersion, YString("17.01"));
    EXPECT_FALSE(Marked(binaries) || Marked(other));
    EXPECT_EQ(actions.manualPluginVersion, 0);
}

TEST_F(UpdateTest, NewDataUpdatesWithoutANewerVersion) {
    PackageItem& binaries = Binaries("17.02");
    EXPECT_FALSE(actions.CheckForUpdates(false));
    EXPECT_TRUE(Logged("No update for any package is available."));
    EXPECT_TRUE(Logged("No manual version is used"));
    EXPECT_TRUE(boxes.empty());

    // The same state as before, with no newer version; the new data alone makes the difference.
    EXPECT_TRUE(actions.CheckForUpdates(true));
    EXPECT_EQ(Texts(), Strings{"Updating the installed plugins with the new installation data now."});
    EXPECT_TRUE(Marked(binaries));
    EXPECT_EQ(model.runningAction, 3);
}

TEST_F(UpdateTest, ASilentUpdateIsFollowedByTheInstallation) {
    model.options.SilentMode = true;
    PackageItem& binaries = Binaries("17.01");
    EXPECT_TRUE(actions.CheckForUpdates(false));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(Logged("Performing package update"));
    // Action 4 is an update that install / change has to follow; an update started from the window
    // is 3.
    EXPECT_EQ(model.runningAction, 4);
    // The VST box is not ticked in this test, so a silent update does not take its formats from
    // the boxes.
    EXPECT_EQ(model.selectedFormats[0], 1);
    EXPECT_EQ(model.selectedFormats[1], 1);
    EXPECT_TRUE(Marked(binaries));

    // The end of the update starts install / change.
    OnInstallationFinished(model, run);
    // Because the finished action was 4, install / change is started once and the worker is not
    // told to stop. The running action is back at 0, so that start is not held back.
    EXPECT_EQ(run.installChangeStarts, 1);
    EXPECT_EQ(run.workerStops, 0);
    EXPECT_EQ(model.runningAction, 0);
}

TEST_F(UpdateTest, TheCloudHostUpdatesOnlyVst3) {
    model.options.SilentMode = model.options.CloudMode = true;
    vstBox = false;
    Binaries("17.01");
    EXPECT_TRUE(actions.CheckForUpdates(false));
    // A plain silent update selects this format too; cloud mode is what leaves it out.
    EXPECT_EQ(model.selectedFormats[0], 0);
    EXPECT_EQ(model.selectedFormats[1], 1);
    EXPECT_EQ(model.selectedFormats[2], 0);
}

// ---- Clearing old package files ----

TEST_F(PluginActionsTest, ClearOldPackageFilesKeepsTheSelectedFiles) {
    struct Case {
        const char* file;
        bool kept;
    };
    const Case cases[] = {
        {"PKG/Echo/Echo_data_17.02.pkgy", true},
        {"PKG/Echo/ECHO_DATA_17.02.PKGY.MD5", true},
        {"PKG/Echo/Echo_data_17.02.pkgy.sig", true},  // an offline package's signature
        {"PKG/Echo/Echo_data_17.01.pkgy.sig", false},
        {"PKG/Echo/Echo_data_17.01.pkgy", false},
        {"PKG/Echo/old/Echo_data_17.02.pkgy", false},
        {"PKG/Echo/Shared_17.05.pkgy", true},  // a package sharing the folder
        {"PKG/Echo/Shared_17.04.pkgy", false},
        {"PKG/Loose_1.pkgy", true},       // beside the folders: never below a package folder
        {"PKG/Other/Old_1.pkgy", true},   // in the store, but in no package's folder
        {"PKG/Echoes/Old_1.pkgy", true},  // a folder whose name only begins like one
        {"Outside/Evil_1.pkgy", true},    // a package folder outside "PKG" is not touched
        {"Top_1.pkgy", true},
    };
    for (const Case& c : cases) {
        fs::create_directories(fs::path(dir.File("data")) / fs::path(c.file).parent_path());
        std::ofstream(fs::path(dir.File("data")) / c.file) << "x";
    }
    PackageItem& echo = AddPackage("Echo_data");
    echo.path = "PKG/Echo";
    echo.selectedVersion = "17.02";
    PackageItem& shared = AddPackage("Shared");
    // Written in another case, this is still Echo's folder. The files to keep must be gathered
    // from both packages before anything is deleted, or each package would lose its file to the
    // other.
    shared.path = "pkg/Echo";
    shared.selectedVersion = "17.05";
    // None of these names a folder below "PKG" once the dots are resolved. The last one begins
    // like a valid path, so comparing the beginning of the text would not be enough.
    for (const char* path : {"Outside", "PKG", "PKG/.", "PKG/../Outside", "", "PKG/Echo/../../Outside"}) {
        PackageItem& stray = AddPackage("Evil");
        stray.path = path;
        // No file carries version 9, so if one of these paths were accepted, the package files in
        // its folder would be deleted and the cases above would notice.
        stray.selectedVersion = "9";
    }
    ClearOldPackageFiles(model);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(fs::path(dir.File("data")) / c.file), c.kept) << c.file;
}

}  // namespace
