#pragma once
// The real program binary, started under a temp $VELTRANE_ROOT of its own with a chosen
// environment (no display unless a test names one; every server request fails at once), its
// exit code, standard output and standard error collected. A run that has not ended after a
// minute is killed by a watchdog and fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/text_helpers.h"

using namespace veltrane;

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
        // A download given up waits a twentieth of the real back-off (tests of the back-off
        // itself erase this).
        env["VELTRANE_TEST_RETRY_PAUSE_MS"] = "50";
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) env[name] = value;
        }
    }

    /// Starts the program (or another of the build's programs) with the arguments and `env`, its
    /// output going to stdout.txt and stderr.txt in the root; 0 when it could not be started.
    /// The caller waits for it.
    pid_t Start(const std::vector<std::string>& arguments, const std::string& program = VELTRANE_PROGRAM_PATH) {
        const std::string out = root.File("stdout.txt");
        const std::string err = root.File("stderr.txt");
        std::vector<std::string> argvText{program};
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
        if (started != 0) {
            ADD_FAILURE() << "could not start " << argv[0];
            return 0;
        }
        return pid;
    }

    /// Runs the program (or another of the build's programs) with the arguments and `env`.
    Outcome Run(const std::vector<std::string>& arguments, const std::string& program = VELTRANE_PROGRAM_PATH) {
        Outcome outcome;
        const pid_t pid = Start(arguments, program);
        if (pid == 0) return outcome;
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool killed = false;
        std::thread watchdog([&] {
            std::unique_lock hold(mutex);
            if (ended.wait_for(hold, std::chrono::seconds(60), [&] { return done; })) return;
            killed = true;
            kill(pid, SIGKILL);
        });
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
        }
        {
            std::lock_guard hold(mutex);
            done = true;
        }
        ended.notify_one();
        watchdog.join();
        if (killed) ADD_FAILURE() << "the program did not end within a minute; the watchdog killed it";
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.out = veltrane::test::ReadFile(root.File("stdout.txt"));
        outcome.err = veltrane::test::ReadFile(root.File("stderr.txt"));
        return outcome;
    }

    std::filesystem::path DataFolder() const { return root.Path() / "home/.local/share/Corvanta/Downloader"; }
    std::string Log() const { return veltrane::test::ReadFile(DataFolder() / "log.txt"); }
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

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline const char* const kUsage =
    "Usage: {yveltrane} [/silent {list_of_plugins}] [/uninstall]<p>If list_of_plugins is empty, all will be "
    "(un)installed ";
inline const char* const kNoDisplay = "No display is available. Run with /silent, or start the program on a desktop.";
inline const char* const kSecond = "Another instance of YVeltrane is already running!";
