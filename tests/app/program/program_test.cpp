// The real program binary, started under a temp $VELTRANE_ROOT of its own with a chosen
// environment: exit codes, options, the log, the single-instance lock and the display rule.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/file_lock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"

namespace {

namespace fs = std::filesystem;
using veltrane::test::ReadFile;
using veltrane::test::WriteFile;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        env["VELTRANE_ROOT"] = root.Path().string();
        env["PATH"] = "/usr/bin:/bin";
        // Nothing listens on port 1 of the loopback: every server request fails at once.
        env["VELTRANE_SERVER"] = "https://127.0.0.1:1";
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) env[name] = value;
        }
    }

    Outcome Run(const std::vector<std::string>& arguments) {
        const std::string out = root.File("stdout.txt");
        const std::string err = root.File("stderr.txt");
        std::vector<std::string> argvText{VELTRANE_PROGRAM_PATH};
        argvText.insert(argvText.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : argvText) argv.push_back(text.data());
        argv.push_back(nullptr);
        std::vector<std::string> envText;
        for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& text : envText) envp.push_back(text.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        Outcome outcome;
        if (started != 0) {
            ADD_FAILURE() << "could not start " << argv[0];
            return outcome;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
        }
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.out = ReadFile(out);
        outcome.err = ReadFile(err);
        return outcome;
    }

    fs::path DataFolder() const { return root.Path() / "home/.local/share/Corvanta/Downloader"; }
    std::string Log() const { return ReadFile(DataFolder() / "log.txt"); }
    std::string LockFile() const { return root.File("tmp/CorvantaYVeltraneMutexForSingleInstancePC.lock"); }

    // The log's lines without their time stamps.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        const std::string log = Log();
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find("\r\n", start);
            if (end == std::string::npos) end = log.size();
            std::string line = log.substr(start, end - start);
            if (line.size() >= 20 && line[4] == '-' && line[19] == ' ') line = line.substr(20);
            lines.push_back(line);
            start = end + 2;
        }
        return lines;
    }

    veltrane::test::TempDir root;
    std::map<std::string, std::string> env;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* const kUsage =
    "Usage: {yveltrane} [/silent {list_of_plugins}] [/uninstall]<p>If list_of_plugins is empty, all will be "
    "(un)installed ";
const char* const kNoDisplay = "No display is available. Run with /silent, or start the program on a desktop.";
const char* const kSecond = "Another instance of YVeltrane is already running!";

TEST_F(ProgramTest, ExitCodesWithoutTheWindow) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"/help"}, 3},
        {{"/uninstall", "/help"}, 3},
        {{"--help"}, 0},
        {{"-h", "/help"}, 0},
        {{"/uninstall"}, 5},  // a window run with no display
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        if (c.exitCode == 3 || c.exitCode == 0) {
            EXPECT_EQ(outcome.out, "Usage: {yveltrane} [/silent {list_of_plugins}] [/uninstall]\nIf list_of_plugins is "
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
        {"<VeltranePackagesSettings GPUEnabled=\"1\"/>", "Log start, GPU enabled: 1\n"},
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
        {{"/uninstall"}, true},
        {{"/silent"}, false},
        {{"/SILENT"}, false},
        {{"PluginA;PluginB", "--silent"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(Has(outcome.err, kSecond), c.box) << outcome.err;
        EXPECT_TRUE(Has(Log(), kSecond));
        EXPECT_FALSE(fs::exists(DataFolder() / "Settings.xml"));
    }
    held.Release();
    EXPECT_EQ(Run({"/help"}).exitCode, 3);  // free again once the first instance ends
}

TEST_F(ProgramTest, AFailureOutsideTheRunReachesTheShellAs255) {
    fs::create_directories(DataFolder() / "log.txt");  // the log cannot be created
    const Outcome outcome = Run({"/help"});
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_FALSE(outcome.err.empty());
}

}  // namespace
