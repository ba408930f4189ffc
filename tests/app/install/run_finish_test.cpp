// The end of a run: plug-in states, settings files, the boxes and the worker.
#include "app/install/run_finish.h"
#include "app/manager/record_tiles.h"

#include "tests/app/install/package_run_fixture.h"

using namespace veltrane;

namespace runtest {
namespace {

// GoogleTest builds a fresh fixture for each test, so model, window and messages start anew.
// Within a test the loops reuse them, and what the previous round left behind has to be reset by
// hand.
class RunFinishTest : public PackageRunTest {};

// Only action 4 without an error asks the window for another installation and leaves the worker
// running. The other rows stop the worker once, and an error text turns the exit code into 5:
// action 4 with "Beta: broken" ends with 0 installation changes, 1 stop and code 5.
TEST_F(RunFinishTest, SilentRunsStartTheInstallationAfterAnUpdateOrStopTheWorker) {
    struct Case {
        int action;
        bool failed;
        int installChanges;
        int stops;
        int exitCode;
    };
    for (const Case& c :
         {Case{4, false, 1, 0, 0}, Case{1, false, 0, 1, 0}, Case{1, true, 0, 1, 5}, Case{4, true, 0, 1, 5}}) {
        model.options.SilentMode = true;
        window.installChanges = window.workerStops = 0;
        // The third row leaves 5 here and the fourth expects 5, so without this reset the fourth
        // would pass even if its own call set nothing.
        model.exitCode = 0;
        model.runningAction = c.action;
        model.runActive = 1;
        // Set before the call so that the checks after it show OnInstallationFinished taking both
        // the flag and the error text, in failed rounds as well.
        model.installFinished = 1;
        model.runError = c.failed ? YString("Beta: broken") : YString();
        OnInstallationFinished(model, window);
        EXPECT_EQ(window.installChanges, c.installChanges) << c.action << c.failed;
        EXPECT_EQ(window.workerStops, c.stops) << c.action << c.failed;
        EXPECT_EQ(model.exitCode, c.exitCode) << c.action << c.failed;
        EXPECT_EQ(model.installFinished.load(), 0);
        EXPECT_TRUE(model.runError.IsEmpty());
    }
    EXPECT_TRUE(messages.infos.empty() && messages.errors.empty());  // no boxes in silent runs
}

TEST_F(RunFinishTest, SilentRunsLeavePluginsWithoutATileAlone) {
    model.options.SilentMode = true;
    PluginItem& shown = AddPlugin("Shown");
    PluginItem& hidden = AddPlugin("Hidden", "", false);
    PluginItem& removed = AddPlugin("Removed");
    shown.install = hidden.install = 1;
    removed.installed = removed.uninstall = 1;
    OnInstallationFinished(model, window);
    EXPECT_TRUE(shown.installed && !shown.install);
    EXPECT_TRUE(!hidden.installed && hidden.install);
    EXPECT_FALSE(removed.installed || removed.uninstall);
}

TEST_F(RunFinishTest, AnUninstallRunWithTheWindowClearsEveryPlugin) {
    PluginItem& tiled = AddPlugin("Tiled");
    PluginItem& bare = AddPlugin("Bare", "", false);
    PluginItem& disabled = AddPlugin("Disabled");
    for (PluginItem* plugin : {&tiled, &bare, &disabled}) plugin->installed = 1;
    // Both tiles start out selected, since a tile that was never selected could not show whether
    // the call clears it. Bare is left out because it has no tile.
    for (PluginItem* plugin : {&tiled, &disabled}) SetTileSelection(*TileOf(*plugin), true);
    TileOf(disabled)->SetEnabled(false);
    model.runningAction = 2;
    model.runActive = 1;
    OnInstallationFinished(model, window);
    for (PluginItem* plugin : {&tiled, &bare, &disabled})
        EXPECT_FALSE(plugin->installed || plugin->install || plugin->uninstall) << S(plugin->name);
    // The cleared tile takes the not-selected look with the flag (colour 1, alpha 16).
    EXPECT_FALSE(TileOf(tiled)->selected);
    EXPECT_EQ(TileOf(tiled)->fillColourIndex, 1);
    EXPECT_EQ(TileOf(tiled)->fillAlpha, 16);
    EXPECT_TRUE(TileOf(disabled)->selected);  // a disabled tile keeps its look
    EXPECT_EQ(TileOf(disabled)->fillAlpha, 55);
    EXPECT_EQ(model.runningAction, 0);
    EXPECT_EQ(model.runActive.load(), 0);
    EXPECT_TRUE(messages.infos.empty());
    // Nothing is installed any more: the label shows the base version.
    EXPECT_EQ(window.captions, std::vector<std::string>{"Plugin v17"});
    EXPECT_EQ(S(model.installedVersion), "17");
}

TEST_F(RunFinishTest, AnInstallRunWithTheWindowTellsTheOutcome) {
    PluginItem& plugin = AddPlugin("Echo");
    bool vst3 = true;
    // The model keeps the address of this local, so vst3 has to outlive the call. Slot 0 gets no
    // box in this test, and its applied value is expected to be 0.
    model.formatBoxes[1] = &vst3;
    for (const bool failed : {false, true}) {
        messages.infos.clear();
        plugin.install = 1;
        plugin.installed = 0;
        // A version other than the base one tells the two outcomes apart: it stays 17.05 when Echo
        // ends installed and falls back to 17 when nothing is.
        model.installedVersion = YString("17.05");
        model.runningAction = 1;
        model.runError = failed ? YString("Beta: broken") : YString();
        window.captions.clear();
        OnInstallationFinished(model, window);
        // After a failure nothing says the plug-in's files came: its record stays as it was.
        EXPECT_EQ(plugin.installed, failed ? 0 : 1);
        EXPECT_FALSE(plugin.install);
        EXPECT_EQ(model.appliedFormats[0], 0);
        EXPECT_EQ(model.appliedFormats[1], 1);
        if (failed) {
            EXPECT_TRUE(messages.infos.empty());
            // The error list is not cleared between rounds, so this comparison also catches an
            // error box wrongly shown in the successful first round.
            EXPECT_EQ(messages.errors, std::vector<std::string>{"Beta: broken"});
            EXPECT_EQ(window.statuses.back().text, "Beta: broken");
        } else {
            EXPECT_EQ(messages.infos,
                      std::vector<std::string>{"Install/change of selected plugins finished successfully."});
            EXPECT_EQ(window.statuses.back().text, "Install/change of selected plugins finished successfully. ");
        }
        if (failed) {
            // Nothing is installed: the label shows the base version.
            EXPECT_EQ(window.captions, std::vector<std::string>{"Plugin v17"});
            EXPECT_EQ(S(model.installedVersion), "17");
        } else {
            EXPECT_TRUE(window.captions.empty());  // a plug-in is installed: the label stays
            EXPECT_EQ(S(model.installedVersion), "17.05");
        }
    }
}

// A plug-in's record follows the packages its request rests on: installed only when each of them
// was installed in the run (or, for a plug-in installed before, still is), uninstalled only when
// each removed its files; otherwise it stays as it was. With the window and silently alike.
TEST_F(RunFinishTest, APluginIsRecordedAsThePackagesOfItsRequestEndTheRun) {
    // The first two flags tell what this run did with the package, the third whether it is
    // installed once the run is over. A package can be installed though the run did not install
    // it, which is what a failed repair looks like.
    struct Package {
        bool runInstalled, runRemoved, installed;
    };
    struct Case {
        const char* what;
        bool installedBefore;
        bool uninstall;
        std::vector<Package> packages;
        bool failed;
        bool installedAfter;
    };
    // Take the repair whose new package failed: the first package was installed in the run, but
    // the second was neither installed in it nor is installed now, so Echo goes from 1 to 0. In
    // the failed repair the only package is still installed, so Echo keeps 1. For removals, one
    // package left over is enough to keep 1.
    const std::vector<Case> cases = {
        {"installed whole", false, false, {{true, false, true}, {true, false, true}}, false, true},
        {"a package given up", false, false, {{false, false, false}, {false, false, false}}, true, false},
        {"one of two installed", false, false, {{true, false, true}, {false, false, false}}, true, false},
        {"a failed repair keeps the old files", true, false, {{false, false, true}}, true, true},
        {"a repair whose new package failed", true, false, {{true, false, true}, {false, false, false}}, true, false},
        {"resting on nothing, failed", false, false, {}, true, false},
        {"removed whole", true, true, {{false, true, false}, {false, true, false}}, false, false},
        {"a removal that failed", true, true, {{false, true, false}, {false, false, true}}, true, true},
        {"removal not reached", true, true, {{false, false, true}}, true, true},
    };
    for (const bool silent : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (silent ? ", silent" : ", window"));
            model.plugins.Clear_Objects();
            model.packages.Clear_Objects();
            // An Echo item left from the previous case could otherwise satisfy the search in the
            // settings text below.
            model.pluginSettings.RemoveAllSubItems();
            model.options.SilentMode = silent;
            // Echo gets a tile, because silent runs skip plug-ins without one and the same table
            // has to hold in both modes.
            PluginItem& plugin = AddPlugin("Echo");
            plugin.installed = c.installedBefore ? 1 : 0;
            (c.uninstall ? plugin.uninstall : plugin.install) = 1;
            for (size_t i = 0; i < c.packages.size(); ++i) {
                PackageItem& package = AddPackage("Echo" + std::to_string(i), {});
                package.runInstalled = c.packages[i].runInstalled;
                package.runRemoved = c.packages[i].runRemoved;
                package.installed = c.packages[i].installed;
                // The plug-in holds plain addresses of records in model.packages, so the list must
                // not outlive the run; the check after the call expects it empty.
                plugin.runPackages.push_back(&package);
            }
            model.runningAction = c.uninstall ? 2 : 1;
            model.runError = c.failed ? YString("Echo0: broken") : YString();
            OnInstallationFinished(model, window);
            EXPECT_EQ(plugin.installed, c.installedAfter ? 1 : 0);
            EXPECT_FALSE(plugin.install || plugin.uninstall);
            EXPECT_TRUE(plugin.runPackages.empty());
            const std::string settings = veltrane::test::ReadFile(data / "SettingsPlugins.xml");
            EXPECT_NE(settings.find(c.installedAfter ? "Installed=\"1\"" : "Installed=\"0\""), std::string::npos)
                << settings;
        }
    }
}

// Uninstalling everything clears the settings item of a plug-in the definition no longer lists
// (no record stands for it); a run that failed, or one of listed plug-ins, leaves it.
TEST_F(RunFinishTest, UninstallingEverythingClearsThePluginsNoLongerListed) {
    // An empty list means uninstall everything, a list with Echo means only the listed plug-ins.
    // Of the four combinations just one, empty list and no error, turns Gone's Installed from 1 to
    // 0.
    for (const char* list : {"", "Echo"}) {
        for (const bool failed : {false, true}) {
            SCOPED_TRACE(std::string(list) + (failed ? ", failed" : ""));
            model.pluginSettings.RemoveAllSubItems();
            YXmlNode& gone = CatalogueBuilder::AddSettingsItem(model.pluginSettings, YString("Gone"));
            widgetxml::SetInt(gone, "Installed", 1);
            model.options = RunOptions();
            model.options.SilentMode = model.options.UninstallMode = true;
            if (*list) model.options.SilentPluginList.Append_String(Y(list));
            model.runningAction = 2;
            model.runError = failed ? YString("Kernel: broken") : YString();
            OnInstallationFinished(model, window);
            EXPECT_EQ(Attr(gone, "Installed"), !failed && !*list ? "0" : "1");
        }
    }
}

TEST_F(RunFinishTest, AnUpdateRunShowsNoBox) {
    model.runningAction = 3;
    OnInstallationFinished(model, window);
    EXPECT_TRUE(messages.infos.empty() && messages.errors.empty());
    EXPECT_EQ(model.runningAction, 0);
}

TEST_F(RunFinishTest, ASettingsFileThatCannotBeWrittenDoesNotStopTheOthers) {
    // (Tests run as root, so a read-only file would still be written: a folder stands in its way.)
    fs::create_directories(data / "Settings.xml" / "busy");
    AddPlugin("Echo").install = 1;
    OnInstallationFinished(model, window);
    // The folder holds the subfolder busy, so a file can be neither opened in its place nor
    // renamed over it, and this one write has to fail.
    EXPECT_TRUE(fs::is_directory(data / "Settings.xml"));
    EXPECT_TRUE(fs::is_regular_file(data / "SettingsPackage.xml"));
    EXPECT_NE(veltrane::test::ReadFile(data / "SettingsPlugins.xml").find("Echo"), std::string::npos);
}

}  // namespace
}  // namespace runtest
