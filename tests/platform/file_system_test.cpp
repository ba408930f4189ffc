/*
 * Exercises the platform layer's file calls on real files: renames, file times, free space, new
 * files and execute bits, with a short check of the error texts. The tests that touch the disk
 * work in a TempDir of their own and check both the returned errno value, 0 for success, and what
 * is left on disk afterwards. Two of them also need a second volume, which OtherFileSystem
 * supplies; where the machine has none, one skips and the other ends early.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/file_system.h"
#include "platform/system_error.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

namespace vp = veltrane::platform;
namespace sfs = std::filesystem;
using veltrane::test::TempDir;

// The stream is a temporary, so it is flushed and closed when the statement ends and the next call
// sees the whole content. An existing file is truncated first.
void Write(const sfs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A file that cannot be opened reads as an empty string, so a comparison with expected bytes fails
// instead of throwing.
std::string ReadFileBytes(const sfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder on another file system than the temp folder, or empty when the machine has none.
struct OtherFileSystem {
    sfs::path folder;
    OtherFileSystem(const sfs::path& near) {
        struct stat shm {
        }, here{};
        // Equal device numbers mean both paths lie on one file system, where no move would cross a
        // border. The folder then stays empty, which callers must check before using it.
        if (::stat("/dev/shm", &shm) != 0 || ::stat(near.c_str(), &here) != 0 || shm.st_dev == here.st_dev) return;
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = "/dev/shm/veltrane-platform-" + std::to_string(::getpid());
        sfs::create_directory(folder);
    }
    ~OtherFileSystem() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, as a destructor must. An empty
        // path means nothing was made, so nothing is removed.
        if (!folder.empty()) sfs::remove_all(folder, ignored);
    }
};

TEST(RenameTest, NeverReplacesAndReplaceFileDoes) {
    TempDir temp;
    const sfs::path a = temp.Path() / "a", b = temp.Path() / "b", c = temp.Path() / "c";
    Write(a, "first");
    Write(b, "second");
    // The refusal must leave both files as they were, so the contents are read back as well as the
    // error.
    EXPECT_EQ(vp::RenameNoReplace(a.string(), b.string()), EEXIST);
    EXPECT_EQ(ReadFileBytes(a), "first");
    EXPECT_EQ(ReadFileBytes(b), "second");
    EXPECT_EQ(vp::RenameNoReplace(a.string(), c.string()), 0);
    EXPECT_FALSE(sfs::exists(a));
    EXPECT_EQ(ReadFileBytes(c), "first");
    EXPECT_EQ(vp::ReplaceFile(c.string(), b.string()), 0);
    EXPECT_FALSE(sfs::exists(c));
    EXPECT_EQ(ReadFileBytes(b), "first");
    // ReplaceFile has just moved c away, so the target name is free and the missing source is the
    // only reason to fail.
    EXPECT_EQ(vp::RenameNoReplace((temp.Path() / "missing").string(), c.string()), ENOENT);
}

TEST(RenameTest, AcrossFileSystemsFilesAndLinksAreCopiedDirectoriesRefused) {
    TempDir temp;
    OtherFileSystem other(temp.Path());
    if (other.folder.empty()) GTEST_SKIP() << "no second file system at /dev/shm";
    // A copy through any buffer smaller than 200000 bytes takes several passes; a lost or doubled
    // part would change the length compared below.
    const std::string bytes(200000, 'x');
    Write(temp.Path() / "file", bytes);
    ASSERT_EQ(vp::RenameNoReplace((temp.Path() / "file").string(), (other.folder / "file").string()), 0);
    EXPECT_FALSE(sfs::exists(temp.Path() / "file"));
    EXPECT_EQ(ReadFileBytes(other.folder / "file"), bytes);

    // The target does not exist, so the move only succeeds if the link itself is carried over and
    // not what it points to.
    sfs::create_symlink("/nowhere/target", temp.Path() / "link");
    ASSERT_EQ(vp::RenameNoReplace((temp.Path() / "link").string(), (other.folder / "link").string()), 0);
    EXPECT_TRUE(sfs::is_symlink(other.folder / "link"));
    EXPECT_EQ(sfs::read_symlink(other.folder / "link"), "/nowhere/target");

    Write(temp.Path() / "again", "new");
    // The target was put there by the first move. The rule against replacing has to hold for a
    // copy between file systems too.
    EXPECT_EQ(vp::RenameNoReplace((temp.Path() / "again").string(), (other.folder / "file").string()), EEXIST);
    EXPECT_EQ(ReadFileBytes(other.folder / "file"), bytes);

    sfs::create_directory(temp.Path() / "dir");
    // The directory is refused with EXDEV and must still stand at its old place.
    EXPECT_EQ(vp::RenameNoReplace((temp.Path() / "dir").string(), (other.folder / "dir").string()), EXDEV);
    EXPECT_TRUE(sfs::is_directory(temp.Path() / "dir"));
}

TEST(FileTimesTest, RoundTripAndRefusals) {
    TempDir temp;
    const sfs::path file = temp.Path() / "f";
    Write(file, "x");
    // Seconds since 1970. The two values differ, so write and access time swapped on the way in or
    // out would be noticed.
    const int64_t write = 1700000000, access = 1600000000;
    ASSERT_EQ(vp::SetFileTimes(file.string(), &write, &access), 0);
    int64_t creation = 0, readWrite = 0, readAccess = 0;
    ASSERT_EQ(vp::GetFileTimes(file.string(), &creation, &readWrite, &readAccess), 0);
    EXPECT_EQ(readWrite, write);
    EXPECT_EQ(readAccess, access);
    // The creation time is never set here, so all that can be expected of it is a positive value.
    EXPECT_GT(creation, 0);
    // A null time is left as it is.
    const int64_t later = write + 60;
    ASSERT_EQ(vp::SetFileTimes(file.string(), &later, nullptr), 0);
    // A null output pointer is allowed for a time the caller does not want.
    ASSERT_EQ(vp::GetFileTimes(file.string(), nullptr, &readWrite, &readAccess), 0);
    EXPECT_EQ(readWrite, later);
    EXPECT_EQ(readAccess, access);

    // Both calls refuse a directory, even though it exists and has times of its own.
    EXPECT_EQ(vp::GetFileTimes(temp.Path().string(), nullptr, &readWrite, nullptr), EISDIR);
    EXPECT_EQ(vp::SetFileTimes(temp.Path().string(), &write, nullptr), EISDIR);
    EXPECT_EQ(vp::GetFileTimes((temp.Path() / "missing").string(), nullptr, &readWrite, nullptr), ENOENT);
    EXPECT_EQ(vp::SetFileTimes((temp.Path() / "missing").string(), &write, nullptr), ENOENT);
}

TEST(SystemErrorTest, ErrorNumbersHaveTheSystemsText) {
    EXPECT_EQ(vp::ErrorNumberText(ENOENT), "No such file or directory");
    EXPECT_EQ(vp::ErrorNumberText(EEXIST), "File exists");
    // Set directly before the call that reads it, since library calls in between may change errno.
    errno = EACCES;
    EXPECT_EQ(vp::LastErrorNumber(), EACCES);
}

}  // namespace

namespace {

TEST(FreeSpaceTest, AMissingPathIsJudgedByItsNearestFolder) {
    veltrane::test::TempDir temp;
    uint64_t here = 0;
    uint64_t below = 0;
    ASSERT_EQ(veltrane::platform::FreeSpace(temp.Path().string(), here), 0);
    EXPECT_GT(here, 0u);
    ASSERT_EQ(veltrane::platform::FreeSpace((temp.Path() / "not/yet/made").string(), below), 0);
    // Not compared with the first figure: other programs may take or free space between the two
    // calls.
    EXPECT_GT(below, 0u);
}

TEST(FreeSpaceTest, PathsOnOneVolumeShareItsNumber) {
    veltrane::test::TempDir temp;
    uint64_t available = 0, here = 0, below = 0;
    ASSERT_EQ(veltrane::platform::FreeSpace(temp.Path().string(), available, &here), 0);
    ASSERT_EQ(veltrane::platform::FreeSpace((temp.Path() / "not/yet/made").string(), available, &below), 0);
    EXPECT_EQ(here, below);
    const OtherFileSystem other(temp.Path());
    // The comparison on one volume is already done, so the test ends here as passed and is not
    // marked as skipped.
    if (other.folder.empty()) return;
    uint64_t elsewhere = 0;
    ASSERT_EQ(veltrane::platform::FreeSpace(other.folder.string(), available, &elsewhere), 0);
    EXPECT_NE(elsewhere, here);
}

TEST(NewFileTest, MadeOnlyWhereNothingStandsAndStampedThroughItsDescriptor) {
    veltrane::test::TempDir temp;
    const sfs::path file = temp.Path() / "new.bin";
    {
        vp::NewFile out;
        ASSERT_EQ(out.Create(file.string()), 0);
        ASSERT_EQ(out.Write("abc", 3), 0);
        // The stamp comes after the write, because writing would set the modification time to the
        // present again.
        ASSERT_EQ(out.SetLastWriteTime(1643861106), 0);
        ASSERT_EQ(out.Close(), 0);
    }
    EXPECT_EQ(ReadFileBytes(file), "abc");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1643861106);

    // Neither over a file nor through a link, dangling or not.
    Write(temp.Path() / "target.txt", "kept");
    sfs::create_symlink(temp.Path() / "target.txt", temp.Path() / "link");
    sfs::create_symlink(temp.Path() / "nowhere", temp.Path() / "dangling");
    for (const char* name : {"new.bin", "link", "dangling"}) {
        vp::NewFile out;
        EXPECT_EQ(out.Create((temp.Path() / name).string()), EEXIST) << name;
        // A failed Create leaves no open descriptor behind, so a write reports EBADF and reaches
        // no file.
        EXPECT_EQ(out.Write("x", 1), EBADF);
    }
    EXPECT_EQ(ReadFileBytes(temp.Path() / "target.txt"), "kept");
    // Had the dangling link been followed, its target would have been created here.
    EXPECT_FALSE(sfs::exists(temp.Path() / "nowhere"));
}

TEST(MakeExecutableTest, ExecuteFollowsRead) {
    veltrane::test::TempDir temp;
    const std::filesystem::path file = temp.Path() / "run.sh";
    std::ofstream(file) << "#!/bin/sh\n";
    // Mode 0640 should become 0750: owner and group can read and gain execute, while others cannot
    // read and gain nothing.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    ASSERT_EQ(veltrane::platform::MakeExecutable(file.string()), 0);
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              perms::owner_read | perms::owner_write | perms::owner_exec | perms::group_read | perms::group_exec);
}

}  // namespace
