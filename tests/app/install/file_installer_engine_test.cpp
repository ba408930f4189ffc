// The file installer under the real engine: a package installed and removed whole, and a
// Cancel at a locked file that leaves the tree as it was.
#include "tests/app/install/install_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "app/install/file_installer.h"
#include "app/run/manager_log.h"
#include "io/files/system_folders.h"

using namespace veltrane;

using namespace enginetest;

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

// The manager's own files beside its folder (here GPU.xml in the user data folder, an install
// root) are no target either.
TEST_F(FileInstallerEngineTest, TheManagersOwnFilesAreNeverATarget) {
    namespace fs = std::filesystem;
    const fs::path userData = ToNative(GetSystemFolder(kSystemFolderUserData));
    veltrane::test::WriteFile(userData / "GPU.xml", "the manager's");
    YXmlNode& definition = site.archive;
    SetText(definition, "currentpath", userData.string());
    for (YXmlNode* file = definition.FirstChild(); file; file = file->NextSibling()) {
        YString name;
        file->GetAttributeText(name, YHashedName::FromLiteral("name"), YString());
        if (ToNative(name) == "c.dll") SetText(*file, "name", "GPU.xml");
    }
    try {
        site.Run();
        ADD_FAILURE() << "the run was not refused";
    } catch (const YException& e) {
        EXPECT_EQ(ToNative(e.Message()), "Destination " + (userData / "GPU.xml").string() +
                                             " lies outside the folders the manager installs into.");
    }
    EXPECT_EQ(veltrane::test::ReadFile(userData / "GPU.xml"), "the manager's");
    EXPECT_FALSE(fs::exists(userData / "a.dll"));  // rolled back
    EXPECT_FALSE(HasPartFile(userData));
}

}  // namespace
