// The real program binary, started under a temp $VELTRANE_ROOT of its own with a chosen
// environment: exit codes, options, the log, the single-instance lock and the display rule.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_lock.h"
#include "tests/app/program/program_fixture.h"

using namespace veltrane;

namespace {

namespace fs = std::filesystem;
using veltrane::test::WriteFile;

TEST_F(ProgramTest, ExitCodesWithoutTheWindow) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"/help"}, 3},       {{"/uninstall", "/help"}, 3}, {{"--help"}, 0},
        {{"-h", "/help"}, 0}, {{"/uninstall"}, 5},  // a window run with no display
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        if (c.exitCode == 3 || c.exitCode == 0) {
            EXPECT_EQ(outcome.out,
                      "Usage: {yveltrane} [/silent {list_of_plugins}] [/uninstall]\nIf list_of_plugins is "
                      "empty, all will be (un)installed \n");
            EXPECT_TRUE(Has(outcome.err, kUsage));  // the box nobody sees
            EXPECT_TRUE(Has(Log(), kUsage));
        }
    }
}

TEST_F(ProgramTest, NoDisplayEndsAWindowRunWithFive) {
    env["DISPLAY"] = "";
    const Outcome outcome = Run({});
    EXPECT_EQ(outcome.exitCode, 5);
    EXPECT_TRUE(Has(outcome.err, kNoDisplay)) << outcome.err;
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Argument count 1");
    EXPECT_EQ(lines[2], std::string("Argument 0: ") + VELTRANE_PROGRAM_PATH + "\n");  // no arguments: the program
    EXPECT_TRUE(Has(Log(), kNoDisplay));
    EXPECT_TRUE(Has(Log(), "\nClosing the Veltrane, error code: 5"));
    EXPECT_FALSE(fs::exists(DataFolder() / "Settings.xml"));  // no window was built
}

TEST_F(ProgramTest, LogIsRecreatedWithItsFirstLines) {
    WriteFile(DataFolder() / "log.txt", "an old run's log\r\n");
    const std::string longArgument(3000, 'x');
    const std::string accented = "Plug\xc3\xafn \xe2\x82\xac;\xe6\x97\xa5";
    EXPECT_EQ(Run({"/help", longArgument, accented}).exitCode, 3);
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Log start, GPU enabled: 1\n");
    EXPECT_EQ(lines[1], "Argument count 3");
    EXPECT_EQ(lines[2], "Argument 0: /help\n");
    EXPECT_EQ(lines[3], "Argument 1: " + longArgument + "\n");  // whole, however long
    EXPECT_EQ(lines[4], "Argument 2: " + accented + "\n");      // every character kept
    EXPECT_FALSE(Has(Log(), "an old run's log"));
}

TEST_F(ProgramTest, GpuEnabledComesFromThePackageSettings) {
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"<VeltranePackagesSettings GPUEnabled=\"0\"/>", "Log start, GPU enabled: 0\n"},
        {"<VeltranePackagesSettings Scale=\"1\"/>", "Log start, GPU enabled: 1\n"},
        {"<VeltranePackagesSettings GPUEnabled=", "Log start, GPU enabled: 1\n"},  // damaged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(DataFolder() / "SettingsPackage.xml", c.file);
        EXPECT_EQ(Run({"/help"}).exitCode, 3);
        const std::vector<std::string> lines = LogLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.line);
    }
}

TEST_F(ProgramTest, ASecondInstanceEndsWithOne) {
    fs::create_directories(root.Path() / "tmp");
    veltrane::platform::FileLock held;
    ASSERT_EQ(held.TryLock(LockFile()), 0);
    struct Case {
        std::vector<std::string> arguments;
        bool box;
    };
    const Case cases[] = {
        {{}, true},
        {{"/SILENT"}, false},
        {{"PluginA;PluginB", "--silent"}, false},
    };
    // The running instance's log: a second instance adds its line and never empties it.
    const std::string first = "2026-01-01 10:00:00 the running instance's line\r\n";
    veltrane::test::WriteFile(DataFolder() / "log.txt", first);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(Log().substr(0, first.size()), first);
        EXPECT_EQ(Has(outcome.err, kSecond), c.box) << outcome.err;
        EXPECT_TRUE(Has(Log(), kSecond));
        EXPECT_FALSE(fs::exists(DataFolder() / "Settings.xml"));
    }
    held.Release();
    EXPECT_EQ(Run({"/help"}).exitCode, 3);  // free again once the first instance ends
}

// A lock file the user does not own, or a link at its path, is refused with what is wrong and
// where the file lies, not as another running instance.
TEST_F(ProgramTest, ALockFileThatIsNotTheUsersIsNamed) {
    fs::create_directories(root.Path() / "tmp");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string said;
    };
    std::vector<Case> cases = {
        {"link, window", {}, "The lock file " + LockFile() + " is a link, which YVeltrane does not follow."},
        {"link, silent", {"/silent"}, "The lock file " + LockFile() + " is a link, which YVeltrane does not follow."},
    };
    if (geteuid() == 0)
        cases.push_back({"another user's", {"/silent"}, "The lock file " + LockFile() + " belongs to another user"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(LockFile());
        if (Has(c.what, "link")) {
            WriteFile(root.Path() / "elsewhere", "");
            fs::create_symlink(root.Path() / "elsewhere", LockFile());
        } else {
            WriteFile(LockFile(), "");
            ASSERT_EQ(chown(LockFile().c_str(), 65534, 65534), 0);
        }
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(Has(Log(), c.said)) << Log();
        EXPECT_FALSE(Has(Log(), kSecond)) << Log();
        EXPECT_EQ(Has(outcome.err, c.said), c.arguments.empty()) << outcome.err;  // the box nobody sees
        EXPECT_FALSE(fs::exists(DataFolder() / "Settings.xml"));
    }
    fs::remove(LockFile());
    EXPECT_EQ(Run({"/help"}).exitCode, 3);
}

// Another user's lock file of mode 0600, the mode the program makes it with, which an ordinary
// user cannot even open: the program, run as such a user, names it as the other user's file.
TEST_F(ProgramTest, AnotherUsersPrivateLockFileIsNamedAsTheirs) {
    if (geteuid() != 0) return;  // only root makes another user's file and runs the program as a third
    fs::create_directories(root.Path() / "tmp");
    WriteFile(LockFile(), "");
    ASSERT_EQ(chown(LockFile().c_str(), 65533, 65533), 0);
    ASSERT_EQ(chmod(LockFile().c_str(), 0600), 0);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.Path())) {
        if (entry.path() == LockFile()) continue;
        ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chown(root.Path().c_str(), 65534, 65534), 0);
    const Outcome outcome = Run({"--reuid=65534", "--regid=65534", "--clear-groups", VELTRANE_PROGRAM_PATH, "/silent"},
                                "/usr/bin/setpriv");
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_TRUE(Has(Log(), "The lock file " + LockFile() + " belongs to another user")) << Log();
    EXPECT_FALSE(Has(Log(), "cannot be used")) << Log();
}

TEST_F(ProgramTest, AFailureOutsideTheRunReachesTheShellAs255) {
    fs::create_directories(DataFolder() / "log.txt");  // the log cannot be created
    const Outcome outcome = Run({"/help"});
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_FALSE(outcome.err.empty());
}

}  // namespace
