/*
 * Starts real child programs through SpawnProgram and judges them by the returned error, the exit
 * code and the file that the echo_args helper writes. When the call waits, that file is complete
 * on return and can be compared at once; when it does not, the test has to poll for it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

namespace vp = veltrane::platform;
namespace sfs = std::filesystem;
using veltrane::test::TempDir;

// A file not made yet reads as empty, which the polling loop further down relies on.
std::string ReadAll(const sfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ProcessLaunchTest, ArgumentsArriveAsGivenAndTheExitCodeComesBack) {
    TempDir temp;
    const sfs::path out = temp.Path() / "out.txt";
    // Each of these would be split, unquoted, expanded or dropped if a shell or a joined command
    // line came in between; the last holds bytes outside ASCII.
    const std::vector<std::string> given = {"two words", "\"quoted\"", "$HOME;|&*", "", "\xC3\xA9t\xC3\xA9"};
    // The helper uses up these two itself, so only what follows is echoed.
    std::vector<std::string> arguments = {out.string(), "7"};
    arguments.insert(arguments.end(), given.begin(), given.end());
    int exitCode = -1;
    ASSERT_EQ(vp::SpawnProgram(ECHO_ARGS_PATH, arguments, true, exitCode), 0);
    EXPECT_EQ(exitCode, 7);
    std::string expected;
    // The empty argument must show up as an empty line.
    for (const std::string& argument : given) expected += argument + "\n";
    expected += "cwd=" + sfs::current_path().string() + "\n";
    EXPECT_EQ(ReadAll(out), expected);
}

TEST(ProcessLaunchTest, OnlyAbsolutePathsOfProgramsStart) {
    int exitCode = -1;
    // No search along PATH, no shell: a bare name or a relative path is not found.
    EXPECT_EQ(vp::SpawnProgram("sh", {"-c", "exit 3"}, true, exitCode), ENOENT);
    EXPECT_EQ(vp::SpawnProgram("./echo_args", {}, true, exitCode), ENOENT);
    EXPECT_EQ(vp::SpawnProgram("", {}, true, exitCode), ENOENT);
    EXPECT_EQ(vp::SpawnProgram("/nonexistent/program", {}, true, exitCode), ENOENT);
    TempDir temp;
    const sfs::path text = temp.Path() / "not-a-program.txt";
    std::ofstream(text) << "echo hello\n";
    // The file has its execute bit but neither a program header nor an interpreter line. A shell
    // would run it as a script; a direct start must fail.
    sfs::permissions(text, sfs::perms::owner_all);
    EXPECT_NE(vp::SpawnProgram(text.string(), {}, true, exitCode), 0);
}

TEST(ProcessLaunchTest, WithoutWaitTheCallReturnsAndTheChildRuns) {
    TempDir temp;
    const sfs::path out = temp.Path() / "out.txt";
    int exitCode = -1;
    ASSERT_EQ(vp::SpawnProgram(ECHO_ARGS_PATH, {out.string(), "0", "later"}, false, exitCode), 0);
    // Without waiting there is no real code to report, and the initial -1 is replaced by 0.
    EXPECT_EQ(exitCode, 0);
    // Waits at most 500 times 10 ms, about five seconds. The helper prints the cwd line last, so
    // once it is there the argument before it is too.
    for (int i = 0; i < 500 && ReadAll(out).find("cwd=") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadAll(out).substr(0, 6), "later\n");
    EXPECT_GT(vp::ProcessId(), 0);
}

}  // namespace

namespace {

TEST(ProcessLaunchTest, TheWorkingFolderIsTheChildsAlone) {
    veltrane::test::TempDir temp;
    const std::filesystem::path out = temp.Path() / "out.txt";
    const std::filesystem::path before = std::filesystem::current_path();
    int exitCode = -1;
    ASSERT_EQ(veltrane::platform::SpawnProgram(ECHO_ARGS_PATH, {out.string(), "0"}, true, exitCode, temp.Path().string()),
              0);
    std::ifstream in(out);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string echoed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(echoed, "cwd=" + temp.Path().string() + "\n");
    // The folder is changed in the child only; the test process must stay where it was.
    EXPECT_EQ(std::filesystem::current_path(), before);
    // A working folder that does not exist fails the start.
    EXPECT_NE(veltrane::platform::SpawnProgram(ECHO_ARGS_PATH, {out.string(), "0"}, true, exitCode,
                                               (temp.Path() / "missing").string()),
              0);
}

}  // namespace
