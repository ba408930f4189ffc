#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/path.h"
#include "io/files/file.h"
#include "core/text/utf8_codec.h"
#include "io/files/system_folders.h"
#include "tests/xml/xml_test_util.h"
#include "xml/module/module.h"

using namespace veltrane;

using namespace xmltest;
namespace fs = std::filesystem;

namespace {

// The folders live below the test root; without one the tests would touch the real home folder.
class DataPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("VELTRANE_ROOT");
        if (!root || !*root) GTEST_SKIP() << "VELTRANE_ROOT is not set";
        root_ = root;
        // A name of its own per run, so earlier runs and other tests do not interfere.
        name_ = "t" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override {
        if (name_.empty()) return;
        std::error_code ignored;
        fs::remove_all(Utf8(GetSystemFolder(0)) + "/" + name_, ignored);
        fs::remove_all(Utf8(GetSystemFolder(1)) + "/" + name_, ignored);
    }
    std::string root_;
    std::string name_;
};

void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(DataPathTest, SystemFolderTable) {
    for (int32_t index = 0; index <= 21; ++index) {
        const std::string folder = Utf8(GetSystemFolder(index));
        EXPECT_EQ(folder.rfind(root_ + "/", 0), 0u) << index << " " << folder;
        EXPECT_NE(folder.back(), '/') << index;
    }
    EXPECT_EQ(Utf8(GetFileName(GetSystemFolder(0))), "Corvanta");
    EXPECT_EQ(Utf8(GetFileName(GetSystemFolder(1))), "Corvanta");
    EXPECT_EQ(GetSystemFolder(14), JoinPath(GetSystemFolder(0), YString("LIB")));
    EXPECT_EQ(GetSystemFolder(16), JoinPath(GetDirectoryPart(GetSystemFolder(4)), YString("Downloads")));

    const YString temp = GetSystemFolder(21);
    EXPECT_EQ(temp, JoinPath(GetSystemFolder(1), YString("!temp")));
    fs::remove_all(Utf8(temp));
    EXPECT_EQ(GetSystemFolder(21), temp);
    EXPECT_TRUE(fs::is_directory(Utf8(temp)));  // made again on request
}

TEST_F(DataPathTest, UserAndGlobalFolders) {
    const YString name = Text(name_);
    const std::string user = Utf8(GetSystemFolder(1)) + "/" + name_;
    const std::string global = Utf8(GetSystemFolder(0)) + "/" + name_;

    // Falling back: the all-users path, made; the user's folder is not.
    EXPECT_EQ(Utf8(YModule::GetDataPath_User(name, true)), global);
    EXPECT_TRUE(fs::is_directory(global));
    EXPECT_FALSE(fs::exists(user));

    EXPECT_EQ(Utf8(YModule::GetDataPath_User(name, false)), user);
    EXPECT_TRUE(fs::is_directory(user));
    EXPECT_EQ(Utf8(YModule::GetDataPath_User(name, true)), user);  // it exists now

    // A path that cannot be made is returned all the same.
    WriteFile(user + "/file", "x");
    EXPECT_EQ(Utf8(YModule::GetDataPath_User(Text(name_ + "/file/sub"), false)), user + "/file/sub");
}

TEST_F(DataPathTest, FilesCopiedFromTheGlobalFolder) {
    const YString name = Text(name_);
    const std::string global = Utf8(GetSystemFolder(0)) + "/" + name_;
    const std::string user = Utf8(GetSystemFolder(1)) + "/" + name_;
    WriteFile(global + "/tree/a.txt", "A");
    WriteFile(global + "/tree/sub/b.txt", "B");
    WriteFile(global + "/single.xml", "S");

    // The module's own folders are named after the module name.
    struct Named : YModule {
    } module;
    module.SetModuleName(name);
    EXPECT_EQ(Utf8(module.GetModuleDataPath_File_Global(YString("single.xml"))), global + "/single.xml");
    EXPECT_EQ(Utf8(module.GetModuleDataPath_File_User(YString("tree"), true)), user + "/tree");
    EXPECT_EQ(ReadFile(user + "/tree/a.txt"), "A");
    EXPECT_EQ(ReadFile(user + "/tree/sub/b.txt"), "B");

    // An existing user file is kept; a missing global one copies nothing and fails quietly.
    WriteFile(user + "/single.xml", "mine");
    EXPECT_EQ(Utf8(module.GetModuleDataPath_File_User(YString("single.xml"), true)), user + "/single.xml");
    EXPECT_EQ(ReadFile(user + "/single.xml"), "mine");
    EXPECT_EQ(Utf8(module.GetModuleDataPath_File_User(YString("absent.xml"), true)), user + "/absent.xml");
    EXPECT_FALSE(fs::exists(user + "/absent.xml"));

    // The static forms work in the company folders themselves.
    EXPECT_EQ(YModule::GetDataPath_File_Global(YString("x.cfg")), JoinPath(GetSystemFolder(0), YString("x.cfg")));
    EXPECT_EQ(YModule::GetDataPath_File_User(YString("x.cfg"), false), JoinPath(GetSystemFolder(1), YString("x.cfg")));
}
