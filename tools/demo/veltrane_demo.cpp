// The demo's driver: runs the manager's main jobs on the generated demo catalogue, served by the
// folder server, under a fresh $VELTRANE_ROOT, and prints one line per step with the exit code
// and what changed. Exits 0 when every step went as expected, 1 otherwise.
//
//   veltrane_demo --program <veltrane> --data <demo data folder> --root <fresh root>
//                 --control <server's command pipe> --server-output <server's output file>
//                 [--keep-open 1]
//
// The environment carries VELTRANE_SERVER and VELTRANE_CA_FILE for the program (the demo's
// update key is built into it and into this driver, tools/demo.sh); silent steps run the real program as a child with a time limit. Window steps run the
// driver again as a child, "--window <step> --offline <folder> --report <file> [--image <png>]",
// which runs the manager window in its own process (demo_window.h) under the step's root. With
// --keep-open 1 the window is then left open on the demo catalogue until the user closes it.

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

#include "tools/demo/demo_window.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Options {
    std::string program, data, root, control, serverOutput, keepOpen;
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
    explicit Demo(Options options)
        : options_(std::move(options)),
          home_(fs::path(options_.root) / "home"),
          demo_(fs::path(options_.root).parent_path()),
          offline_(demo_ / "offline"),
          root2_(demo_ / "root2") {}

    int Run() {
        const char* server = std::getenv("VELTRANE_SERVER");
        std::cout << "Demo root: " << options_.root << "   server: " << (server ? server : "(none)") << " (demo CA)\n";
        // The window steps' reports and image of an earlier run.
        std::error_code ignored;
        for (auto it = fs::directory_iterator(demo_, ignored); !ignored && it != fs::directory_iterator();
             it.increment(ignored))
            if (it->path().filename().string().rfind("window", 0) == 0) fs::remove(it->path(), ignored);
        ignored.clear();
        const std::set<std::string> vstBefore = Tree(home_ / ".vst");
        const std::set<std::string> vst3Before = Tree(home_ / ".vst3");

        // 1: the first generation, installed silently; then the drum pack "Demo Kit" from the
        // window's content-pack page (a silent run installs plug-ins only).
        Serve("gen1");
        int code = Program({"/silent"});
        {
            std::string reason = ExpectExit(code, 0);
            for (const char* name : kPlugins) {
                if (reason.empty() && !fs::exists(Vst(name))) reason = "missing " + Shown(Vst(name));
                if (reason.empty() && !fs::exists(Vst3(name))) reason = "missing " + Shown(Vst3(name));
            }
            if (reason.empty() && !Samples().empty()) reason = "Demo Kit installed silently";
            if (reason.empty()) reason = Window("content-install", options_.root, "window-addons.png");
            if (reason.empty() && Samples().size() != 3) reason = "Demo Kit's samples are not in " + Shown(DrumFolder());
            Step(1, "install", "veltrane /silent; Demo Kit", code,
                 "4 plug-ins in ~/.vst/Corvanta and ~/.vst3, Demo Kit in <root>/programs/Rhythmora", reason);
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

        // 3: a deleted plug-in file comes back through "Repair installation".
        {
            std::error_code ignored;
            fs::remove(Vst3("DemoEcho"), ignored);
            std::string reason = Window("repair", options_.root, "window.png");
            if (reason.empty() && ReadFile(Vst3("DemoEcho")).find("DemoEcho 1.1") == std::string::npos)
                reason = Shown(Vst3("DemoEcho")) + " was not restored";
            Step(3, "repair", "window: Repair installation", -1, "restored " + Shown(Vst3("DemoEcho")), reason);
        }

        // 4: one plug-in removed in the window: its tile deselected, then INSTALL / CHANGE.
        {
            std::string reason = Window("remove-one", options_.root, "", true, "DemoEcho");
            const std::string took = ReportValue("remove-one", "removal ended in ");
            if (reason.empty() && (fs::exists(Vst("DemoEcho")) || fs::exists(Vst3("DemoEcho"))))
                reason = "DemoEcho's files are left";
            for (const char* name : {"DemoChorus", "DemoKeys"})
                if (reason.empty() && !fs::exists(Vst(name))) reason = std::string(name) + " was removed too";
            if (reason.empty() && took.empty()) reason = "the run did not end";
            if (reason.empty() && std::stoi(took) >= 30) reason = "the removal took " + took;
            Step(4, "remove one", "window: DemoEcho off, INSTALL", -1,
                 "DemoEcho removed, the others kept; ended in " + took, reason);
        }

        // 5: a repair with one plug-in deselected: the others repaired, that one removed.
        {
            std::error_code ignored;
            fs::remove(Vst("DemoKeys"), ignored);
            std::string reason = Window("repair-deselected", options_.root, "", true, "DemoChorus");
            if (reason.empty() && fs::exists(Vst("DemoChorus"))) reason = "DemoChorus's files are left";
            if (reason.empty() && !fs::exists(Vst("DemoKeys"))) reason = Shown(Vst("DemoKeys")) + " was not restored";
            if (reason.empty() &&
                ReadFile(demo_ / "window-repair-deselected.txt").find("tile DemoChorus: (blank); record Installed=0") ==
                    std::string::npos)
                reason = "DemoChorus's tile does not say what its record says";
            Step(5, "repair deselect", "window: DemoChorus off, Repair", -1,
                 "DemoChorus removed, DemoKeys restored, tiles as recorded", reason);
        }

        // 6: the sound-design library from its tile: the sample root is asked for first.
        {
            std::string reason = Window("library-install", options_.root, "");
            const fs::path sampleRoot = fs::path(options_.root) / "programs/Samples";
            const std::set<std::string> samples = Tree(sampleRoot / "Demo Strings");
            if (reason.empty() && samples != std::set<std::string>{"Cello.wav", "Viola.wav"})
                reason = "Demo Strings' samples are not in " + Shown(sampleRoot);
            if (reason.empty() && !fs::exists(home_ / ".local/share/Corvanta/TonalithInstruments/Demo Strings/Cello.tdev"))
                reason = "Demo Strings' device file is missing";
            Step(6, "library", "window: Demo Strings", -1,
                 "samples in <root>/programs/Samples, devices in TonalithInstruments", reason);
        }

        // 7: an offline folder made with the window, then loaded and installed from on a second
        // root while the server is off, in the window that loaded it.
        {
            std::error_code ignored;
            fs::remove_all(offline_, ignored);
            fs::remove_all(root2_, ignored);
            fs::create_directories(root2_, ignored);
            std::string reason = Window("offline-make", options_.root, "");
            if (reason.empty() && !fs::exists(offline_ / "PKG")) reason = "the offline folder has no packages (PKG)";
            if (reason.empty()) {
                ServerCommand("down");
                reason = Window("offline-load", root2_.string(), "");
                ServerCommand("up");
            }
            const fs::path home2 = root2_ / "home";
            // The definition's folders came with the load: the factory presets are in place.
            const fs::path presets = root2_ / "programs/Corvanta/Presets/DemoEcho/Slapback.txt";
            if (reason.empty() && !fs::exists(presets)) reason = "missing " + presets.string();
            for (const char* name : {"DemoEcho", "DemoChorus", "DemoKeys"}) {
                const fs::path file = home2 / ".vst/Corvanta" / (std::string(name) + ".so");
                if (reason.empty() && !fs::exists(file)) reason = "missing " + file.string();
            }
            // The pack came along: the load made the second root's download folder for it.
            const fs::path pack = home2 / "Downloads/Corvanta/DemoKit.rhythmorapack";
            if (reason.empty() && !fs::exists(offline_ / "DemoKit.rhythmorapack"))
                reason = "Demo Kit is not in the offline folder";
            if (reason.empty() && !fs::exists(pack)) reason = "missing " + pack.string();
            Step(7, "offline folder", "window: Make offline folder", -1,
                 "made " + Relative(offline_) + " with both packs; loaded and installed on a second root, server stopped",
                 reason);
        }

        // 8: the window finds setup 02.10, verifies its signature and starts it.
        {
            const fs::path started = fs::path(options_.root) / "demo-setup-started.txt";
            std::error_code ignored;
            fs::remove(started, ignored);
            std::string reason = Window("self-update", options_.root, "");
            const std::string arguments = ReadFile(started);
            if (reason.empty() && arguments.find("/silent /run") == std::string::npos)
                reason = arguments.empty() ? "the setup was not started" : "the setup got \"" + arguments + "\"";
            Step(8, "self-update", "window: setup 02.10", -1, "setup 02.10 signature verified, started with /silent /run",
                 reason);
        }

        // 9: the drum pack removed with "Uninstall addons".
        {
            std::string reason = Window("content-uninstall", options_.root, "");
            if (reason.empty() && !Samples().empty()) reason = "Demo Kit's samples are left in " + Shown(DrumFolder());
            if (reason.empty() && Tree(fs::path(options_.root) / "home/.local/share/Corvanta/InstalledProducts")
                                      .count("DemoKit.rhythmorapack.xml"))
                reason = "the install record of Demo Kit is left";
            Step(9, "uninstall pack", "window: Uninstall addons", -1, "Demo Kit's samples and install record removed",
                 reason);
        }

        // 10: every plug-in removed again.
        code = Program({"/silent", "/uninstall"});
        {
            std::string reason = ExpectExit(code, 0);
            if (reason.empty() && (Tree(home_ / ".vst") != vstBefore || Tree(home_ / ".vst3") != vst3Before))
                reason = "plug-in files are left in ~/.vst or ~/.vst3";
            Step(10, "uninstall", "veltrane /silent /uninstall", code, "plug-in folders as before step 1", reason);
        }
        if (options_.keepOpen == "1") {
            std::cout << "The manager window stays open on the demo catalogue; close it to end the demo." << std::endl;
            Window("open", options_.root, "", false);
        }
        Stop();

        std::cout << "Log: " << (home_ / ".local/share/Corvanta/Downloader/log.txt").string();
        if (fs::exists(demo_ / "window.png")) std::cout << "   Window images: " << Relative(demo_ / "window.png");
        if (fs::exists(demo_ / "window-addons.png")) std::cout << ", " << Relative(demo_ / "window-addons.png");
        std::cout << '\n';
        if (failures_ == 0) {
            std::cout << "Demo finished: every step as expected.\n";
            return 0;
        }
        std::cout << "Demo finished: " << failures_ << " step(s) not as expected (the log has the program's own lines).\n";
        return 1;
    }

private:
    static constexpr int kTimedOut = -2;

    static constexpr const char* kPlugins[] = {"DemoEcho", "DemoChorus", "DemoKeys", "DemoLab"};

    fs::path Vst(const std::string& name) const { return home_ / ".vst/Corvanta" / (name + ".so"); }
    /// The binaries package's VST3 copy of the plug-in's file.
    fs::path Vst3(const std::string& name) const { return home_ / ".vst3" / (name + ".vst3"); }
    /// What follows `prefix` on the first line of the step's report that starts with it.
    std::string ReportValue(const std::string& step, const std::string& prefix) const {
        const std::string lines = ReadFile(demo_ / ("window-" + step + ".txt"));
        const size_t at = lines.find("\n" + prefix);
        if (at == std::string::npos) return std::string();
        const size_t start = at + 1 + prefix.size();
        return lines.substr(start, lines.find('\n', start) - start);
    }
    /// The drum instrument's content folder (no RhythmoraConfig.xml: below the program files).
    fs::path DrumFolder() const { return fs::path(options_.root) / "programs/Rhythmora"; }
    /// Demo Kit's samples in it.
    std::set<std::string> Samples() const { return Tree(DrumFolder() / "Demo Kit"); }
    fs::path KernelFile() const {
        for (const char* variant : {"avx2", "generic"}) {
            const fs::path file = fs::path(options_.root) / "programs/Corvanta" /
                                  (std::string("libdemokernel_") + variant + ".so");
            if (fs::exists(file)) return file;
        }
        return fs::path(options_.root) / "programs/Corvanta/libdemokernel_avx2.so";
    }
    std::string Shown(const fs::path& path) const {
        const std::string text = path.string();
        const std::string home = home_.string();
        return text.compare(0, home.size(), home) == 0 ? "~" + text.substr(home.size()) : text;
    }

    /// The path below the source tree (<tree>/build/<compiler>/demo), as the lines show it.
    std::string Relative(const fs::path& path) const {
        const fs::path build = demo_.parent_path().parent_path().parent_path();
        const std::string text = path.string(), base = build.string() + "/";
        return text.compare(0, base.size(), base) == 0 ? text.substr(base.size()) : text;
    }

    /// Runs a window step in a child under the root; the reason it failed, empty when it went
    /// as expected. The child's report is kept as <demo>/window-<step>.txt; with an image name the
    /// window's image is saved there, in <demo>, before it closes (headless only).
    std::string Window(const std::string& step, const std::string& root, const std::string& image, bool limited = true,
                       const std::string& plugin = std::string()) {
        const fs::path report = demo_ / ("window-" + step + ".txt");
        std::vector<std::string> arguments{"--window", step, "--offline", offline_.string(), "--report", report.string()};
        if (!plugin.empty()) {
            arguments.push_back("--plugin");
            arguments.push_back(plugin);
        }
        if (!image.empty()) {
            arguments.push_back("--image");
            arguments.push_back((demo_ / image).string());
        }
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            if (text.rfind("VELTRANE_ROOT=", 0) != 0 && text.rfind("VELTRANE_HEADLESS=", 0) != 0)
                environment.push_back(text);
        }
        environment.push_back("VELTRANE_ROOT=" + root);
        // Without a display the window runs on the headless server, which a window run must ask for.
        if (!Displayed()) environment.push_back("VELTRANE_HEADLESS=1");
        const int code = Spawn("/proc/self/exe", arguments, environment, limited ? 6000 * 5 : -1);
        if (code == kTimedOut) return "the window step did not end within 300 s (stopped)";
        const std::string lines = ReadFile(report);
        if (const size_t at = lines.find("FAILED: "); at != std::string::npos) {
            const size_t end = lines.find('\n', at);
            return lines.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
        }
        if (code != 0) return "exit " + std::to_string(code) + LastProblem(root);
        // Only the self-update ends before the window shows: it starts the setup instead.
        if (step != "self-update" && lines.find("window shown") == std::string::npos)
            return "the window was not shown" + LastProblem(root);
        return std::string();
    }
    static bool Displayed() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = std::getenv(name);
            if (value != nullptr && *value != '\0') return true;
        }
        return false;
    }

    std::string ExpectExit(int code, int expected) const {
        if (code == kTimedOut) return "the program did not end within 60 s (stopped)";
        if (code != expected)
            return "exit " + std::to_string(code) + ", expected " + std::to_string(expected) + LastProblem();
        return std::string();
    }

    /// The log's last line (under the root, by default the demo's) that reports an exception or a
    /// failure, as "; <line>" (empty without).
    std::string LastProblem(const std::string& root = std::string()) const {
        const fs::path home = root.empty() ? home_ : fs::path(root) / "home";
        const std::string log = ReadFile(home / ".local/share/Corvanta/Downloader/log.txt");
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
        std::snprintf(head, sizeof head, "%2d %-15s %-30s ", number, name, how);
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
        ServerCommand("folder " + (fs::path(options_.data) / generation).string());
    }
    void Stop() { Command("stop"); }
    /// Sends a command the server answers "ok" to ("folder", "down", "up") and waits for the answer.
    void ServerCommand(const std::string& command) {
        const size_t answers = Count(ReadFile(options_.serverOutput), "ok\n");
        Command(command);
        for (int i = 0; i < 500 && Count(ReadFile(options_.serverOutput), "ok\n") <= answers; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable) environment.push_back(*variable);
        return Spawn(options_.program, arguments, environment, 6000);
    }

    /// Runs the program with the arguments and environment; its output goes to a file in the
    /// root. Returns its exit code, or kTimedOut after `limit` times 10 ms (it is then stopped;
    /// a negative limit waits as long as it runs).
    int Spawn(const std::string& program, const std::vector<std::string>& arguments, std::vector<std::string> environment,
              int limit) {
        std::vector<std::string> argvText{program};
        argvText.insert(argvText.end(), arguments.begin(), arguments.end());
        std::vector<char*> envp;
        for (std::string& text : environment) envp.push_back(text.data());
        envp.push_back(nullptr);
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
        const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (started != 0) return 127;
        int status = 0;
        for (int waited = 0;; ++waited) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (done < 0) return 127;
            if (limit >= 0 && waited >= limit) {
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
    fs::path demo_;
    fs::path offline_;
    fs::path root2_;
    int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--window") {
        WindowStepOptions step;
        step.step = argv[2];
        const std::map<std::string, std::string*> flags = {{"--offline", &step.offlineFolder},
                                                           {"--report", &step.report},
                                                           {"--image", &step.image},
                                                           {"--plugin", &step.plugin},
                                                           {"--locked", &step.locked}};
        for (int i = 3; i + 1 < argc; i += 2) {
            const auto flag = flags.find(argv[i]);
            if (flag == flags.end()) {
                std::fprintf(stderr, "veltrane_demo: unknown option %s\n", argv[i]);
                return 2;
            }
            *flag->second = argv[i + 1];
        }
        return RunWindowStep(step);
    }
    Options options;
    const std::map<std::string, std::string*> flags = {{"--program", &options.program},
                                                       {"--data", &options.data},
                                                       {"--root", &options.root},
                                                       {"--control", &options.control},
                                                       {"--server-output", &options.serverOutput},
                                                       {"--keep-open", &options.keepOpen}};
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto flag = flags.find(argv[i]);
        if (flag == flags.end()) {
            std::fprintf(stderr, "veltrane_demo: unknown option %s\n", argv[i]);
            return 2;
        }
        *flag->second = argv[i + 1];
    }
    for (const auto& [name, value] : flags) {
        if (value->empty() && name != "--keep-open") {
            std::fprintf(stderr, "veltrane_demo: %s is required\n", name.c_str());
            return 2;
        }
    }
    return Demo(options).Run();
}
