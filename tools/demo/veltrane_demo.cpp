// The demo's driver: runs the manager's main jobs on the generated demo catalogue, served by the
// folder server, under a fresh $VELTRANE_ROOT, and prints one line per step with the exit code
// and what changed. Exits 0 when every step went as expected, 1 otherwise.
//
//   veltrane_demo --program <veltrane> --data <demo data folder> --root <fresh root>
//                 --control <server's command pipe> --server-output <server's output file>
//
// The environment carries VELTRANE_SERVER, VELTRANE_CA_FILE and VELTRANE_UPDATE_KEY for the
// program; silent steps run the real program as a child with a time limit.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Options {
    std::string program, data, root, control, serverOutput;
};

/// The files below a folder, relative to it (empty when it does not exist).
std::set<std::string> Tree(const fs::path& folder) {
    std::set<std::string> files;
    std::error_code error;
    if (!fs::exists(folder, error)) return files;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->is_regular_file()) files.insert(fs::relative(it->path(), folder).string());
    }
    return files;
}

class Demo {
public:
    explicit Demo(Options options) : options_(std::move(options)), home_(fs::path(options_.root) / "home") {}

    int Run() {
        const char* server = std::getenv("VELTRANE_SERVER");
        std::cout << "Demo root: " << options_.root << "   server: " << (server ? server : "(none)") << " (demo CA)\n";
        const std::set<std::string> vstBefore = Tree(home_ / ".vst");
        const std::set<std::string> vst3Before = Tree(home_ / ".vst3");

        // 1: the first generation, installed silently.
        Serve("gen1");
        int code = Program({"/silent"});
        {
            std::string reason = ExpectExit(code, 0);
            for (const char* name : {"DemoEcho", "DemoChorus", "DemoKeys"}) {
                if (reason.empty() && !fs::exists(Vst(name))) reason = "missing " + Shown(Vst(name));
                if (reason.empty() && !fs::exists(Vst3(name))) reason = "missing " + Shown(Vst3(name));
            }
            // A silent run installs plug-ins only; content packs such as the drum pack "Demo Kit"
            // are installed from the window's content-pack page.
            for (const std::string& file : Tree(options_.root))
                if (reason.empty() && file.find("Kick.wav") != std::string::npos) reason = "Demo Kit installed silently";
            Step(1, "install", "veltrane /silent", code,
                 "3 plug-ins in ~/.vst/Corvanta and ~/.vst3 (Demo Kit: content-pack page only)", reason);
        }

        // 2: the second generation raises DemoEcho and the kernel.
        Serve("gen2");
        code = Program({"/silent"});
        {
            std::string reason = ExpectExit(code, 0);
            if (reason.empty() && ReadFile(Vst("DemoEcho")).find("DemoEcho 1.1") == std::string::npos)
                reason = "DemoEcho is not 1.1";
            if (reason.empty() && ReadFile(KernelFile()).find("17.01") == std::string::npos)
                reason = "the kernel is not 17.01";
            Step(2, "update", "veltrane /silent (catalogue 2)", code, "DemoEcho 1.0 -> 1.1, kernel 17.00 -> 17.01",
                 reason);
        }

        // 3-5 run the manager window, which this driver does not drive yet.
        const std::string noWindow = "not run: the driver does not drive the manager window yet";
        Step(3, "repair", "window: Repair installation", -1, "", noWindow);
        Step(4, "offline folder", "window: Make offline folder", -1, "", noWindow);
        Step(5, "self-update", "window: setup 02.10", -1, "", noWindow);

        // 6: everything removed again.
        code = Program({"/silent", "/uninstall"});
        {
            std::string reason = ExpectExit(code, 0);
            if (reason.empty() && (Tree(home_ / ".vst") != vstBefore || Tree(home_ / ".vst3") != vst3Before))
                reason = "plug-in files are left in ~/.vst or ~/.vst3";
            Step(6, "uninstall", "veltrane /silent /uninstall", code, "plug-in folders as before step 1", reason);
        }
        Stop();

        std::cout << "Log: " << (home_ / ".local/share/Corvanta/Downloader/log.txt").string() << '\n';
        if (failures_ == 0) {
            std::cout << "Demo finished: every step as expected.\n";
            return 0;
        }
        std::cout << "Demo finished: " << failures_ << " step(s) not as expected (the log has the program's own lines).\n";
        return 1;
    }

private:
    static constexpr int kTimedOut = -2;

    fs::path Vst(const std::string& name) const { return home_ / ".vst/Corvanta" / (name + ".so"); }
    fs::path Vst3(const std::string& name) const {
        return home_ / ".vst3" / (name + ".vst3") / "Contents/x86_64-linux" / (name + ".so");
    }
    fs::path KernelFile() const {
        for (const char* variant : {"avx2", "generic"}) {
            const fs::path file = fs::path(options_.root) / "programs/Corvanta" / (std::string("libdemokernel_") + variant + ".so");
            if (fs::exists(file)) return file;
        }
        return fs::path(options_.root) / "programs/Corvanta/libdemokernel_avx2.so";
    }
    std::string Shown(const fs::path& path) const {
        const std::string text = path.string();
        const std::string home = home_.string();
        return text.compare(0, home.size(), home) == 0 ? "~" + text.substr(home.size()) : text;
    }

    std::string ExpectExit(int code, int expected) const {
        if (code == kTimedOut) return "the program did not end within 60 s (stopped)";
        if (code != expected)
            return "exit " + std::to_string(code) + ", expected " + std::to_string(expected) + LastProblem();
        return std::string();
    }

    /// The log's last line that reports an exception or a failure, as "; <line>" (empty without).
    std::string LastProblem() const {
        const std::string log = ReadFile(home_ / ".local/share/Corvanta/Downloader/log.txt");
        std::string found;
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            if (end == std::string::npos) end = log.size();
            std::string line = log.substr(start, end - start);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (line.find("Exception ") != std::string::npos || line.find("failed") != std::string::npos) {
                if (line.size() > 20 && line[4] == '-' && line[19] == ' ') line = line.substr(20);
                while (!line.empty() && line.front() == ' ') line.erase(line.begin());
                found = line.substr(0, 120);
            }
            start = end + 1;
        }
        return found.empty() ? std::string() : "; " + found;
    }

    void Step(int number, const char* name, const char* how, int code, const std::string& changed,
              const std::string& reason) {
        char head[96];
        std::snprintf(head, sizeof head, "%d %-15s %-30s ", number, name, how);
        std::string line = head;
        if (code >= 0) line += "exit " + std::to_string(code) + "  ";
        if (reason.empty()) {
            line += changed;
        } else {
            line += "FAILED: " + reason;
            ++failures_;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::cout << line << std::endl;
    }

    /// Tells the folder server to serve a generation and waits for its answer.
    void Serve(const std::string& generation) {
        const size_t answers = Count(ReadFile(options_.serverOutput), "ok\n");
        Command("folder " + (fs::path(options_.data) / generation).string());
        for (int i = 0; i < 500 && Count(ReadFile(options_.serverOutput), "ok\n") <= answers; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void Stop() { Command("stop"); }
    void Command(const std::string& line) {
        std::ofstream control(options_.control);
        control << line << std::endl;
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
        return count;
    }

    /// Runs the program with the arguments under the demo root; its output goes to files in the
    /// root. Returns its exit code, or kTimedOut after 60 s (it is then stopped).
    int Program(const std::vector<std::string>& arguments) {
        std::vector<std::string> argvText{options_.program};
        argvText.insert(argvText.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : argvText) argv.push_back(text.data());
        argv.push_back(nullptr);
        const std::string out = (fs::path(options_.root) / "program-output.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        pid_t pid = 0;
        const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (started != 0) return 127;
        int status = 0;
        for (int waited = 0;; ++waited) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (done < 0) return 127;
            if (waited >= 6000) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return kTimedOut;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    Options options_;
    fs::path home_;
    int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const std::map<std::string, std::string*> flags = {{"--program", &options.program},
                                                       {"--data", &options.data},
                                                       {"--root", &options.root},
                                                       {"--control", &options.control},
                                                       {"--server-output", &options.serverOutput}};
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto flag = flags.find(argv[i]);
        if (flag == flags.end()) {
            std::fprintf(stderr, "veltrane_demo: unknown option %s\n", argv[i]);
            return 2;
        }
        *flag->second = argv[i + 1];
    }
    for (const auto& [name, value] : flags) {
        if (value->empty()) {
            std::fprintf(stderr, "veltrane_demo: %s is required\n", name.c_str());
            return 2;
        }
    }
    return Demo(options).Run();
}
