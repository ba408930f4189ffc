/*
 * Starts real child processes and judges them by what they leave behind: an output file, an exit
 * code or a log. The launch tests use a small echo program, which writes its arguments and working
 * directory to a file, while the web address test puts a script of its own in front of the PATH.
 * Where a launch does not wait, the test polls for the output file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/base/array.h"
#include "core/base/exception.h"
#include "io/files/file.h"
#include "tests/io/files/file_test_util.h"
#include "tests/support/temp_dir.h"

using namespace veltrane;

namespace {

namespace sfs = std::filesystem;
using filetest::MessageOf;
using filetest::ReadFile;
using filetest::S;
using filetest::WriteFile;
using filetest::Y;
using veltrane::test::TempDir;

// Puts the output path and the exit code in front of the caller's arguments; the echo program
// consumes these two and writes the rest. Execute waits here, so the file is complete when it is
// read, and it must be read before temp goes out of scope.
std::string RunEcho(const YArray<YString>& arguments, int code, const YString& directory, int* exitCode) {
    TempDir temp;
    const sfs::path output = temp.Path() / "out.txt";
    YArray<YString> all;
    all.Append_String(Y(output));
    all.Append_String(YString::FromInt(code, 10, 0, u' '));
    all.AppendAll_Strings(arguments);
    *exitCode = YFile::Execute(ECHO_ARGS_PATH, &all, directory, true, false);
    return ReadFile(output);
}

TEST(ProgramLaunchTest, ArgumentsArriveIntactAndTheExitCodeComesBack) {
    YArray<YString> arguments;
    for (const char16_t* argument : {u"two words", u"\"quoted\"", u"it's", u"", u"$HOME;|&`x`", u"caf\u00e9", u"-n"})
        arguments.Append_String(YString::FromUtf16(argument));
    int exitCode = -1;
    const std::string echoed = RunEcho(arguments, 7, "", &exitCode);
    EXPECT_EQ(exitCode, 7);
    const std::string cwd = sfs::current_path().string();
    // One line per argument, with the empty one as an empty line. Quotes, "$HOME" and the
    // backquotes come back unexpanded, and the accented letter arrives as UTF-8.
    EXPECT_EQ(echoed, "two words\n\"quoted\"\nit's\n\n$HOME;|&`x`\ncaf\xc3\xa9\n-n\ncwd=" + cwd + "\n");

    YArray<YString> none;
    EXPECT_EQ(RunEcho(none, 0, "", &exitCode), "cwd=" + cwd + "\n");
    EXPECT_EQ(exitCode, 0);
}

TEST(ProgramLaunchTest, WorkingDirectoryAndNoWait) {
    TempDir temp;
    const sfs::path before = sfs::current_path();
    int exitCode = -1;
    YArray<YString> none;
    EXPECT_EQ(RunEcho(none, 3, Y(temp.Path()), &exitCode), "cwd=" + temp.Path().string() + "\n");
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(sfs::current_path(), before);  // set in the child only

    YArray<YString> arguments;
    arguments.Append_String(Y(temp.Path() / "late.txt"));
    arguments.Append_String("9");
    // Without waiting the result is 0, not the 9 the program was told to exit with.
    EXPECT_EQ(YFile::Execute(ECHO_ARGS_PATH, &arguments, "", false, false), 0);
    // Polls up to 500 times with 10 ms pauses, about five seconds, and stops as soon as there is
    // content.
    for (int i = 0; i < 500 && ReadFile(temp.Path() / "late.txt").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(temp.Path() / "late.txt"), "cwd=" + before.string() + "\n");
}

TEST(ProgramLaunchTest, OnlyProgramsStartAndNothingGoesThroughAShell) {
    TempDir temp;
    const sfs::path document = temp.Path() / "notes.txt";
    WriteFile(document, "touch " + (temp.Path() / "ran").string() + "\n");
    sfs::permissions(document, sfs::perms::owner_all);  // executable, but no program: no shell reads it
    for (const YString& program :
         {Y(document), Y(temp.Path() / "missing"), YString("https://example.com/x"), Y(temp.Path())}) {
        // The message names the normalized path, so a relative-looking program such as the web
        // address is expected in its completed form.
        EXPECT_EQ(MessageOf([&] {
                      YFile::Execute(program, nullptr, "", true, true);
                  }).rfind("Could not execute file \"" + S(YFile::NormalizePath(program)) + "\". ", 0),
                  0u)
            << S(program);
    }
    EXPECT_FALSE(sfs::exists(temp.Path() / "ran"));
    // A program named without a folder is not looked up along PATH.
    EXPECT_THROW(YFile::Execute("sh", nullptr, "", true, false), YException);
}

TEST(ProgramLaunchTest, WebAddressesOnlyGoToTheDesktopOpener) {
    // A stand-in for the desktop's opener that writes down what it was given.
    TempDir temp;
    const sfs::path opener = temp.Path() / "xdg-open";
    const sfs::path log = temp.Path() / "opened.txt";
    WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log.string() + "'\n");
    sfs::permissions(opener, sfs::perms::owner_all);
    const std::string path = temp.Path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);

    // None of these has an accepted scheme. They are dropped without an exception, and the log
    // must not mention them.
    for (const char* ignored : {"", "file:///etc/passwd", "javascript:alert(1)", "/usr/bin/id", "--help", "ftp://x"})
        YFile::ExecuteWWW(ignored);
    YFile::ExecuteWWW("HTTPS://example.com/a b?x=1&y='2'");
    for (int i = 0; i < 500 && ReadFile(log).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Leaves time for an unwanted second launch to reach the log, which the script only appends
    // to.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // printf writes one line per argument, so a single line shows that the address, with its space
    // and quotes, arrived as one argument.
    EXPECT_EQ(ReadFile(log), "HTTPS://example.com/a b?x=1&y='2'\n");
}

}  // namespace
