/*
 * Runs a table of paths through OpenRegularFileForReading and checks the returned stream together
 * with errno: a regular file, directly or through a link, must open and read back, and each other
 * path must give null with its own error code.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_io.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

TEST(RegularFile, OnlyRegularFilesOpenAndNothingBlocks) {
    veltrane::test::TempDir temp;
    const std::filesystem::path file = temp.Path() / "a.wav";
    // The unnamed stream is destroyed at the end of this statement, so the four bytes are written
    // out before anything opens the file.
    std::ofstream(file) << "RIFF";
    const std::filesystem::path fifo = temp.Path() / "pipe";
    // Stops the test on failure, since the pipe row would otherwise meet a missing path and see
    // ENOENT instead of EINVAL.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(temp.Path() / "dir");
    std::filesystem::create_symlink(file, temp.Path() / "link");
    struct Row {
        std::string path;
        int error;  // 0: opens
    };
    const Row rows[] = {{file.string(), 0},
                        {(temp.Path() / "link").string(), 0},  // a link to a regular file is that file
                        {fifo.string(), EINVAL},               // no writer: would block a plain open
                        {"/dev/zero", EINVAL},
                        {(temp.Path() / "dir").string(), EISDIR},
                        {(temp.Path() / "missing").string(), ENOENT},
                        {"C:/x.wav", ENOENT}};
    for (const Row& row : rows) {
        // Cleared so that a code left by the previous row cannot pass for this row's.
        errno = 0;
        std::FILE* opened = veltrane::platform::OpenRegularFileForReading(row.path);
        if (row.error == 0) {
            ASSERT_NE(opened, nullptr) << row.path;
            // Four bytes are read into five zeroed ones, which leaves a terminator for the string
            // comparison.
            char bytes[5] = {};
            EXPECT_EQ(std::fread(bytes, 1, 4, opened), 4u);
            EXPECT_STREQ(bytes, "RIFF");
            std::fclose(opened);
        } else {
            EXPECT_EQ(opened, nullptr) << row.path;
            EXPECT_EQ(errno, row.error) << row.path;
        }
    }
}

}  // namespace
