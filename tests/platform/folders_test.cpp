/*
 * Checks the folder table, the rule for removable mount points and the list of drives. The table
 * is compared with literal paths joined to the root from the environment, then in a child process
 * with paths that follow from HOME and XDG_DATA_HOME. The drive list depends on the machine, so
 * only its first two entries and the prefixes of the rest are fixed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/folders.h"

using namespace veltrane;

namespace {

namespace vp = veltrane::platform;

// ctest runs every test with $VELTRANE_ROOT set, so the table is the one laid out below it.
std::string Root() {
    // getenv gives null for an unset variable, and a string must not be built from null; the
    // caller sees an empty root instead.
    const char* root = std::getenv("VELTRANE_ROOT");
    return root ? std::string(root) : std::string();
}

TEST(FolderTableTest, EveryFolderLiesBelowTheTestRoot) {
    const std::string root = Root();
    if (root.empty()) GTEST_SKIP() << "VELTRANE_ROOT is not set";
    struct Case {
        int index;
        const char* below;
    };
    const Case cases[] = {
        {vp::kFolderHome, "/home"},
        {vp::kFolderDocuments, "/home/Documents"},
        {vp::kFolderDesktop, "/home/Desktop"},
        {vp::kFolderDownloads, "/home/Downloads"},
        {vp::kFolderProgramFiles, "/programs"},
        {vp::kFolderCompanyData, "/common/Corvanta"},
        {vp::kFolderUserCompanyData, "/home/.local/share/Corvanta"},
        {vp::kFolderCompanyLibrary, "/common/Corvanta/LIB"},
        {vp::kFolderStartMenu, "/common/applications"},
        {vp::kFolderUserStartMenuPrograms, "/home/.local/share/applications"},
        {vp::kFolderFonts, "/home/.local/share/fonts"},
        {vp::kFolderTemp, "/tmp"},
    };
    for (const Case& c : cases) EXPECT_EQ(vp::SystemFolder(c.index), root + c.below) << c.index;
    // Walks the whole index range, so folders without a row in the cases above are at least held
    // to the root.
    for (int index = vp::kFolderCompanyData; index <= vp::kFolderTemp; ++index) {
        const std::string folder = vp::SystemFolder(index);
        // The slash is part of the comparison: with root /r, a folder /r2/x must not pass as lying
        // below it.
        EXPECT_EQ(folder.compare(0, root.size() + 1, root + "/"), 0) << index << ": " << folder;
        EXPECT_NE(folder.back(), '/') << index;
    }
    // One step outside either end of the table gives an empty string, not a neighbouring entry.
    EXPECT_EQ(vp::SystemFolder(-1), "");
    EXPECT_EQ(vp::SystemFolder(vp::kFolderTemp + 1), "");
    EXPECT_EQ(vp::ConfigFolder(), root + "/config");
    EXPECT_EQ(vp::RegistryFilePath(), root + "/config/veltrane/registry.xml");
}

// Without $VELTRANE_ROOT the table follows the home folder and XDG; it is built once per process,
// so the test runs in a child process of its own.
TEST(FolderTableTest, ProgramsHaveAFolderApartFromTheDataFolders) {
    // In this style the child starts the test program afresh and runs only this test. A plain fork
    // would inherit a table that an earlier test had already built.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("VELTRANE_ROOT");
            setenv("HOME", "/nowhere/home", 1);
            setenv("XDG_DATA_HOME", "/nowhere/data", 1);
            const bool programs = vp::SystemFolder(vp::kFolderProgramFiles) == "/nowhere/home/.local/opt";
            const bool userData = vp::SystemFolder(vp::kFolderUserCompanyData) == "/nowhere/data/Corvanta";
            std::exit(programs && userData ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Drives are mounted one name below /mnt, one or two below /media and two below /run/media;
// deeper mounts belong to other systems' trees.
TEST(FolderTableTest, RemovableMountPointsSitWhereDesktopsMountDrives) {
    const struct {
        const char* path;
        bool drive;
    } cases[] = {
        {"/mnt/usb", true},
        {"/mnt/a/b/c/python", false},
        {"/mnt/", false},
        {"/media/stick", true},
        {"/media/user/stick", true},
        {"/media/user/stick/part", false},
        {"/run/media/user/stick", true},
        {"/run/media/user/stick/x", false},
        {"/home/user", false},
        {"/mnt/usb/", false},
    };
    // A trailing slash makes a path no drive: /mnt/ has no name after it, and /mnt/usb/ is refused
    // although /mnt/usb is accepted.
    for (const auto& c : cases) EXPECT_EQ(vp::IsRemovableMountPoint(c.path), c.drive) << c.path;
}

TEST(FolderTableTest, DriveListStartsWithTheRootAndHome) {
    const std::vector<std::string> drives = vp::DriveRoots();
    // An assertion that ends the test, since the lines below index the first two entries.
    ASSERT_GE(drives.size(), 2u);
    EXPECT_EQ(drives[0], "/");
    EXPECT_EQ(drives[1], vp::SystemFolder(vp::kFolderHome));
    for (size_t i = 2; i < drives.size(); ++i) {
        const std::string& d = drives[i];
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix. With no drives mounted the loop has nothing to check.
        EXPECT_TRUE(d.rfind("/media/", 0) == 0 || d.rfind("/run/media/", 0) == 0 || d.rfind("/mnt/", 0) == 0) << d;
    }
}

}  // namespace
