// Uninstalling the marked packages one worker step at a time, and the end of the run.
#include "app/install/uninstall_items.h"

#include "app/install/package_run.h"
#include "tests/app/install/package_run_fixture.h"

using namespace veltrane;

namespace runtest {
namespace {

class UninstallItemTest : public PackageRunTest {
protected:
    /// Installs the packages, then marks them as RequestUninstall does.
    void InstallAndMark(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            PackageItem& package = AddPackage(name, {{name + ".bin", name}});
            InstallPackage(model, window, package, false, false, 0);
            package.SetUninstall(true);
        }
        model.progressTotal = static_cast<float>(names.size());
        model.uninstallProgress = 0;
        model.runningAction = 2;
        window.statuses.clear();
    }
    /// The worker's steps: the first marked package in catalogue order, until none is left.
    int RunSteps() {
        int steps = 0;
        for (bool found = true; found && steps < 10;) {
            found = false;
            for (PackageItem* package : model.packages) {
                if (!package->IsUninstallRequested()) continue;
                UninstallItem(model, window, *package);
                ++steps;
                found = true;
                break;
            }
        }
        return steps;
    }
};

TEST_F(UninstallItemTest, AdvancesByOneShareAndFinishesOnceNothingIsMarked) {
    // The binaries package is not last: the run still ends only after the last marked package.
    InstallAndMark({"Alpha", "VURAdozavu_binx64", "Gamma", "Delta"});
    EXPECT_EQ(RunSteps(), 4);
    const auto progress = window.Progress();
    ASSERT_EQ(progress.size(), 5u);
    const double expected[] = {0.25, 0.5, 0.75, 1.0, 0.0};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(progress[i].second, expected[i], 1e-6) << i;
    const std::string done = "Uninstallation of all plugins finished successfully.";
    EXPECT_EQ(progress[0].first,
              "Unistallation of " + S(model.packages[0]->localFilePath) + " package finished successfully.");
    EXPECT_EQ(progress[3].first, done);
    EXPECT_EQ(progress[4].first, done);
    int finals = 0;
    for (const Status& status : window.statuses) finals += status.text == done;
    EXPECT_EQ(finals, 2);  // the last package's value, then 0: once at the end
    for (PackageItem* package : model.packages) EXPECT_FALSE(package->installed);
    EXPECT_FALSE(fs::exists(plugins / "Gamma" / "Gamma.bin"));
    EXPECT_EQ(model.installFinished.load(), 1);
    EXPECT_EQ(model.workerPollMs.load(), 1);
    EXPECT_EQ(window.progressBarEnabled, 4);
    EXPECT_NE(Log().find("\nSTARTING UNINSTALL FOR ITEM Delta"), std::string::npos);
}

// A run that downloaded nothing (a fresh start's uninstall) has no package file to name: the
// lines name the package.
TEST_F(UninstallItemTest, WithoutADownloadedFileTheLinesNameThePackage) {
    InstallAndMark({"Alpha", "Beta"});
    for (PackageItem* package : model.packages) package->localFilePath = YString();
    EXPECT_EQ(RunSteps(), 2);
    EXPECT_NE(Log().find("  UNINSTALLING package Alpha\r\n"), std::string::npos) << Log();
    EXPECT_EQ(window.Progress()[0].first, "Unistallation of Alpha package finished successfully.");
    bool named = false;
    for (const Status& status : window.statuses) named = named || status.text == "Uninstalling package Beta...";
    EXPECT_TRUE(named);
}

// In a run that also installs, the last removal does not end the run while a package of it is
// still to be downloaded: the installation phase ends it.
TEST_F(UninstallItemTest, TheLastRemovalLeavesTheEndToAPendingInstallation) {
    InstallAndMark({"Alpha"});
    PackageItem& pending = AddPackage("Beta", {{"Beta.bin", "beta"}});
    pending.download = pending.install = 1;
    EXPECT_EQ(RunSteps(), 1);
    EXPECT_FALSE(model.packages[0]->installed);
    EXPECT_EQ(model.installFinished.load(), 0);
    pending.download = 0;  // downloaded: nothing of the run is pending any more
    model.packages[0]->SetUninstall(true);
    model.packages[0]->installed = 1;
    EXPECT_EQ(RunSteps(), 1);
    EXPECT_EQ(model.installFinished.load(), 1);
}

TEST_F(UninstallItemTest, AFailureIsNamedAndTheRunGoesOn) {
    InstallAndMark({"Alpha", "Beta", "Gamma"});
    // Beta cannot be removed: its state file is gone. Gamma's file is replaced by a folder
    // that holds something else, so the file cannot be deleted.
    fs::remove(StateFile("Beta"));
    fs::remove(plugins / "Gamma" / "Gamma.bin");
    veltrane::test::WriteFile(plugins / "Gamma" / "Gamma.bin" / "other", "not ours");
    EXPECT_EQ(RunSteps(), 3);
    PackageItem& beta = *model.packages[1];
    PackageItem& gamma = *model.packages[2];
    EXPECT_FALSE(model.packages[0]->installed);
    EXPECT_TRUE(beta.installed && gamma.installed);   // still there, so still installed
    EXPECT_FALSE(beta.uninstall || gamma.uninstall);  // withdrawn, so the run can end
    const std::string error = S(model.runError);
    EXPECT_NE(error.find("Beta: File "), std::string::npos);
    EXPECT_NE(error.find("\nGamma: Could not delete " + (plugins / "Gamma" / "Gamma.bin").string()), std::string::npos);
    EXPECT_EQ(window.statuses.back().text, error);
    EXPECT_EQ(model.installFinished.load(), 1);
}

TEST_F(UninstallItemTest, UnderUninstallModeTheRunEndsAtOnceAndPackagesStayInstalled) {
    InstallAndMark({"VURAdozavu_binx64"});
    model.options.UninstallMode = model.options.SilentMode = true;
    model.options.SilentPluginList.Append_String(YString("Echo"));
    AddPlugin("Echo").installed = 1;
    model.plugins[0]->uninstall = 1;
    EXPECT_EQ(RunSteps(), 1);
    EXPECT_TRUE(model.packages[0]->installed);
    EXPECT_FALSE(model.plugins[0]->installed);  // the end of the run has taken the request
    EXPECT_EQ(window.workerStops, 1);
    EXPECT_EQ(model.exitCode, 0);
    EXPECT_EQ(model.installFinished.load(), 1);
}

TEST_F(UninstallItemTest, UnderUninstallModeAPackageOtherThanTheBinariesGoesEntirely) {
    InstallAndMark({"Echo", "EchoVST3"});
    model.options.UninstallMode = model.options.SilentMode = true;
    AddPlugin("Echo").installed = 1;
    model.plugins[0]->uninstall = 1;
    EXPECT_EQ(RunSteps(), 2);
    for (PackageItem* package : model.packages) EXPECT_FALSE(package->installed || package->uninstall);
    EXPECT_FALSE(fs::exists(plugins / "Echo" / "Echo.bin"));
    EXPECT_FALSE(model.plugins[0]->installed);
    EXPECT_EQ(window.workerStops, 1);  // the silent run ends after the last package
    EXPECT_EQ(model.exitCode, 0);
}

}  // namespace
}  // namespace runtest
