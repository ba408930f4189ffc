#include "app/offline/offline_load.h"

#include <atomic>

#include "app/install/installation_engine.h"
#include "app/offline/offline_folder_job.h"
#include "tests/app/offline/offline_fixture.h"
#include "tests/app/signing_keys.h"
#include "xml/dom/save_xml_file.h"
#include "xml/dom/widget_xml.h"

using namespace veltrane;

namespace offlinetest {
namespace {

class OfflineLoadTest : public OfflineTest {
protected:
    void SetUp() override {
        OfflineTest::SetUp();
        context.model = &model;
        context.autoSelfUpdate = [this] { return autoUpdate; };
        context.launcher = [this](const YString& program, const YArray<YString>& arguments) {
            launched = Ascii(program);
            for (const YString& argument : arguments) launchArguments.push_back(Ascii(argument));
        };
        context.closeWindow = [this] { ++closes; };
        context.updateControlsForOfflineMode = [this] { ++controlUpdates; };
        context.checkForUpdates = [this](bool loaded) { updateChecks.push_back(loaded); };
    }

    /// An offline folder: the database, a pack with its side file and a package in "PKG".
    void MakeFolder(bool withDatabase = true, bool withPkg = true) {
        fs::create_directories(Offline(""));
        if (withDatabase) {
            YXmlNode database;
            database.SetName(YString("database"));
            database.SaveFile(Text(Offline("YINSTALLERDATABASE.ybx")), true);
        }
        WriteFile(Offline("Drums.yproduct"), "drum pack");
        WriteFile(Offline("Drums.yproduct.md5"), "side");
        WriteFile(Offline("readme.txt"), "not content");
        if (withPkg) {
            WriteFile(Offline("PKG/Effects/Kernel_1.0.pkgy"), "package");
            WriteFile(Offline("PKG/Effects/Kernel_1.0.pkgy.md5"), "package side");
        }
    }
    void WriteSetup(const std::string& name, bool signedWell) {
        const std::string bytes = "setup " + name;
        WriteFile(Offline(name), bytes);
        // "YVeltrane_02_10_setup.exe" and "YVeltrane_02.10_setup.sh" are version 02.10.
        std::string version = name.substr(10, name.find("_setup") - 10);
        if (const size_t underscore = version.find('_'); underscore != std::string::npos) version[underscore] = '.';
        const KeyPair& signer = signedWell ? keys : otherKeys;
        WriteFile(Offline(name + ".sig"), signer.SignSetup(name, version, bytes));
    }
    void Load() { OnLoadOfflineInstallData(context, Text(Offline(""))); }
    std::string StartupPath() {
        YString out;
        model.packageSettings.GetAttributeText(out, YHashedName::FromLiteral("OfflineDataStartupPath"), YString());
        return Ascii(out);
    }
    bool Loaded() const {
        return !messages.infos.empty() &&
               messages.infos.back() == "Offline installation data has been successfully loaded.";
    }

    KeyPair keys, otherKeys;
    UpdateKeyVariable updateKey{ToNative(keys.Public())};  // whatever key the build carries
    OfflineLoadContext context;
    bool autoUpdate = false;
    std::string launched;
    std::vector<std::string> launchArguments;
    int closes = 0;
    int controlUpdates = 0;
    std::vector<bool> updateChecks;
};

TEST_F(OfflineLoadTest, AFolderLoadsIntoTheOwnFolders) {
    MakeFolder();
    Load();
    EXPECT_TRUE(messages.errors.empty()) << messages.errors[0];
    EXPECT_TRUE(messages.questions.empty());
    EXPECT_TRUE(Loaded());
    EXPECT_TRUE(model.state.OfflinePackagesPresent);
    EXPECT_EQ(ReadFile(dir.File("data/PKG/Effects/Kernel_1.0.pkgy")), "package");
    EXPECT_EQ(ReadFile(dir.File("packs/Drums.yproduct")), "drum pack");
    EXPECT_EQ(ReadFile(dir.File("packs/Drums.yproduct.md5")), "side");
    EXPECT_FALSE(fs::exists(dir.File("packs/readme.txt")));
    EXPECT_EQ(Ascii(model.database.Name()), "database");
    EXPECT_EQ(messages.progressCaption, "Loading offline installation data...");
    ASSERT_FALSE(messages.positions.empty());
    EXPECT_DOUBLE_EQ(messages.positions.back(), 1.0);
    EXPECT_EQ(controlUpdates, 1);
    EXPECT_EQ(updateChecks, std::vector<bool>{true});
    const std::string log = Log();
    EXPECT_NE(log.find("\nAll mandatory offline installation data successfully loaded."), std::string::npos);
    EXPECT_NE(log.find("  info : Offline installation data has been successfully loaded."), std::string::npos);
}

TEST_F(OfflineLoadTest, ANewerSignedSetupIsOfferedAndStartedFromTheDataFolder) {
    MakeFolder();
    WriteSetup("YVeltrane_02_09_setup.exe", true);  // the own version: no question
    WriteSetup("YVeltrane_02_10_setup.exe", true);
    // "No": the load goes on with the same folder.
    messages.answers.push_back(false);
    Load();
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0], "A new version 02.10 of Veltrane is available. Would you like to update now?");
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(Loaded());
    EXPECT_FALSE(fs::exists(dir.File("data/YVeltrane_02_10_setup.exe")));

    // "Yes": the copy in DataFolder runs, the window closes and the folder is kept for the next start.
    messages.infos.clear();
    Load();
    EXPECT_EQ(launched, dir.File("data/YVeltrane_02_10_setup.exe"));
    EXPECT_EQ(launchArguments, (std::vector<std::string>{"/silent", "/run"}));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(StartupPath(), Offline(""));
    EXPECT_TRUE(messages.infos.empty());

    // The next start resumes the load without the question and clears the setting in the file.
    messages.questions.clear();
    Load();
    EXPECT_TRUE(messages.questions.empty());
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(StartupPath(), "");
    EXPECT_NE(ReadFile(dir.File("data/SettingsPackage.xml")).find("OfflineDataStartupPath=\"\""), std::string::npos);

    // With automatic updates the box says so and the setup starts at once.
    autoUpdate = true;
    messages.infos.clear();
    Load();
    EXPECT_EQ(messages.infos, std::vector<std::string>{"A new version 02.10 of Veltrane is available. Updating now."});
    EXPECT_EQ(closes, 2);
}

// The setup the versions database names for this system, as the offline folder's job fetches it.
TEST_F(OfflineLoadTest, ANewerSetupOfThisSystemIsOfferedToo) {
    MakeFolder();
    WriteSetup("YVeltrane_02.09_setup.sh", true);  // the own version: no question
    WriteSetup("YVeltrane_02.10_setup.sh", true);
    Load();
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0], "A new version 02.10 of Veltrane is available. Would you like to update now?");
    EXPECT_EQ(launched, dir.File("data/YVeltrane_02.10_setup.sh"));
    EXPECT_EQ(closes, 1);
}

TEST_F(OfflineLoadTest, ASetupWithoutAValidSignatureIsNeverStarted) {
    MakeFolder();
    WriteSetup("YVeltrane_02_10_setup.exe", false);
    Load();
    EXPECT_TRUE(messages.questions.empty());
    EXPECT_TRUE(launched.empty());
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0], "The setup YVeltrane_02_10_setup.exe has no valid signature; it was not started.");
    EXPECT_FALSE(fs::exists(dir.File("data/YVeltrane_02_10_setup.exe")));
    EXPECT_TRUE(Loaded());
}

TEST_F(OfflineLoadTest, IncompleteFolders) {
    // No database: one box and nothing copied.
    MakeFolder(false);
    Load();
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0].rfind("The folder with offline installation data is incomplete; the file "
                                       "YINSTALLERDATABASE.ybx is missing.\nPlease double-check",
                                       0),
              0u);
    EXPECT_FALSE(fs::exists(dir.File("packs/Drums.yproduct")));
    EXPECT_FALSE(fs::exists(dir.File("data/PKG")));

    // No "PKG": the database and the packs are copied, no success.
    fs::remove_all(Offline(""));
    messages.errors.clear();
    MakeFolder(true, false);
    Load();
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0],
              "Folder with offline installation data is incomplete: missing folder with packages. "
              "\nPlease download the offline installation data again.");
    EXPECT_TRUE(fs::exists(dir.File("data/YINSTALLERDATABASE.ybx")));
    EXPECT_TRUE(fs::exists(dir.File("packs/Drums.yproduct")));
    EXPECT_FALSE(Loaded());
    EXPECT_FALSE(model.state.OfflinePackagesPresent);
    EXPECT_EQ(controlUpdates, 0);

    // A content file that cannot be copied ends the content files only: its box, then the
    // package folder is still copied and the load reported.
    fs::remove_all(dir.File("packs"));
    fs::create_directories(dir.File("packs/Drums.yproduct/inside"));
    WriteFile(Offline("PKG/Effects/Kernel_1.0.pkgy"), "package");
    messages.errors.clear();
    messages.infos.clear();
    Load();
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0].rfind("Cannot copy file: " + Offline("Drums.yproduct") + "to :" + dir.File("packs"), 0),
              0u);
    EXPECT_EQ(ReadFile(dir.File("data/PKG/Effects/Kernel_1.0.pkgy")), "package");
    EXPECT_TRUE(Loaded());
    fs::remove_all(dir.File("data/PKG"));

    // A download folder that does not exist yet (a fresh machine) is made for the packs.
    fs::remove_all(dir.File("packs"));
    messages.errors.clear();
    messages.infos.clear();
    Load();
    EXPECT_EQ(messages.errors.size(), 0u);
    EXPECT_TRUE(fs::exists(dir.File("packs/Drums.yproduct")));
    EXPECT_TRUE(fs::exists(dir.File("data/PKG/Effects/Kernel_1.0.pkgy")));
    EXPECT_TRUE(Loaded());

    // A database that cannot be copied ends it too, before anything else is copied.
    fs::remove_all(dir.File("packs"));
    fs::create_directories(dir.File("packs"));
    fs::remove(dir.File("data/YINSTALLERDATABASE.ybx"));
    fs::create_directories(dir.File("data/YINSTALLERDATABASE.ybx/inside"));
    messages.errors.clear();
    Load();
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0].rfind("Cannot copy file YINSTALLERDATABASE.ybx to:  " + dir.File("data"), 0), 0u);
    EXPECT_FALSE(fs::exists(dir.File("packs/Drums.yproduct")));
    fs::remove_all(dir.File("data/YINSTALLERDATABASE.ybx"));

    // A damaged database ends the load after its box.
    messages.errors.clear();
    WriteFile(Offline("YINSTALLERDATABASE.ybx"), "damaged");
    Load();
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0].rfind("Cannot load file YINSTALLERDATABASE.ybx, please contact our support", 0), 0u);
}

TEST_F(OfflineLoadTest, ContentFilesAreCopiedOnlyWhenTheyDiffer) {
    MakeFolder();
    WriteFile(dir.File("packs/Drums.yproduct"), "drum pacK");  // same size, same side file: kept
    WriteFile(dir.File("packs/Drums.yproduct.md5"), "side");
    Load();
    EXPECT_EQ(ReadFile(dir.File("packs/Drums.yproduct")), "drum pacK");
    // Another side file with the same size of pack: copied.
    WriteFile(dir.File("packs/Drums.yproduct.md5"), "sidf");
    Load();
    EXPECT_EQ(ReadFile(dir.File("packs/Drums.yproduct")), "drum pack");
    EXPECT_EQ(ReadFile(dir.File("packs/Drums.yproduct.md5")), "side");
}

TEST_F(OfflineLoadTest, TheButtonWaitsForRunningWorkAndAsksForTheFolder) {
    std::atomic<uint8_t> reenable{1};
    uint8_t installing = 0;
    context.reenableRequest = &reenable;
    context.addonInstallRunning = &installing;
    for (int step = 0; step < 2; ++step) {
        OnLoadOfflineDataButton(context);
        EXPECT_EQ(messages.infos.back(), "Please wait until the current addon installation is finished.");
        reenable = 0;
        installing = 1;
    }
    EXPECT_TRUE(messages.picks.empty());
    installing = 0;
    MakeFolder();
    OnLoadOfflineDataButton(context);  // cancelled pick: nothing
    EXPECT_EQ(messages.picks, std::vector<std::string>{"LoadOfflineFolder|Select path with offline installation data"});
    EXPECT_FALSE(model.state.OfflinePackagesPresent);
    messages.folder = Offline("");
    OnLoadOfflineDataButton(context);
    EXPECT_TRUE(Loaded());
}

TEST_F(OfflineLoadTest, AFreshMachineEndToEnd) {
    // The connected machine: a catalogue with one package in its store and a pack.
    catalogue.AddPackage("VURAdozavu/binx64");
    catalogue.AddDatabaseEntry("VURAdozavu_binx64");
    AddPack("Drums", 1);
    UseCatalogue();
    model.ReadInstallerDefinition(7);
    ASSERT_EQ(model.packages.Count(), 1);
    PackageItem& package = *model.packages[0];
    WriteFile(dir.File("data/PKG/VURAdozavu/binx64/binx64_1.pkgy"), "binaries");
    WriteFile(dir.File("data/PKG/VURAdozavu/binx64/binx64_1.pkgy.md5"), "binaries side\n8\n\n");
    package.downloaded = 1;
    package.localFilePath = Text(dir.File("data/PKG/VURAdozavu/binx64/binx64_1.pkgy"));
    package.fileName = Text("binx64_1.pkgy");
    model.offlinePacks.Append_String(Text("Drums"));
    OfflineJobContext job;
    job.model = &model;
    ASSERT_TRUE(CreateOfflineData(job));

    // The machine without the server: its own folders, no catalogue yet.
    fs::create_directories(dir.File("fresh/data"));
    fs::create_directories(dir.File("fresh/packs"));
    ManagerModel fresh;
    fresh.state.DataFolder = Text(dir.File("fresh/data"));
    fresh.state.AddonDownloadFolder = Text(dir.File("fresh/packs"));
    fresh.messages = &messages;
    fresh.packageSettings.SetName(YString("SettingsPackage"));
    context.model = &fresh;
    Load();
    EXPECT_TRUE(messages.errors.empty()) << messages.errors[0];
    EXPECT_TRUE(Loaded());
    ASSERT_EQ(fresh.packages.Count(), 1);
    EXPECT_EQ(ReadFile(dir.File("fresh/data/PKG/VURAdozavu/binx64/binx64_1.pkgy")), "binaries");
    EXPECT_EQ(ReadFile(dir.File("fresh/data/PKG/VURAdozavu/binx64/binx64_1.pkgy.md5")), "binaries side\n8\n\n");
    for (const char* name : {"Drums.yproduct", "Drums.yproduct.md5", "Drums_2.yproduct", "Drums_2.yproduct.md5"})
        EXPECT_TRUE(fs::exists(dir.File(std::string("fresh/packs/") + name))) << name;
    EXPECT_TRUE(fs::exists(dir.File("fresh/data/YInstallerDefinition.ybx")));
    EXPECT_TRUE(fs::exists(dir.File("fresh/data/PRODUCTSX.xml")));
}

// The pages follow the definition at once: the window is asked to show the loaded plug-ins after
// the catalogue is read and before the load's success box.
TEST_F(OfflineLoadTest, TheLoadedPluginsAreShownBeforeTheSuccessBox) {
    MakeFolder();
    size_t infosWhenShown = 99;
    int shown = 0;
    context.showLoadedCatalogue = [&] {
        ++shown;
        infosWhenShown = messages.infos.size();
    };
    Load();
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(infosWhenShown, 0u);
}

}  // namespace
}  // namespace offlinetest
