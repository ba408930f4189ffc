#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace veltrane::platform {
namespace {

int WaitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int Start(const std::string& program, const std::vector<std::string>& arguments, bool searchPath, bool wait, int& exitCode,
          const std::string& workingFolder = std::string()) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    posix_spawn_file_actions_t actions;
    int error = ::posix_spawn_file_actions_init(&actions);
    if (error != 0) return error;
    if (!workingFolder.empty()) error = ::posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    if (error == 0) {
        error = searchPath ? ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ)
                           : ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    }
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return error;
    if (wait) {
        exitCode = WaitFor(child);
    } else {
        exitCode = 0;
        std::thread([child] { WaitFor(child); }).detach();  // no zombie left behind
    }
    return 0;
}

}  // namespace

int SpawnProgram(const std::string& absolutePath, const std::vector<std::string>& arguments, bool wait, int& exitCode,
                 const std::string& workingFolder) {
    if (absolutePath.empty() || absolutePath[0] != '/') return ENOENT;
    return Start(absolutePath, arguments, false, wait, exitCode, workingFolder);
}

int ProcessId() { return static_cast<int>(::getpid()); }

bool ProcessExists(int id) {
    if (id <= 0) return false;
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

int OpenWithDesktop(const std::string& address) {
    int ignored = 0;
    return Start("xdg-open", {address}, true, false, ignored);
}

}  // namespace veltrane::platform
