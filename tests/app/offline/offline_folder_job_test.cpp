#include "app/offline/offline_folder_job.h"
#include "core/path.h"

#include "tests/app/offline/offline_fixture.h"

using namespace veltrane;

namespace offlinetest {
namespace {

class OfflineJobTest : public OfflineTest {
protected:
    void SetUp() override {
        OfflineTest::SetUp();
        context.model = &model;
        context.newestVersion = Text("02.09");
        context.pcInstaller = [this] { return pc; };
        context.macInstaller = [this] { return mac; };
        context.fetchSetup = [this](const YString& folder, const YString& name) {
            fetched.push_back(Ascii(name));
            const std::string path = Ascii(folder) + "/" + Ascii(name);
            if (serverHasSetups && !fs::exists(path)) WriteFile(path, "setup " + Ascii(name));
            steps.push_back(Progress());
        };
        database = &model.database;
        database->SetName(YString("database"));
    }

    /// The log positions of the lines, -1 when missing.
    std::vector<size_t> Positions(const std::vector<std::string>& lines) {
        const std::string log = Log();
        std::vector<size_t> out;
        for (const std::string& line : lines) out.push_back(log.find(line));
        return out;
    }

    OfflineJobContext context;
    YXmlNode* database = nullptr;
    bool pc = true;
    bool mac = true;
    bool serverHasSetups = true;
    std::vector<std::string> fetched;
    std::vector<double> steps;
};

TEST_F(OfflineJobTest, APackWithTwoUpdatesPackagesDatabaseAndBothSetups) {
    AddPack("Other", 0);
    AddPack("Drums", 2);
    AddPackage("Kernel");
    AddPackage("Reverb", "PKG/Effects/Reverb");
    model.offlinePacks.Append_String(Text("drums"));
    // An earlier run left a "PKG" with a package that is gone now.
    WriteFile(Offline("PKG/Old/gone.pkgy"), "old");
    SetDownloadStatus(YString(), true, 0.5);

    ASSERT_TRUE(CreateOfflineData(context));
    EXPECT_TRUE(messages.errors.empty());
    // Three files and three side files, own file first, in order; the unchosen pack stays out.
    for (const char* name : {"Drums.yproduct", "Drums_2.yproduct", "Drums_3.yproduct"}) {
        EXPECT_EQ(ReadFile(Offline(name)), ReadFile(dir.File(std::string("packs/") + name)));
        EXPECT_EQ(ReadFile(Offline(std::string(name) + ".md5")),
                  ReadFile(dir.File(std::string("packs/") + name + ".md5")));
    }
    EXPECT_FALSE(fs::exists(Offline("Other.yproduct")));
    const std::string packs = dir.File("packs");
    const auto order = Positions(
        {"Copying file: " + packs + "/Drums.yproduct to", "Copying file: " + packs + "/Drums.yproduct.md5",
         "Copying file: " + packs + "/Drums_2.yproduct to", "Copying file: " + packs + "/Drums_3.yproduct.md5"});
    for (size_t i = 0; i < order.size(); ++i) ASSERT_NE(order[i], std::string::npos) << i;
    EXPECT_TRUE(order[0] < order[1] && order[1] < order[2] && order[2] < order[3]);

    // "PKG" rebuilt from the current records only, with side files.
    EXPECT_FALSE(fs::exists(Offline("PKG/Old")));
    EXPECT_EQ(ReadFile(Offline("PKG/Effects/Kernel_1.0.pkgy")), "package Kernel");
    EXPECT_EQ(ReadFile(Offline("PKG/Effects/Kernel_1.0.pkgy.md5")), SideFile("side Kernel", 14));
    EXPECT_EQ(ReadFile(Offline("PKG/Effects/Reverb/Reverb_1.0.pkgy")), "package Reverb");
    const std::string log = Log();
    EXPECT_NE(log.find("Target folder: " + Offline("PKG") + " exists, deleting it."), std::string::npos);
    EXPECT_NE(log.find("Target folder: " + Offline("PKG") + " successfully deleted.\n"), std::string::npos);
    EXPECT_NE(log.find(std::string(289, '=') + "\r\n"), std::string::npos);
    EXPECT_EQ(log.find(std::string(290, '=')), std::string::npos);
    EXPECT_NE(log.find("File INSTALLERDATABASE.ybx successfully copied."), std::string::npos);

    // The database, loadable; the setups with their signatures; the bar ends at 0.95.
    YXmlNode loaded;
    LoadManagerDocument(loaded, Text(Offline("YINSTALLERDATABASE.ybx")));
    EXPECT_EQ(Ascii(loaded.Name()), "database");
    EXPECT_EQ(fetched, (std::vector<std::string>{"YVeltrane_02_09_setup.exe", "YVeltrane_02_09_setup.exe.sig",
                                                 "YVeltrane_02_09_setupmac.zip", "YVeltrane_02_09_setupmac.zip.sig"}));
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_DOUBLE_EQ(steps[0], 0.9);
    EXPECT_DOUBLE_EQ(steps[2], 0.925);
    EXPECT_DOUBLE_EQ(Progress(), 0.95);
    EXPECT_EQ(Status(), "Setup: YVeltrane_02_09_setupmac.zip downloaded succesfully.");
}

TEST_F(OfflineJobTest, ContentPackStatusWithoutSetups) {
    AddPack("Drums", 1);
    model.offlinePacks.Append_String(Text("Drums"));
    pc = mac = false;
    SetDownloadStatus(YString(), true, 0.5);
    ASSERT_TRUE(CreateOfflineData(context));
    EXPECT_NE(Log().find("Copying file : " + dir.File("packs/Drums.yproduct")), std::string::npos);
    EXPECT_DOUBLE_EQ(Progress(), 0.9);  // no setup: the bar stays where the packages left it
    EXPECT_TRUE(fetched.empty());
}

TEST_F(OfflineJobTest, SetupStepsAndOldSetups) {
    struct Case {
        bool pc, mac;
        std::vector<double> fetchedAt;
        double end;
    };
    for (const Case& c :
         {Case{true, false, {0.9, 0.9}, 0.95}, Case{false, true, {0.9, 0.9}, 0.95}, Case{false, false, {}, 0.9}}) {
        pc = c.pc;
        mac = c.mac;
        steps.clear();
        for (const char* name : {"YVeltrane_01_05_setup.exe", "YVeltrane_01_05_setupmac.pkg", "yveltrane_01_05_setup.exe",
                                 "YVeltrane_02_09_setup.exe", "YVeltrane_x_setup.exe", "notes.txt"})
            WriteFile(Offline(name), "x");
        ASSERT_TRUE(CreateOfflineData(context));
        EXPECT_EQ(steps, c.fetchedAt);
        EXPECT_DOUBLE_EQ(Progress(), c.end);
        EXPECT_FALSE(fs::exists(Offline("YVeltrane_01_05_setup.exe")));
        EXPECT_FALSE(fs::exists(Offline("YVeltrane_01_05_setupmac.pkg")));
        for (const char* kept :
             {"yveltrane_01_05_setup.exe", "YVeltrane_02_09_setup.exe", "YVeltrane_x_setup.exe", "notes.txt"})
            EXPECT_TRUE(fs::exists(Offline(kept))) << kept;
    }
    // The setup already in the folder is not fetched again (the fetcher leaves it as it was).
    EXPECT_EQ(ReadFile(Offline("YVeltrane_02_09_setup.exe")), "x");

    // A version with more parts; a failed transfer is reported as such.
    context.newestVersion = Text("02.10.1");
    pc = true;
    mac = false;
    serverHasSetups = false;
    ASSERT_TRUE(CreateOfflineData(context));
    EXPECT_EQ(fetched.back(), "YVeltrane_02_10.1_setup.exe.sig");
    EXPECT_EQ(Status(), "Setup: YVeltrane_02_10.1_setup.exe could not be downloaded.");
    EXPECT_FALSE(fs::exists(Offline("YVeltrane_02_09_setup.exe")));

    // No newest version known: nothing fetched or deleted.
    WriteFile(Offline("YVeltrane_01_01_setup.exe"), "x");
    context.newestVersion = YString();
    fetched.clear();
    ASSERT_TRUE(CreateOfflineData(context));
    EXPECT_TRUE(fetched.empty());
    EXPECT_TRUE(fs::exists(Offline("YVeltrane_01_01_setup.exe")));
}

// What the downloads did not complete stays out of the folder, and the job ends with the error
// that names it and the log, never with success: a chosen pack whose file is gone or short, a
// package given up (its flag off, its partial file on disk), a package whose file is shorter
// than its side file says. What did complete is copied.
TEST_F(OfflineJobTest, WhatIsMissingIsNamedAndTheJobFails) {
    AddPack("Drums", 0, false);
    AddPack("Keys", 1);
    WriteFile(dir.File("packs/Keys_2.yproduct"), "short");  // an update cut off
    AddPack("Bass", 0);
    model.offlinePacks.Append_String(Text("Drums"));
    model.offlinePacks.Append_String(Text("Keys"));
    model.offlinePacks.Append_String(Text("Bass"));
    AddPackage("Kernel");
    PackageItem& givenUp = AddPackage("Reverb");
    givenUp.downloaded = 0;
    WriteFile(Ascii(givenUp.localFilePath), "");  // the partial file of the give-up
    PackageItem& shortFile = AddPackage("Delay");
    WriteFile(Ascii(shortFile.localFilePath), "pack");
    pc = mac = false;

    EXPECT_FALSE(CreateOfflineData(context));
    ASSERT_EQ(messages.errors.size(), 1u) << messages.errors[0];
    const std::string& error = messages.errors[0];
    EXPECT_NE(error.find("the download of Drums, Keys, Reverb, Delay did not complete"), std::string::npos) << error;
    EXPECT_NE(error.find(Ascii(JoinPath(model.state.DataFolder, YString("log.txt")))), std::string::npos) << error;
    EXPECT_EQ(Status(), error);
    EXPECT_NE(Log().find("Offline folder not complete, missing: Drums, Keys, Reverb, Delay"), std::string::npos);
    EXPECT_EQ(Log().find("All packages successfully copied"), std::string::npos);
    EXPECT_TRUE(fs::exists(Offline("Bass.yproduct")));
    EXPECT_FALSE(fs::exists(Offline("Keys.yproduct")));
    EXPECT_TRUE(fs::exists(Offline("PKG/Effects/Kernel_1.0.pkgy")));
    EXPECT_FALSE(fs::exists(Offline("PKG/Effects/Reverb_1.0.pkgy")));
    EXPECT_FALSE(fs::exists(Offline("PKG/Effects/Delay_1.0.pkgy")));
    EXPECT_TRUE(fetched.empty());
}

TEST_F(OfflineJobTest, CancelEndsAtTheNextCheckPoint) {
    AddPack("Drums", 2);
    AddPackage("Kernel");
    model.offlinePacks.Append_String(Text("Drums"));
    // A cancel before the first pack file: nothing is copied.
    context.fetchSetup = nullptr;
    model.offlineDataCancel.exchange(1);
    EXPECT_FALSE(CreateOfflineData(context));
    EXPECT_FALSE(fs::exists(Offline("Drums.yproduct")));
    model.offlineDataCancel.exchange(0);

    // A cancel during the macOS setup: false although the folder is complete.
    model.offlinePacks.Clear_Strings();
    context.fetchSetup = [this](const YString& folder, const YString& name) {
        WriteFile(Ascii(folder) + "/" + Ascii(name), "s");
        if (Ascii(name).find("setupmac") != std::string::npos) model.offlineDataCancel.exchange(1);
    };
    EXPECT_FALSE(CreateOfflineData(context));
    EXPECT_TRUE(fs::exists(Offline("YVeltrane_02_09_setupmac.zip")));
    EXPECT_TRUE(fs::exists(Offline("PKG/Effects/Kernel_1.0.pkgy")));
    model.offlineDataCancel.exchange(0);
}

TEST_F(OfflineJobTest, PackageFoldersStayBelowPkg) {
    AddPackage("Kernel");
    PackageItem& outside = AddPackage("Evil", "Effects");
    outside.fileName = Text("../../escape.pkgy");
    pc = mac = false;
    ASSERT_TRUE(CreateOfflineData(context));
    EXPECT_TRUE(fs::exists(Offline("PKG/Effects/Kernel_1.0.pkgy")));
    EXPECT_FALSE(fs::exists(Offline("Effects")));
    EXPECT_NE(Log().find("Package folder Effects does not lie below PKG"), std::string::npos);

    // A file name that would leave its folder ends the job instead of writing elsewhere.
    outside.path = Text("PKG/Evil");
    EXPECT_FALSE(CreateOfflineData(context));
    EXPECT_FALSE(fs::exists(dir.File("escape.pkgy")));
    EXPECT_FALSE(fs::exists(Offline("escape.pkgy")));
}

// Only the data folder and what lies in it are refused, and a folder whose "PKG" (which every
// job rebuilds) would be or hold a folder of the manager's; the download folder, the page's
// default, is welcome, and so is a folder that holds the data folder.
TEST_F(OfflineJobTest, PrepareRefusesOwnFoldersAndCreatesNewOnes) {
    struct Case {
        std::string folder;
        bool ok;
        std::string error;  // ok: the folder as it is kept
    };
    const std::string data = dir.File("data");
    model.state.AddonDownloadFolder = Text(dir.File("packs"));
    for (const Case& c : std::vector<Case>{
             {"", false, "No target folder for offline installation data is set. Please set correct folder first!"},
             {data, false, "The folder " + data + " is or lies inside the folder " + data + ", which the manager"},
             {data + "/Offline", false, "The folder " + data + "/Offline is or lies inside the folder " + data},
             {dir.File("DATA/x"), false, "is or lies inside"},  // compared ignoring case
             {dir.File("packs"), true, dir.File("packs")},
             {dir.Path().string(), true, dir.Path().string()},
             {dir.File("a/b/"), true, dir.File("a/b")},
         }) {
        messages.errors.clear();
        model.offlineFolderPath = Text(c.folder);
        EXPECT_EQ(PrepareOfflineFolder(model), c.ok) << c.folder;
        if (c.ok) {
            EXPECT_TRUE(messages.errors.empty()) << c.folder << ": " << messages.errors[0];
            EXPECT_EQ(Ascii(model.offlineFolderPath), c.error);
            EXPECT_TRUE(fs::is_directory(c.error));
        } else {
            ASSERT_EQ(messages.errors.size(), 1u) << c.folder;
            EXPECT_NE(messages.errors[0].find(c.error), std::string::npos) << messages.errors[0];
        }
    }
    EXPECT_FALSE(fs::exists(dir.File("data/Offline")));

    // A download folder named "PKG": the folder above it would lose it to the job's rebuild.
    model.state.AddonDownloadFolder = Text(dir.File("above/PKG"));
    messages.errors.clear();
    model.offlineFolderPath = Text(dir.File("above"));
    EXPECT_FALSE(PrepareOfflineFolder(model));
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_NE(messages.errors[0].find("its sub-folder PKG, which every download of offline installation data "
                                      "replaces, is, holds or lies in the folder " +
                                      dir.File("above/PKG")),
              std::string::npos)
        << messages.errors[0];
    model.state.AddonDownloadFolder = Text(dir.File("packs"));

    // A folder below a file cannot be made.
    WriteFile(dir.File("file"), "x");
    messages.errors.clear();
    model.offlineFolderPath = Text(dir.File("file/sub"));
    EXPECT_FALSE(PrepareOfflineFolder(model));
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(messages.errors[0].rfind("Cannot create target folder: " + dir.File("file/sub") +
                                           " Please set folder with offline installation data in different location.\n ",
                                       0),
              0u);
}

// The folder the page offers first is the download folder itself: the chosen packs already lie
// there and stay as they are (never copied onto themselves), the packages are put beside them.
TEST_F(OfflineJobTest, TheDownloadFolderItselfTakesThePackagesBesideItsPacks) {
    AddPack("Drums", 1);
    AddPackage("Kernel");
    model.offlinePacks.Append_String(Text("Drums"));
    model.state.AddonDownloadFolder = Text(dir.File("packs"));
    model.offlineFolderPath = Text(dir.File("packs"));
    const auto before = fs::last_write_time(dir.File("packs/Drums.yproduct"));
    pc = mac = false;
    ASSERT_TRUE(PrepareOfflineFolder(model)) << messages.errors[0];
    ASSERT_TRUE(CreateOfflineData(context)) << (messages.errors.empty() ? "" : messages.errors[0]);
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_EQ(ReadFile(dir.File("packs/Drums.yproduct")), std::string(1000, 'a'));
    EXPECT_EQ(fs::last_write_time(dir.File("packs/Drums.yproduct")), before);
    EXPECT_EQ(ReadFile(dir.File("packs/PKG/Effects/Kernel_1.0.pkgy")), "package Kernel");
    EXPECT_TRUE(fs::exists(dir.File("packs/YINSTALLERDATABASE.ybx")));
    EXPECT_EQ(Log().find("Copying file: "), std::string::npos);
    EXPECT_NE(Log().find("The content packs are already in " + dir.File("packs")), std::string::npos);

    // Reached by another spelling (a link to it), it is the same folder.
    fs::create_directory_symlink(dir.File("packs"), dir.File("link"));
    model.offlineFolderPath = Text(dir.File("link"));
    ASSERT_TRUE(CreateOfflineData(context)) << (messages.errors.empty() ? "" : messages.errors[0]);
    EXPECT_EQ(ReadFile(dir.File("packs/Drums_2.yproduct")), std::string(500, 'b'));
    EXPECT_NE(Log().find("The content packs are already in " + dir.File("link")), std::string::npos);

    // A pack file the folder holds as a hard link of the download is the same file: it stays.
    fs::create_directories(dir.File("other"));
    fs::create_hard_link(dir.File("packs/Drums.yproduct"), dir.File("other/Drums.yproduct"));
    fs::create_hard_link(dir.File("packs/Drums.yproduct.md5"), dir.File("other/Drums.yproduct.md5"));
    model.offlineFolderPath = Text(dir.File("other"));
    ASSERT_TRUE(CreateOfflineData(context)) << (messages.errors.empty() ? "" : messages.errors[0]);
    EXPECT_NE(Log().find("File: " + dir.File("packs/Drums.yproduct") + " is already in " + dir.File("other")),
              std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("other/Drums_2.yproduct")), std::string(500, 'b'));  // copied
}

// "PC installer" fetches the setup the versions database names for this system; a ticked setup
// that cannot be fetched leaves the folder made and is named in the success box, which is
// mark-up (the folder shown as text).
TEST_F(OfflineJobTest, TheSetupTheDatabaseNamesIsFetchedAndAMissingOneIsReported) {
    AddPackage("Kernel");
    context.newestVersion = Text("02.10");
    context.pcSetupName = Text("YVeltrane_02.10_setup.sh");
    WriteFile(Offline("YVeltrane_02.09_setup.sh"), "old");
    WriteFile(Offline("YVeltrane_02_10_setup.exe"), "same version");
    mac = false;
    ASSERT_TRUE(CreateOfflineData(context));
    EXPECT_EQ(fetched, (std::vector<std::string>{"YVeltrane_02.10_setup.sh", "YVeltrane_02.10_setup.sh.sig"}));
    EXPECT_EQ(ReadFile(Offline("YVeltrane_02.10_setup.sh")), "setup YVeltrane_02.10_setup.sh");
    EXPECT_FALSE(fs::exists(Offline("YVeltrane_02.09_setup.sh")));  // another version's
    EXPECT_TRUE(fs::exists(Offline("YVeltrane_02_10_setup.exe")));
    EXPECT_TRUE(model.offlineSetupsMissing.Count() == 0);

    fs::remove(Offline("YVeltrane_02.10_setup.sh"));
    serverHasSetups = false;
    mac = true;
    ASSERT_TRUE(CreateOfflineData(context));
    EXPECT_EQ(Status(), "Setup: YVeltrane_02_10_setupmac.zip could not be downloaded.");
    EXPECT_TRUE(fs::exists(Offline("PKG/Effects/Kernel_1.0.pkgy")));
    model.offlineFolderPath = Text(Offline("") + "a&b");
    OnOfflineDataCreated(model);
    ASSERT_EQ(messages.infos.size(), 1u);
    const std::string& box = messages.infos[0];
    EXPECT_NE(box.find("<b>" + Offline("") + "a&amp;b</b>"), std::string::npos) << box;
    EXPECT_NE(box.find("<p><cred>The setup YVeltrane_02.10_setup.sh could not be downloaded: the folder does not hold "
                       "it. The log has the reason.</cred><p><cred>The setup YVeltrane_02_10_setupmac.zip could not be "
                       "downloaded"),
              std::string::npos)
        << box;
}

TEST_F(OfflineJobTest, TheFinishedJobIsReportedOnce) {
    model.offlineDataFinished.exchange(1);
    OnOfflineDataCreated(model);
    EXPECT_EQ(model.offlineDataFinished.load(), 0);
    const std::string folder = Ascii(model.offlineFolderPath);
    EXPECT_EQ(Status(), "Folder '" + folder + "' containing offline installation data is successfully created!");
    EXPECT_DOUBLE_EQ(Progress(), 0);
    ASSERT_EQ(messages.infos.size(), 1u);
    EXPECT_EQ(messages.infos[0], "Offline installation data successfully created at: <p><p singleline=1><b>" + folder +
                                     "</b><p><p>Copy this folder i.e. to an external drive, and on the target computer, "
                                     "click the <cgreen>Load offline installatin data</cgreen> button ");
    const std::string log = Log();
    EXPECT_NE(log.find("Offline folder successfully created!\r\n"), std::string::npos);
}

TEST(SetupNames, WholeNamesOnly) {
    struct Case {
        const char* name;
        SetupKind kind;
        const char* version;
    };
    for (const Case& c :
         {Case{"YVeltrane_02_10_setup.exe", SetupKind::kWindows, "02_10"},
          Case{"YVeltrane_02_10.1_setupmac.zip", SetupKind::kMacZip, "02_10.1"},
          Case{"YVeltrane_01_05_setupmac.pkg", SetupKind::kMacPkg, "01_05"},
          Case{"YVeltrane_02.10_setup.sh", SetupKind::kLinux, "02.10"},
          Case{"YVeltrane_02.10_setup.sh.sig", SetupKind::kNone, ""}, Case{"YVeltrane__setup.exe", SetupKind::kNone, ""},
          Case{"YVeltrane_02_10_setup.exe.sig", SetupKind::kNone, ""},
          Case{"xYVeltrane_02_10_setup.exe", SetupKind::kNone, ""}, Case{"YVeltrane_../x_setup.exe", SetupKind::kNone, ""},
          Case{"yveltrane_02_10_setup.exe", SetupKind::kNone, ""},
          Case{"YVeltrane_02_10_SETUP.exe", SetupKind::kNone, ""}}) {
        YString version;
        EXPECT_EQ(ParseSetupName(Text(std::string(c.name)), version), c.kind) << c.name;
        if (c.kind != SetupKind::kNone) {
            EXPECT_EQ(Ascii(version), c.version);
        }
    }
}

}  // namespace
}  // namespace offlinetest
