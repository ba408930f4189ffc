#include "io/files/whole_file_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/base/exception.h"
#include "tests/io/files/file_test_util.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;
using filetest::MessageOf;
using filetest::ReadFile;
using filetest::WriteFile;
using filetest::Y;
using veltrane::test::TempDir;

// The names in the folder, so a test sees any temporary file left behind.
std::string Listing(const sfs::path& folder) {
    std::string names;
    for (const auto& entry : sfs::directory_iterator(folder)) names += entry.path().filename().string() + ";";
    return names;
}

TEST(WholeFileWriterTest, TheTargetChangesOnlyAtCommit) {
    TempDir temp;
    const sfs::path target = temp.Path() / "data.bin";
    WriteFile(target, "old");
    {
        YWholeFileWriter writer(Y(target));
        writer.Stream().Write("new bytes", 9);
        EXPECT_EQ(ReadFile(target), "old");
        // The bytes wait beside the target, under "<target>.<process id>-<n>.tmp".
        const std::string names = Listing(temp.Path());
        EXPECT_NE(names.find("data.bin." + std::to_string(getpid()) + "-"), std::string::npos) << names;
        EXPECT_NE(names.find(".tmp;"), std::string::npos) << names;
        writer.Commit();
    }
    EXPECT_EQ(ReadFile(target), "new bytes");
    EXPECT_EQ(Listing(temp.Path()), "data.bin;");

    // Abandoned (an exception, a cancel): the old file stays and no temporary is left.
    try {
        YWholeFileWriter writer(Y(target));
        writer.Stream().Write("half", 4);
        throw YException("Processing has been cancelled.", YException::kGeneral);
    } catch (const YException&) {
    }
    EXPECT_EQ(ReadFile(target), "new bytes");
    EXPECT_EQ(Listing(temp.Path()), "data.bin;");

    const uint8_t bytes[] = {1, 2, 3};
    WriteWholeFile(Y(temp.Path() / "fresh.bin"), bytes, 3);
    EXPECT_EQ(ReadFile(temp.Path() / "fresh.bin"), std::string("\x01\x02\x03", 3));
}

TEST(WholeFileWriterTest, AFailedRenameReportsAndCleansUp) {
    TempDir temp;
    const sfs::path target = temp.Path() / "taken";
    sfs::create_directories(target / "inside");  // a non-empty folder cannot be replaced by a file
    YWholeFileWriter writer(Y(target));
    writer.Stream().Write("x", 1);
    const std::string message = MessageOf([&] { writer.Commit(); });
    EXPECT_EQ(message.rfind("Could not rename file \"" + target.string() + ".", 0), 0u) << message;
    EXPECT_NE(message.find(".tmp\" to \"" + target.string() + "\". Is a directory"), std::string::npos) << message;
    EXPECT_EQ(Listing(temp.Path()), "taken;");
    EXPECT_TRUE(sfs::is_directory(target / "inside"));
}

// A process killed between writing its temporary and renaming it leaves the temporary; the
// next commit of the same target removes it. Temporaries of processes that still run (this one,
// its parent), of other targets and files that only look alike stay.
TEST(WholeFileWriterTest, ACommitRemovesWhatAnEndedProcessLeftOfItsTarget) {
    TempDir temp;
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);  // reaped: no process has its id now
    const std::string ended = std::to_string(child), parent = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    const sfs::path target = temp.Path() / "Settings.xml";
    WriteFile(target, "old");
    for (const std::string& name :
         {"Settings.xml." + ended + "-2.tmp", "Settings.xml." + parent + "-0.tmp", "Settings.xml." + own + "-900.tmp",
          "Other.xml." + ended + "-0.tmp", std::string("Settings.xml.x-0.tmp"), "Settings.xml." + ended + ".tmp"})
        WriteFile(temp.Path() / name, "left");
    WriteWholeFile(Y(target), reinterpret_cast<const uint8_t*>("new"), 3);
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_FALSE(sfs::exists(temp.Path() / ("Settings.xml." + ended + "-2.tmp")));
    for (const std::string& name :
         {"Settings.xml." + parent + "-0.tmp", "Settings.xml." + own + "-900.tmp", "Other.xml." + ended + "-0.tmp",
          std::string("Settings.xml.x-0.tmp"), "Settings.xml." + ended + ".tmp"})
        EXPECT_TRUE(sfs::exists(temp.Path() / name)) << name;
}

}  // namespace
