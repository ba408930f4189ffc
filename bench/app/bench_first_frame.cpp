// Start to first painted frame under an X server (run it under xvfb-run): the real program on the
// demo catalogue, served over HTTPS on the loopback, from a fresh root each time, beside a minimal
// SDL2 program opening a window of the same size (the floor any SDL program pays). Both draw in
// software: the program's windows go to the window system's surface without OpenGL, and so does
// the minimal window's (without that hint SDL first makes an OpenGL context to choose). The clock runs
// from the start of the process until one of its top-level windows is painted across its width:
// seven rows each with a pixel that is not black in their last sixteenth (the root is cleared to
// black first, so an unpainted window reads black). Prints both sides and the ratio (goal within
// 2x). Then the idle window: the program's processor time over 10 s with nothing to do, once it
// showed its first frame and settled for 2 s, drawn in software and through OpenGL (forced onto
// the X server's software rasteriser); goal below 0.1 s either way.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/time_reporters.h"
#include "tools/test_server/loopback_server.h"

using namespace veltrane;

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

/// The demo catalogue on the loopback server, and a temp folder for the roots.
struct DemoSite {
    fs::path data = VELTRANE_DEMO_DATA, dir;
    std::unique_ptr<veltrane::test::LoopbackServer> server;
    std::string base;
    DemoSite() {
        std::string pattern = (fs::temp_directory_path() / "veltrane-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        veltrane::test::LoopbackServer::Options options{.root = (data / "gen1").string(),
                                                        .tls = true,
                                                        .certFile = (data / "server.pem").string(),
                                                        .keyFile = (data / "server.key").string()};
        server = std::make_unique<veltrane::test::LoopbackServer>(options);
        base = server->Url("");
        base.pop_back();
    }
    ~DemoSite() {
        server.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

DemoSite& TheSite() {
    static DemoSite site;
    return site;
}

/// The X connection that watches for the started program's window.
struct Watcher {
    Display* display = nullptr;
    Window root = 0;
    Watcher() {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        root = DefaultRootWindow(display);
        XSetWindowBackground(display, root, BlackPixel(display, DefaultScreen(display)));
        XClearWindow(display, root);
        XSelectInput(display, root, SubstructureNotifyMask);
        // A window that goes away between its event and a look at it is not an error here.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSync(display, False);
    }
    ~Watcher() {
        if (display != nullptr) XCloseDisplay(display);
    }

    // Whether each of a few rows across the part of the window on the screen holds a pixel that
    // is not black near its right end.
    bool Painted(Window window) {
        XWindowAttributes attributes;
        Window child;
        int x = 0, y = 0;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
            attributes.width <= 100 || attributes.height <= 100 ||
            !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
            return false;
        const int width = std::min(attributes.width, DisplayWidth(display, DefaultScreen(display)) - x);
        const int height = std::min(attributes.height, DisplayHeight(display, DefaultScreen(display)) - y);
        for (int i = 1; i < 8 && width > 0; ++i) {
            XImage* row = XGetImage(display, window, 0, height * i / 8, static_cast<unsigned>(width), 1, AllPlanes,
                                    ZPixmap);
            if (row == nullptr) return false;
            // A frame of the window's full size reaches its right edge; a layout painted at an
            // earlier, smaller size does not.
            bool painted = false;
            for (int column = width - width / 16; column < width && !painted; ++column)
                painted = (XGetPixel(row, column, 0) & 0xFFFFFF) != 0;
            XDestroyImage(row);
            if (!painted) return false;
            if (i == 7) {
                lastSize[0] = attributes.width;
                lastSize[1] = attributes.height;
                // FIRST_FRAME_PPM=<file> keeps the frame that stopped the clock, to look at.
                if (const char* file = getenv("FIRST_FRAME_PPM")) Save(window, width, height, file);
                return true;
            }
        }
        return false;
    }

    void Save(Window window, int width, int height, const char* file) {
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) return;
        std::ofstream out(file, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                out.put(static_cast<char>(pixel >> 16)).put(static_cast<char>(pixel >> 8)).put(static_cast<char>(pixel));
            }
        XDestroyImage(image);
    }

    /// Starts the program and returns the milliseconds until one of its mapped windows larger
    /// than 100 x 100 shows a painted pixel; the program is then killed. Negative when none did
    /// within 20 s. `size` receives that window's size.
    double TimeToFirstFrame(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                            int* size = nullptr, const std::function<void(pid_t)>& whileShown = {}) {
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent stale;
            XNextEvent(display, &stale);
        }
        std::vector<char*> argv, envp;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const Clock::time_point start = Clock::now();
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
        std::vector<Window> mapped;
        double elapsed = -1;
        while (elapsed < 0 && Clock::now() - start < std::chrono::seconds(20)) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == MapNotify) mapped.push_back(event.xmap.window);
            }
            for (Window window : mapped) {
                if (Painted(window)) {
                    elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                    break;
                }
            }
            usleep(500);
        }
        if (elapsed >= 0 && whileShown) whileShown(child);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (size != nullptr) {
            size[0] = lastSize[0];
            size[1] = lastSize[1];
        }
        return elapsed;
    }
    int lastSize[2] = {0, 0};
};

Watcher& TheWatcher() {
    static Watcher watcher;
    return watcher;
}

int g_windowSize[2] = {0, 0};

/// What a program needs of this one's environment to reach the X server.
std::vector<std::string> DisplayEnvironment() {
    std::vector<std::string> environment{"PATH=/usr/bin:/bin"};
    for (const char* name : {"DISPLAY", "XAUTHORITY", "HOME", "XDG_RUNTIME_DIR"})
        if (const char* value = getenv(name)) environment.push_back(std::string(name) + "=" + value);
    return environment;
}

/// The program's environment on a fresh root of the demo site.
std::vector<std::string> ProgramEnvironment(DemoSite& site, int run) {
    const fs::path root = site.dir / ("root" + std::to_string(run));
    fs::create_directories(root);
    std::vector<std::string> environment = DisplayEnvironment();
    environment.insert(environment.end(), {"VELTRANE_ROOT=" + root.string(), "VELTRANE_SERVER=" + site.base,
                                           "VELTRANE_CA_FILE=" + (site.data / "ca.pem").string(),
                                           "VELTRANE_UPDATE_KEY=" + ReadAll(site.data / "update_key.txt")});
    return environment;
}

/// User plus system processor time of a process, in seconds.
double ProcessorSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int g_programRuns = 0;
double g_idleSeconds[2] = {-1, -1};  // software, OpenGL

void BM_ProgramFirstFrame(benchmark::State& state) {
    Watcher& watcher = TheWatcher();
    if (watcher.display == nullptr) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    DemoSite& site = TheSite();
    for (auto _ : state) {
        const std::vector<std::string> environment = ProgramEnvironment(site, g_programRuns++);
        const double ms = watcher.TimeToFirstFrame({VELTRANE_PROGRAM}, environment, g_windowSize);
        if (ms < 0) {
            state.SkipWithError("the program showed no painted window");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
}
BENCHMARK(BM_ProgramFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_MinimalSdlWindowFirstFrame(benchmark::State& state) {
    Watcher& watcher = TheWatcher();
    if (watcher.display == nullptr || g_windowSize[0] == 0) {
        state.SkipWithError("the program's window size is not known");
        return;
    }
    const std::vector<std::string> environment = DisplayEnvironment();
    for (auto _ : state) {
        const double ms = watcher.TimeToFirstFrame({MINIMAL_SDL_WINDOW, std::to_string(g_windowSize[0]),
                                                    std::to_string(g_windowSize[1])},
                                                   environment);
        if (ms < 0) {
            state.SkipWithError("the minimal window showed nothing");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
}
BENCHMARK(BM_MinimalSdlWindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The idle window's processor time over 10 s; argument 1 forces OpenGL (on the X server's
// software rasteriser, with a few threads of its own as the tests run it).
void BM_ProgramIdleTenSeconds(benchmark::State& state) {
    Watcher& watcher = TheWatcher();
    if (watcher.display == nullptr) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    const bool openGL = state.range(0) != 0;
    for (auto _ : state) {
        std::vector<std::string> environment = ProgramEnvironment(TheSite(), g_programRuns++);
        if (openGL) environment.insert(environment.end(), {"VELTRANE_FORCE_OPENGL=1", "LP_NUM_THREADS=2"});
        double seconds = -1;
        watcher.TimeToFirstFrame({VELTRANE_PROGRAM}, environment, nullptr, [&seconds](pid_t child) {
            usleep(2000 * 1000);  // the catalogue read and the first layouts settle
            const double before = ProcessorSeconds(child);
            usleep(10000 * 1000);
            seconds = ProcessorSeconds(child) - before;
        });
        if (seconds < 0) {
            state.SkipWithError("the program showed no painted window");
            return;
        }
        g_idleSeconds[openGL ? 1 : 0] = seconds;
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ProgramIdleTenSeconds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    RunAndCompare(argc, argv, "start to first frame", "SDL2",
                  {{"manager window, demo data", "BM_ProgramFirstFrame/iterations:5/manual_time",
                    "BM_MinimalSdlWindowFirstFrame/iterations:5/manual_time", "<= 2"}});
    std::printf("window size %d x %d\n", g_windowSize[0], g_windowSize[1]);
    std::printf("\nidle window, processor s per 10 s (goal < 0.1): software %.3f, OpenGL %.3f\n", g_idleSeconds[0],
                g_idleSeconds[1]);
    return 0;
}
