/*
 * Checks how the preset manager names its files, and how it reloads, compacts and stamps them, on
 * real files in the test root. The fixture gives each test a set name of its own by writing the
 * manager's field directly, without calling Setup, and removes the files afterwards. Most tests
 * write a plain user file, call ReloadPresets and then compare the tree in memory, the stored size
 * and the file on disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "io/files/file.h"
#include "io/files/system_folders.h"
#include "presets/preset_file.h"
#include "presets/preset_manager.h"
#include "tests/support/text_helpers.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using veltrane::test::Ascii;
namespace fs = std::filesystem;

namespace {

// Builds the expected path independently of the manager, with "/" between folder and name.
YString Path(const YString& folder, const char* name) {
    YString out(folder);
    out.Append(YString("/"));
    out.Append(YString(name));
    return out;
}

class PresetManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* root = std::getenv("VELTRANE_ROOT");
        if (root == nullptr || *root == 0) GTEST_SKIP() << "VELTRANE_ROOT is not set";
        // The name of the running test is part of the set name, which keeps the files of different
        // tests apart.
        name_ = "Echo" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        manager.presetSetName = YString(name_.c_str());
    }
    void TearDown() override {
        // With an error code remove does not throw, so files that a test never made are no
        // problem.
        std::error_code ignored;
        for (int folder : {0, 1})
            for (const char* suffix : {".presets", "presets.xml"})
                fs::remove(Ascii(GetSystemFolder(folder)) + "/" + name_ + suffix, ignored);
    }
    // Writes the presets uncompressed and named by their index, "0", "1" and so on. The root name
    // is arbitrary, and the reload test checks that it is kept.
    void WriteUserFile(int presets) {
        YXmlNode tree(YString("anything"));
        for (int i = 0; i < presets; ++i) {
            YXmlNode* p = tree.AddChild(YString("preset"));
            YVariant name;
            name.SetText(YString::FromInt(i));
            p->SetAttribute(YHashedName::FromLiteral("name"), name);
        }
        YString path;
        manager.GetUserFilePath(path, false);
        tree.SaveFile(path, false);
    }
    std::string name_;
    YPresetManager manager;
};

TEST_F(PresetManagerTest, FileNamesAndPaths) {
    YString text;
    manager.GetUserFileName(text);
    EXPECT_EQ(Ascii(text), name_ + ".presets");
    manager.GetFactoryFileName(text);
    EXPECT_EQ(Ascii(text), name_ + "presets.xml");
    manager.GetUserFilePath(text, false);
    EXPECT_EQ(text, Path(GetSystemFolder(kSystemFolderUserData), (name_ + ".presets").c_str()));
    manager.GetUserFilePath(text, true);
    EXPECT_EQ(text, Path(GetSystemFolder(kSystemFolderData), (name_ + ".presets").c_str()));
    manager.GetFactoryFilePath(text);
    EXPECT_EQ(text, Path(GetSystemFolder(kSystemFolderUserData), (name_ + "presets.xml").c_str()));

    // An explicit file stands for the user file and its twin, and there is no factory file.
    for (const char* presetFile : {"D:\\Sounds\\my.presets", "/sounds/my.presets"}) {
        // Backslash and slash must both end the folder part, so that either path gives the name
        // my.presets.
        manager.presetFile = YString(presetFile);
        manager.GetUserFileName(text);
        EXPECT_EQ(text, YString("my.presets"));
        for (bool allUsers : {false, true}) {
            manager.GetUserFilePath(text, allUsers);
            EXPECT_EQ(text, YString(presetFile));
        }
        // The path is empty while the factory file's name is still formed from the set name, so a
        // caller has to test the path and not the name.
        manager.GetFactoryFilePath(text);
        EXPECT_TRUE(text.IsEmpty());
        manager.GetFactoryFileName(text);
        EXPECT_EQ(Ascii(text), name_ + "presets.xml");
    }
}

TEST_F(PresetManagerTest, ReloadCompactsSavesMarksAndStamps) {
    WriteUserFile(3);
    manager.ReloadPresets();
    EXPECT_EQ(Ascii(manager.presetTree.Name()), "anything");
    EXPECT_EQ(manager.presetTree.ChildCount(), 3);
    EXPECT_EQ(manager.presetTree.Marks() & 1, 1);
    // The reload also saves the compacted tree, so the stamp must describe the file after that
    // save. A size taken before it would make the manager's own write look like a change from
    // outside.
    EXPECT_EQ(manager.presetFileSize, YFile::GetFileSize(manager.presetFilePath));
    EXPECT_TRUE(manager.StampMatchesFile());

    // The compacted tree was saved: the file now holds the compressed form.
    YXmlNode onDisk;
    onDisk.LoadFile(manager.presetFilePath);
    ASSERT_NE(onDisk.FirstChild(), nullptr);
    EXPECT_TRUE(IsCompressedPreset(*onDisk.FirstChild()));
    // A second compaction finds nothing left to do, so the saved file is in its final form.
    EXPECT_EQ(CompactPresetTree(onDisk), 0);
}

TEST_F(PresetManagerTest, UnreadableFileKeepsTheTree) {
    WriteUserFile(2);
    manager.ReloadPresets();
    ASSERT_EQ(manager.presetTree.ChildCount(), 2);
    for (const char* content : {"", "<broken", "YBX garbage"}) {
        veltrane::test::WriteFile(Ascii(manager.presetFilePath), content);
        // Clears the marks so that the check below can pass only if the failed reload sets the bit
        // again.
        manager.presetTree.SetMarks(0);
        manager.ReloadPresets();
        EXPECT_EQ(manager.presetTree.ChildCount(), 2) << content;
        EXPECT_EQ(manager.presetTree.Marks() & 1, 1);
        // The stamp follows the file even when reading fails: the three contents give 0, 7 and 11
        // bytes.
        EXPECT_EQ(manager.presetFileSize, static_cast<int64_t>(std::string(content).size()));
    }
    fs::remove(Ascii(manager.presetFilePath));
    manager.ReloadPresets();
    EXPECT_EQ(manager.presetTree.ChildCount(), 2);
    // A missing file gives -1, which keeps it distinct from an empty one with size 0.
    EXPECT_EQ(manager.presetFileSize, -1);
}

TEST_F(PresetManagerTest, UnboundManagerDoesNothing) {
    manager.presetSetName = YString();
    // An arbitrary value that neither call may touch; an attempt to stamp a missing file would
    // turn it into -1.
    manager.presetFileSize = 5;
    manager.ReloadPresets();
    manager.StampFile();
    EXPECT_EQ(manager.presetFileSize, 5);
    EXPECT_TRUE(manager.presetFilePath.IsEmpty());
}

}  // namespace
