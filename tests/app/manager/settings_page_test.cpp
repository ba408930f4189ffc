// The Settings page: stored and default states of its boxes, the path edits and their files, the
// format refusal and the deletion of the package cache.
#include <gtest/gtest.h>

#include "app/catalogue/package_item.h"
#include "app/content/drum_pack.h"
#include "app/download/worker.h"
#include "core/path.h"
#include "gui/dialogs/path_edit.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/text/edit.h"
#include "gui/window/gpu_settings.h"
#include "gui/window/window_settings.h"
#include "tests/app/manager/manager_window_fixture.h"

using namespace veltrane;

namespace managertest {
namespace {

// Drives the page of a fully built manager window. A test stores settings or catalogue entries,
// builds the window, stops its worker, then changes the controls and compares three places: the
// control, the model and the file on disk.
class SettingsPageTest : public ManagerWindowTest {
protected:
    // Settings and catalogue entries must be in place before this call, since the window takes
    // them up while it is built. A failed ASSERT in here ends only this helper, not the test that
    // called it.
    void BuildWithoutWorker() {
        PublishCatalogue();
        ASSERT_EQ(Build(), "");
        StopWorker();
        boxes.clear();  // the start's own boxes (no versions list on this server)
    }
    // The tests press buttons and watch flags: no worker works beside them.
    void StopWorker() {
        // A window may have no worker at all; then there is nothing to stop.
        if (window->worker == nullptr) return;
        window->worker->RequestStop();
        // A stop is only a request, so this goes on waiting until the worker has really ended.
        // Otherwise it could still change flags that the test is reading.
        while (!window->worker->Wait(50)) {
        }
    }
    // Types the text into the path edit's field; its change event runs at once.
    void Type(YPathEdit* edit, const std::string& text) {
        // Returns from the helper on a null edit, before it is dereferenced.
        ASSERT_NE(edit, nullptr);
        edit->Field()->SetText(Y(text));
        edit->ExecuteOnChange();
    }
    // Reads the file anew at each call, so a check sees what has been written by that moment.
    std::string PackageSettingsFile() { return ReadFile(dir.File("data/SettingsPackage.xml")); }
    std::string Root() { return dir.File("root"); }
};

// Each round stores one value under all nine keys, or no key at all, and builds a new window from
// it. Without keys every box starts checked except the Mac offline installer.
TEST_F(SettingsPageTest, BoxesTakeTheStoredKeysAndCheckMissingOnes) {
    const struct {
        const char* value;  // every key, or null: none stored
        uint8_t format, other, pc, mac;
    } cases[] = {{nullptr, 1, 1, 1, 0}, {"0", 0, 0, 0, 0}, {"1", 1, 1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "missing");
        // Stays empty in the first round, which is the case of missing keys.
        std::vector<std::pair<std::string, std::string>> keys;
        if (c.value != nullptr)
            for (const char* key :
                 {"CheckVST", "CheckVST3", "CheckAAX", "CheckTNLInstr", "CheckAutoPkgUpdate", "CheckAutoSelfUpdate",
                  "CheckAutoClearPkgs", "CheckOffInstallerPC", "CheckOffInstallerMac"})
                keys.emplace_back(key, c.value);
        WritePackageSettings(keys);
        BuildWithoutWorker();
        // A stored 0 for every format loads as it is: only the user's change is refused.
        for (YCheckBox* box : {window->vstCheck, window->vst3Check, window->aaxCheck}) EXPECT_EQ(box->State(), c.format);
        // The page keeps a flag beside the box, and the two must agree from the start.
        EXPECT_EQ(window->vstChecked, c.format != 0);
        // The formats already in force are taken from the stored state too, so opening the page
        // does not look like a change.
        EXPECT_EQ(window->model.appliedFormats[0], c.format);
        EXPECT_EQ(window->model.appliedFormats[2], c.format);
        for (YCheckBox* box : {window->tonalithInstrumentsCheck, window->autoPackageUpdateCheck,
                               window->autoSelfUpdateCheck, window->autoClearPackagesCheck})
            EXPECT_EQ(box->State(), c.other);
        EXPECT_EQ(window->offlineInstallerPCCheck->State(), c.pc);
        EXPECT_EQ(window->offlineInstallerMacCheck->State(), c.mac);
        // The planning reads the page's cells.
        EXPECT_EQ(window->model.formatBoxes[1], &window->vst3Checked);
        EXPECT_EQ(window->model.instrumentOptionBox, &window->tonalithInstrumentsChecked);
        // The window goes before the next round stores other keys and builds its successor.
        window.reset();
    }
}

TEST_F(SettingsPageTest, PageStartsWithTheOfflinePanelCollapsedAndWritesTheInstrumentFolders) {
    BuildWithoutWorker();
    // Looked up by name among the direct children of the page; the ASSERT below guards the uses
    // that follow.
    YControl* panel = nullptr;
    for (YControl* child : window->settingsPage->Children())
        if (Ascii(child->Name()) == "PluginOfflinePanel") panel = child;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->collapsible);
    EXPECT_TRUE(panel->IsCollapsed());
    EXPECT_TRUE(panel->IsVisible());
    // Online: no offline load; AAX shows its state but never changes here, not even after a run.
    EXPECT_FALSE(window->loadOfflineDataButton->IsEnabled());
    EXPECT_FALSE(window->aaxCheck->IsEnabled());
    // Enabling the actions is what could switch the AAX box on by mistake.
    window->EnableActions(true);
    EXPECT_FALSE(window->aaxCheck->IsEnabled());
    EXPECT_TRUE(window->addonDownloadPathEdit->Field()->IsReadOnly());
    // The factory path is written at every start.
    YXmlNode config;
    // Loaded back from disk, so this proves the path was written and not just held in the model.
    LoadManagerDocument(config, RhythmoraConfigPath());
    EXPECT_EQ(Attribute(config, "Path"), Ascii(window->model.rhythmoraFactoryPath));
    EXPECT_EQ(Ascii(window->rhythmoraPathEdit->Field()->GetText()), Ascii(window->model.rhythmoraFactoryPath));
    EXPECT_EQ(Ascii(window->sampleRootEdit->Field()->GetText()), Ascii(GlobalGuiSettings().SampleRoot()));
}

// Each edit turns backslashes into slashes, drops a trailing separator and saves without a further
// step. The file is therefore checked right after typing.
TEST_F(SettingsPageTest, PathEditsNormaliseAndWriteAtOnce) {
    BuildWithoutWorker();
    const std::string root = Root();

    // Mixed separators on purpose: "\vst\x/" below the root becomes "/vst/x".
    Type(window->vst64FolderEdit, root + "\\vst\\x/");
    EXPECT_EQ(Ascii(window->model.vst64PluginsPath), root + "/vst/x");
    EXPECT_NE(PackageSettingsFile().find("VST64PluginsPath=\"" + root + "/vst/x\""), std::string::npos);

    Type(window->offlineFolderEdit, root + "/offline/");
    EXPECT_EQ(Ascii(window->model.offlineFolderPath), root + "/offline");
    EXPECT_NE(PackageSettingsFile().find("OfflineFolderPath=\"" + root + "/offline\""), std::string::npos);

    // The maker's folder is joined once; memory and file hold the same normal form.
    const struct {
        // A typed path that already ends in "Corvanta" is kept, any other gets it appended. The
        // comparison minds case, so "dl/corvanta" becomes "dl/corvanta/Corvanta".
        std::string typed, stored;
    } downloads[] = {{root + "/dl/", root + "/dl/Corvanta"},
                     {root + "\\dl\\Corvanta", root + "/dl/Corvanta"},
                     {root + "/dl/corvanta", root + "/dl/corvanta/Corvanta"}};
    for (const auto& d : downloads) {
        SCOPED_TRACE(d.typed);
        Type(window->addonDownloadPathEdit, d.typed);
        // Two model fields and the file must all carry the same path.
        EXPECT_EQ(Ascii(window->model.state.DownloadPath), d.stored);
        EXPECT_EQ(Ascii(window->model.state.AddonDownloadFolder), d.stored);
        EXPECT_NE(PackageSettingsFile().find("DownloadPath=\"" + d.stored + "\""), std::string::npos);
    }
    // None of the online changes above raised a box. The warning belongs to offline mode only,
    // which is switched on next by setting the flag directly.
    EXPECT_TRUE(boxes.empty());
    window->model.state.OfflineMode = true;
    Type(window->addonDownloadPathEdit, root + "/other");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("You have changed addon download folder in offline mode"), std::string::npos);

    Type(window->rhythmoraPathEdit, root + "\\drums\\");
    EXPECT_EQ(Ascii(window->model.rhythmoraFactoryPath), root + "/drums");
    YXmlNode config;
    LoadManagerDocument(config, RhythmoraConfigPath());
    EXPECT_EQ(Attribute(config, "Path"), root + "/drums");

    Type(window->sampleRootEdit, root + "/samples/");
    EXPECT_EQ(Ascii(GlobalGuiSettings().SampleRoot()), root + "/samples");
    EXPECT_EQ(Ascii(window->model.SampleRoot()), root + "/samples") << "the catalogue reads what the page set";
    YXmlNode gpu;
    LoadManagerDocument(gpu, GpuSettingsPath());
    EXPECT_EQ(Attribute(gpu, "SampleRoot"), root + "/samples");
    // These settings are global and also saved to a file. Without putting the default back, later
    // tests would start with a sample folder from this one.
    GlobalGuiSettings().SetSampleRoot(DefaultSampleRoot());
    SaveGpuSettings(GlobalGuiSettings(), GpuSettingsPath());
}

// No keys are stored here, so all three formats start checked. Switching VST off is allowed while
// VST3 remains; switching VST3 off as well would leave nothing to install and is refused.
TEST_F(SettingsPageTest, LastInstalledFormatCannotBeSwitchedOff) {
    BuildWithoutWorker();
    window->vstCheck->Toggle();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(window->vstChecked);
    // AAX is still checked, but it is no format this system installs.
    window->vst3Check->Toggle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Invalid plugin interface configuration detected. At least one interface must be selected."),
              std::string::npos);
    // The refusal puts back both the flag and the box, but only for the format just clicked: VST
    // stays off.
    EXPECT_TRUE(window->vst3Checked);
    EXPECT_EQ(window->vst3Check->State(), 1);
    EXPECT_FALSE(window->vstChecked);
}

TEST_F(SettingsPageTest, DeletingThePackageCache) {
    // Added before the build, which publishes the catalogue, so that the model has a package to
    // work on.
    catalogue.AddPackage(Y("pkg/a.pkgy"), Y("a"));
    catalogue.AddDatabaseEntry(Y("a"));
    BuildWithoutWorker();
    // With no packages the loops over them further down would pass without checking anything.
    ASSERT_GT(window->model.packages.Count(), 0);

    // Nothing is on disk yet, so the only box is the notice and no question comes first.
    window->OnDeleteInstallationPackages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Nothing to delete, installation packages have already been cleared."), std::string::npos);

    const struct {
        bool offline;
        const char* question;
    } cases[] = {{false, "Future plugin installations or updates will require re-downloading these files."},
                 {true, "Since you are in offline mode, this operation will prevent any further plugin installations."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offline);
        // The two rounds differ in the wording of the question, which depends on the mode. The
        // flag for offline packages is raised only in the second, so its reset at the end is
        // really tested there.
        window->model.state.OfflineMode = c.offline;
        window->model.state.OfflinePackagesPresent = c.offline;
        // A finished download is imitated by a file in the cache and a mark on each package.
        WriteFile(dir.File("data/PKG/x/a.pkgy"), "data");
        for (PackageItem* package : window->model.packages) package->downloaded = 1;

        boxes.clear();
        // Used up by the next call, so the one after it falls back to the default.
        answers = {4};  // No keeps everything
        window->OnDeleteInstallationPackages();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(c.question), std::string::npos);
        EXPECT_TRUE(fs::exists(dir.File("data/PKG/x/a.pkgy")));

        boxes.clear();
        window->OnDeleteInstallationPackages();  // Yes is the default answer
        // The question and then the report of success.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[1].find("All packages have been successfully deleted."), std::string::npos);
        // The whole cache folder goes, not just the file in it.
        EXPECT_FALSE(fs::exists(dir.File("data/PKG")));
        for (PackageItem* package : window->model.packages) EXPECT_EQ(package->downloaded, 0);
        EXPECT_FALSE(window->model.state.OfflinePackagesPresent);
        // Offline the packages cannot be fetched again, so installing must no longer be offered.
        // The button may not exist, and that counts as not offered.
        if (c.offline) {
            EXPECT_FALSE(window->installChangeButton != nullptr && window->installChangeButton->IsEnabled());
        }
    }
}

}  // namespace
}  // namespace managertest
