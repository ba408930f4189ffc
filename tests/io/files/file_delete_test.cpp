/*
 * Checks that deleting a file ignores its read-only mode, and that a failure throws an exception
 * naming both the path and the system's reason.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/exception.h"
#include "io/files/file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

namespace {

using veltrane::test::Ascii;
using veltrane::test::TempDir;

YString LatinPath(const std::string& ascii) { return YString::FromLatin1(ascii); }

TEST(FileDelete, ReadOnlyFileIsDeleted) {
    TempDir dir;
    const std::string path = dir.File("read-only.txt");
    std::ofstream(path) << "x";
    // On POSIX systems the right to remove an entry comes from the folder's mode, not the file's,
    // so 0444 must not stop the deletion.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    YFile::Delete(LatinPath(path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FileDelete, FailuresNameThePathAndTheSystemText) {
    TempDir dir;
    struct Case {
        std::string path;
        const char* systemText;
    } cases[] = {
        {dir.File("missing.txt"), "No such file or directory"},
        {dir.Path().string(), "Is a directory"},
    };
    for (const Case& c : cases) {
        try {
            YFile::Delete(LatinPath(c.path));
            ADD_FAILURE() << c.path;
        } catch (const YException& e) {
            EXPECT_EQ(Ascii(e.Message()), "Could not delete file \"" + c.path + "\". " + c.systemText);
            EXPECT_EQ(e.Code(), 0);
        }
    }
    // The refused call on the folder must not have removed it by another route.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));
}

}  // namespace
