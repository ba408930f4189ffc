// A root folder whose name is not UTF-8 (a Latin-1 "café"): the program finds its folders inside
// it and writes nothing beside it.
#include <filesystem>
#include <set>
#include <string>

#include "tests/app/program/program_fixture.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;

class NativeRootTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        fs::create_directories(Root());
        env["VELTRANE_ROOT"] = Root().string();
    }

    fs::path Root() const { return root.Path() / "caf\xE9"; }

    // What lies beside the program's root: only the fixture's own output files may.
    std::set<std::string> Beside() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(root.Path())) names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(NativeRootTest, RunsWriteOnlyInsideARootWithALatin1Name) {
    const std::set<std::string> expected{"caf\xE9", "stdout.txt", "stderr.txt"};
    EXPECT_EQ(Run({"/help"}).exitCode, 3);
    EXPECT_EQ(Beside(), expected);
    const fs::path log = Root() / "home/.local/share/Corvanta/Downloader/log.txt";
    EXPECT_TRUE(fs::exists(log));

    const Outcome silent = Run({"/silent"});
    EXPECT_NE(silent.exitCode, -1);
    EXPECT_EQ(Beside(), expected) << silent.err;
    EXPECT_TRUE(fs::exists(Root() / "home/.local/share/Corvanta/Downloader/Settings.xml"));
    EXPECT_TRUE(Has(veltrane::test::ReadFile(log), "Argument 0: /silent"));  // the log of this run
}

}  // namespace
