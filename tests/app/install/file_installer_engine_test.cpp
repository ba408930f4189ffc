// The file installer under the real engine: a package installed and removed whole, and a
// Cancel at a locked file that leaves the tree as it was.
#include "tests/app/install/install_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "app/install/file_installer.h"
#include "app/run/manager_log.h"
#include "io/files/system_folders.h"

using namespace veltrane;

namespace enginetest {
namespace {

class FileInstallerEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        site.engine.fileInstaller = &service;
        YXmlNode* sub = site.component.AddChild(YString("dir"));
        SetText(*sub, "name", "Sub");
        SetText(*sub, "op", "create");
        site.AddFile(site.component, "a.dll", "aaaa");
        site.AddFile(*sub, "Sub/b.dll", "bb");
        site.AddFile(site.component, "c.dll", "cccccc");
        site.Pack();
    }
    void TearDown() override {
        SetLockedFileQuestion(nullptr);
        StagedRun::OpenSeam() = nullptr;
    }
    FileInstallerService service;
    InstallSite site;
};

TEST_F(FileInstallerEngineTest, InstallsThenRemovesThePackage) {
    site.Run();
    const auto installed = Snapshot(site.root / "Main");
    EXPECT_EQ(installed.at("a.dll"), "aaaa");
    EXPECT_EQ(installed.at("Sub/b.dll"), "bb");
    EXPECT_EQ(installed.at("c.dll"), "cccccc");
    EXPECT_FALSE(HasPartFile(site.root));
    EXPECT_EQ(site.engine.filesDone, 3);

    site.Run(true);
    EXPECT_FALSE(std::filesystem::exists(site.root / "Main"));
}

TEST_F(FileInstallerEngineTest, CancelAtALockedFileLeavesTheTreeAsItWas) {
    veltrane::test::WriteFile(site.root / "Main" / "c.dll", "old");
    const auto before = Snapshot(site.root);
    StagedRun::OpenSeam() = [](const YString& target) { return ToNative(target).ends_with("c.dll") ? EACCES : 0; };
    SetLockedFileQuestion([](YControl*, const YString&, const YString&) { return 3; });
    try {
        site.Run();
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(ToNative(e.Message()), "Installation has been cancelled");
    }
    EXPECT_EQ(Snapshot(site.root), before);
    EXPECT_FALSE(HasPartFile(site.root));
}

// The manager's own folder (DataFolder, inside an install root) is no target: not as a
// destination, not through a folder of the package, not through a link that stays inside the
// destination, not for an uninstall. Each run is refused with the destination message and the
// manager's files stay as they were.
TEST_F(FileInstallerEngineTest, TheManagersOwnFolderIsNeverATarget) {
    namespace fs = std::filesystem;
    const fs::path maker = site.root / "Corvanta";
    const fs::path own = maker / "Downloader";
    veltrane::test::WriteFile(own / "SettingsPackage.xml", "the manager's");
    veltrane::test::WriteFile(own / "Uninstall/Demo.state", "the manager's");
    site.model.state.DataFolder = FromNative(own.string());
    YXmlNode& definition = site.archive;  // the packed definition is what the engine carries out
    YXmlNode* sub = definition.FirstChild();
    while (sub != nullptr && ToNative(sub->Name()) != "dir") sub = sub->NextSibling();
    ASSERT_NE(sub, nullptr);
    struct Case {
        const char* what;
        fs::path destination;
        const char* folderName;  // the package's "Sub" folder, renamed
        bool link;               // <destination>/Sub is a link to the manager's folder
        bool uninstall;
        fs::path refused;
    };
    const Case cases[] = {
        {"the folder itself", own, "Sub", false, false, own},
        {"a folder inside", own / "Uninstall", "Sub", false, false, own / "Uninstall"},
        {"a folder of the package", maker, "Downloader", false, false, own},
        {"a link inside the destination", maker, "Sub", true, false, maker / "Sub"},
        {"an uninstall", maker, "Downloader", false, true, own},
    };
    const auto before = Snapshot(own);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(definition, "currentpath", c.destination.string());
        SetText(*sub, "name", c.folderName);
        fs::remove(maker / "Sub");
        if (c.link) fs::create_directory_symlink(own, maker / "Sub");
        if (c.uninstall) veltrane::test::WriteFile(own / "b.dll", "the manager's");
        try {
            site.Run(c.uninstall);
            ADD_FAILURE() << "the run was not refused";
        } catch (const YException& e) {
            EXPECT_EQ(ToNative(e.Message()),
                      "Destination " + c.refused.string() + " lies outside the folders the manager installs into.");
        }
        if (c.uninstall) {
            EXPECT_EQ(veltrane::test::ReadFile(own / "b.dll"), "the manager's");
            fs::remove(own / "b.dll");
        }
        EXPECT_EQ(Snapshot(own), before);
        EXPECT_FALSE(HasPartFile(site.root));
    }
}

// The manager's own files beside its folder in the user data folder (an install root) are no
// target either: every file the program itself reads or writes there, by its name or (a folder of
// its own) a file in it, also when the package reaches it through a link or spells it otherwise.
TEST_F(FileInstallerEngineTest, TheManagersOwnFilesAreNeverATarget) {
    namespace fs = std::filesystem;
    const fs::path userData = ToNative(GetSystemFolder(kSystemFolderUserData));
    YXmlNode& definition = site.archive;
    YXmlNode* sub = nullptr;
    YXmlNode* inSub = nullptr;
    YXmlNode* beside = nullptr;
    for (YXmlNode* item = definition.FirstChild(); item; item = item->NextSibling()) {
        YString name;
        item->GetAttributeText(name, YHashedName::FromLiteral("name"), YString());
        if (ToNative(name) == "Sub") sub = item;
        if (ToNative(name) == "c.dll") beside = item;
    }
    ASSERT_TRUE(sub != nullptr && beside != nullptr);
    inSub = sub->FirstChild();
    ASSERT_NE(inSub, nullptr);
    // A link that stays inside the destination: the user data folder once more (the folder is
    // made here: a test run alone finds none made before it).
    fs::create_directories(userData);
    fs::create_directory_symlink(userData, userData / "Again");
    struct Case {
        const char* what;
        fs::path destination;
        const char* folder;  // the package's "Sub" folder, renamed (null: the file lies beside it)
        const char* file;
        fs::path refused;
    };
    const Case cases[] = {
        {"the GUI settings", userData, nullptr, "GPU.xml", userData / "GPU.xml"},
        {"the drum instrument's configuration", userData, nullptr, "RhythmoraConfig.xml",
         userData / "RhythmoraConfig.xml"},
        {"an install record", userData, "InstalledProducts", "DemoKit.rhythmorapack.xml", userData / "InstalledProducts"},
        {"the style's settings", userData, nullptr, "StyleSettingsV13.cfg", userData / "StyleSettingsV13.cfg"},
        {"the style's presets", userData, nullptr, "StyleSettings_Tarnival.presets",
         userData / "StyleSettings_Tarnival.presets"},
        {"the style's presets in other letters", userData, nullptr, "stylesettings_tarnivalpresets.xml",
         userData / "stylesettings_tarnivalpresets.xml"},
        {"a font cache", userData, nullptr, "SystemFonts11all.cache", userData / "SystemFonts11all.cache"},
        {"a window state", userData, "YVeltrane", "Window_Main.winstate", userData / "YVeltrane"},
        {"the override file", userData, nullptr, "!DownloaderOverride.xml", userData / "!DownloaderOverride.xml"},
        {"through a link to the folder", userData, "Again", "RhythmoraConfig.xml", userData / "Again/RhythmoraConfig.xml"},
        {"spelled with steps", userData / "./", nullptr, "RhythmoraConfig.xml", userData / "./RhythmoraConfig.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(definition, "currentpath", c.destination.string());
        SetText(*sub, "name", c.folder != nullptr ? c.folder : "Sub");
        SetText(*(c.folder != nullptr ? inSub : beside), "name", c.file);
        SetText(*(c.folder != nullptr ? beside : inSub), "name", c.folder != nullptr ? "c.dll" : "b.dll");
        const fs::path target = c.folder != nullptr ? c.destination / c.folder / c.file : c.destination / c.file;
        const bool stood = fs::exists(target);
        const std::string before = stood ? veltrane::test::ReadFile(target) : std::string();
        try {
            site.Run();
            ADD_FAILURE() << "the run was not refused";
        } catch (const YException& e) {
            EXPECT_EQ(ToNative(e.Message()),
                      "Destination " + c.refused.string() + " lies outside the folders the manager installs into.");
        }
        EXPECT_EQ(fs::exists(target), stood);
        if (stood) {
            EXPECT_EQ(veltrane::test::ReadFile(target), before);
        }
        EXPECT_FALSE(fs::exists(userData / "a.dll"));  // rolled back
        EXPECT_FALSE(HasPartFile(userData));
    }
    fs::remove(userData / "Again");
}

}  // namespace
}  // namespace enginetest
