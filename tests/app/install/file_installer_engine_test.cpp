// The file installer under the real engine: a package installed and removed whole, and a
// Cancel at a locked file that leaves the tree as it was.
#include "tests/app/install/install_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "app/install/file_installer.h"
#include "app/run/manager_log.h"

using namespace veltrane;

using namespace enginetest;

namespace {

class FileInstallerEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        SilentMode = false;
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

}  // namespace
