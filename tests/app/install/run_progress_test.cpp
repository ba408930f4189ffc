// Progress shares of a run and the installation phase after the downloads.
#include "app/install/run_progress.h"

#include <cerrno>

#include "app/install/file_items.h"
#include "app/install/package_run.h"
#include "app/install/staged_run.h"
#include "app/install/run_finish.h"
#include "tests/app/install/package_run_fixture.h"

using namespace veltrane;

namespace runtest {
namespace {

class RunProgressTest : public PackageRunTest {
protected:
    /// Three requested packages of sizes 100, 300 and 600 and one that is not requested.
    void AddSizedPackages() {
        const float sizes[] = {100, 300, 600};
        const char* names[] = {"Alpha", "Beta", "VURAdozavu_binx64"};
        for (int i = 0; i < 3; ++i) AddPackage(names[i], {{"f.bin", names[i]}}).size = sizes[i];
        AddPackage("Idle", {{"i.bin", "i"}}).install = 0;
    }
    PackageItem& At(int i) { return *model.packages[i]; }
};

TEST_F(RunProgressTest, DividesTheBarBySize) {
    AddSizedPackages();
    At(3).progressStart = 0.4f;
    InitializePkgsProgress(model, window, false);
    EXPECT_FLOAT_EQ(model.progressTotal, 3.0f);
    const float expected[][2] = {{0, 0.07f}, {0.07f, 0.28f}, {0.28f, 0.7f}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(At(i).progressStart, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(At(i).progressEnd, expected[i][1], 1e-6) << i;
    }
    ASSERT_FALSE(window.statuses.empty());
    EXPECT_EQ(window.statuses.back().text, "\nBeginning installation...");
}

TEST_F(RunProgressTest, OfflineSharesAndSizesThatAddUpToNothing) {
    struct Case {
        bool separateFolder;
        int packs;
        float end;  // the last package's end: the download part
    };
    for (const Case& c : {Case{true, 2, 0.32f}, Case{false, 2, 0.8f}, Case{true, 0, 0.8f}}) {
        model.packages.Clear_Objects();
        AddPackage("One", {{"a", "a"}});
        AddPackage("Two", {{"b", "b"}}).install = 0;  // offline: every package counts
        model.offlineFolderPath = c.separateFolder ? YString("/offline") : model.state.AddonDownloadFolder;
        model.offlinePacks.Clear_Strings();
        for (int i = 0; i < c.packs; ++i) model.offlinePacks.Append_String(YString("pack"));
        InitializePkgsProgress(model, window, true);
        // Both sizes are 0: equal stretches instead of a division by nothing.
        EXPECT_NEAR(At(0).progressEnd, c.end / 2, 1e-6);
        EXPECT_NEAR(At(1).progressStart, c.end / 2, 1e-6);
        EXPECT_NEAR(At(1).progressEnd, c.end, 1e-6);
        EXPECT_EQ(window.statuses.back().text, "\nPreparing offline folder...");
    }
}

TEST_F(RunProgressTest, InstallsEveryMarkedPackageOnceAllAreDownloaded) {
    AddSizedPackages();
    model.runningAction = 1;
    InitializePkgsProgress(model, window, false);
    window.statuses.clear();
    // A download that is not the last one does not start the phase.
    At(0).downloaded = At(1).downloaded = 1;
    InstallDownloadedPackages(model, window, At(0));
    EXPECT_TRUE(window.statuses.empty());
    EXPECT_FALSE(fs::exists(plugins / "Alpha"));

    At(2).downloaded = 1;
    InstallDownloadedPackages(model, window, At(2));
    std::vector<std::pair<std::string, double>> progress;
    for (const auto& [text, value] : window.Progress())
        if (text.starts_with("Package ")) progress.emplace_back(text, value);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[0].first, "Package " + S(At(0).localFilePath) + " installed.");
    EXPECT_NEAR(progress[0].second, 0.8, 1e-6);
    EXPECT_NEAR(progress[1].second, 0.9, 1e-6);
    EXPECT_NEAR(progress[2].second, 1.0, 1e-6);
    EXPECT_EQ(window.statuses.back().text, "Install/change of selected plugins finished successfully.");
    EXPECT_DOUBLE_EQ(window.statuses.back().progress, 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(At(i).installed) << i;
    EXPECT_FALSE(At(3).installed);
    EXPECT_EQ(model.installFinished.load(), 1);
    EXPECT_EQ(model.runActive.load(), 0);
}

// An update run after an earlier installation: every package still carries the stored
// "Downloaded" mark of that run. Only the files this run downloaded are installed, and only once
// the packages still queued for download have arrived.
TEST_F(RunProgressTest, StoredDownloadMarksOfAnEarlierRunInstallNothing) {
    PackageItem& raised = AddPackage("Raised", {{"r.bin", "new"}});
    PackageItem& queued = AddPackage("Queued", {{"q.bin", "new"}});
    PackageItem& stale = AddPackage("Stale", {{"s.bin", "new"}});
    // Queued for download after the first one: its path is set when its download starts.
    const YString queuedPath = queued.localFilePath;
    queued.download = 1;
    queued.localFilePath = YString();
    // Marked by an earlier run, never downloaded in this one.
    stale.localFilePath = YString();
    model.options.SilentMode = true;
    model.runningAction = 1;
    model.progressTotal = 3;

    InstallDownloadedPackages(model, window, raised);
    EXPECT_FALSE(raised.installed);  // the phase waits for the queued download
    EXPECT_EQ(model.installFinished.load(), 0);
    EXPECT_EQ(window.workerStops, 0);

    queued.download = 0;
    queued.localFilePath = queuedPath;
    InstallDownloadedPackages(model, window, queued);
    EXPECT_TRUE(raised.installed);
    EXPECT_TRUE(queued.installed);
    EXPECT_FALSE(stale.installed);
    EXPECT_FALSE(fs::exists(plugins / "Stale"));
    EXPECT_EQ(Log().find("Could not open file"), std::string::npos) << Log();
    EXPECT_EQ(model.exitCode, 0);
    EXPECT_EQ(window.workerStops, 1);
}

TEST_F(RunProgressTest, FinalTextPerAction) {
    const std::pair<int, const char*> cases[] = {{1, "Install/change of selected plugins finished successfully."},
                                                 {3, "Update of selected plugins finished successfully."},
                                                 {2, nullptr},
                                                 {0, nullptr}};
    for (const auto& [action, text] : cases) {
        model.packages.Clear_Objects();
        AddPackage("VURAdozavu_binx64", {{"f.bin", "f"}}).downloadOnly = 1;  // downloaded, not installed
        model.runningAction = action;
        model.progressTotal = 1;
        window.statuses.clear();
        InstallDownloadedPackages(model, window, At(0));
        EXPECT_FALSE(At(0).installed);
        if (text) {
            ASSERT_EQ(window.statuses.size(), 1u);
            EXPECT_EQ(window.statuses[0].text, text);
        } else {
            EXPECT_TRUE(window.statuses.empty());
        }
        EXPECT_EQ(model.installFinished.load(), 1);
    }
}

TEST_F(RunProgressTest, AFailingPackageIsNamedAndTheOthersAreInstalled) {
    AddPackage("First", {{"a.bin", "a"}});
    PackageItem& second = AddPackage("Second", {{"b.bin", "new"}});
    AddPackage("VURAdozavu_binx64", {{"c.bin", "c"}});
    veltrane::test::WriteFile(plugins / "Second" / "b.bin", "old");
    // The second package's archive is damaged.
    veltrane::test::WriteFile(S(second.localFilePath), "not an archive");
    model.options.SilentMode = true;
    model.runningAction = 1;
    model.progressTotal = 3;
    InstallDownloadedPackages(model, window, At(2));

    EXPECT_TRUE(At(0).installed);
    EXPECT_TRUE(At(2).installed);
    EXPECT_FALSE(second.installed);
    EXPECT_TRUE(second.install && second.downloaded);  // its flags as before
    EXPECT_EQ(veltrane::test::ReadFile(plugins / "Second" / "b.bin"), "old");
    EXPECT_FALSE(fs::exists(plugins / "Second" / "a.bin"));
    // Named at the end, and the silent run ends with the failure's exit code.
    EXPECT_EQ(window.statuses.back().text, "Second: Could not read the required data from stream.");
    EXPECT_EQ(model.exitCode, 5);
    EXPECT_EQ(window.workerStops, 1);
    EXPECT_EQ(model.installFinished.load(), 0);  // taken by the end of the run
    EXPECT_TRUE(model.runError.IsEmpty());
}

// Cancel at a file that cannot be written ends the whole run, not only its package: the packages
// after it are not installed and no plug-in is taken out of the binaries package; what went in
// before stays installed. The silent run cancels by itself after its tries.
TEST_F(RunProgressTest, CancelAtALockedFileEndsTheWholeRun) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        model.packages.Clear_Objects();
        model.plugins.Clear_Objects();
        window.statuses.clear();
        AddPackage("First", {{"a.bin", "a"}});
        PackageItem& second = AddPackage("Second", {{"b.bin", "new"}});
        PackageItem& binaries = AddPackage("VURAdozavu_binx64", {{"c.bin", "c"}});
        AddPlugin("Echo").uninstall = 1;
        const std::string locked = (plugins / "Second" / "b.bin").string();
        StagedRun::OpenSeam() = [&](const YString& target) { return S(target) == locked ? EACCES : 0; };
        int asked = 0;
        SetLockedFileQuestion([&](YControl*, const YString&, const YString&) {
            ++asked;
            return 3;
        });
        model.options.SilentMode = silent;
        model.runningAction = 1;
        model.progressTotal = 3;
        InstallDownloadedPackages(model, window, binaries);
        StagedRun::OpenSeam() = nullptr;
        SetLockedFileQuestion(nullptr);

        EXPECT_EQ(asked, silent ? 0 : 1);
        EXPECT_TRUE(At(0).installed);
        EXPECT_FALSE(second.installed);
        EXPECT_FALSE(binaries.installed);
        EXPECT_FALSE(fs::exists(plugins / "VURAdozavu_binx64" / "c.bin"));
        EXPECT_EQ(Log().find("  UNINSTALLING package "), std::string::npos);
        EXPECT_NE(Log().find("The installation was cancelled: the remaining packages are skipped."), std::string::npos);
        ASSERT_FALSE(window.statuses.empty());
        if (silent) {
            EXPECT_EQ(window.statuses.back().text, "Second: Installation has been cancelled");
            EXPECT_EQ(model.exitCode, 5);
        } else {
            EXPECT_EQ(S(model.runError), "Second: Installation has been cancelled");
            EXPECT_EQ(model.installFinished.load(), 1);
            OnInstallationFinished(model, window);
        }
    }
}

TEST_F(RunProgressTest, RemovesPluginsMarkedForUninstallationFromTheBinaries) {
    PackageItem& binaries = AddPackage("VURAdozavu_binx64", {{"Echo.so", "echo"}, {"Delay.so", "delay"}});
    InstallPackage(model, window, binaries, false, false, 0);
    ASSERT_TRUE(fs::exists(plugins / "VURAdozavu_binx64" / "Echo.so"));
    binaries.install = 1;
    binaries.downloadOnly = 1;
    AddPlugin("Echo").uninstall = 1;  // no package names: its own name selects its files
    AddPlugin("Delay");
    model.progressTotal = 1;
    InstallDownloadedPackages(model, window, binaries);
    EXPECT_EQ(binaries.names.Count(), 1);
    EXPECT_EQ(S(binaries.names[0]), "Echo");
    EXPECT_EQ(S(window.engine.enabledItems[0]), "Echo");
    EXPECT_TRUE(binaries.installed);
    EXPECT_NE(Log().find("  UNINSTALLING package " + S(binaries.localFilePath)), std::string::npos);
}

}  // namespace
}  // namespace runtest
