#pragma once
// For the benchmarks that start the real program under an X server: a connection that watches for
// its first painted window, the environment it needs to reach the server, and a process's
// processor time and peak memory.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace benchx {

using Clock = std::chrono::steady_clock;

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
                lastWindow = window;
                lastPlace[0] = x;
                lastPlace[1] = y;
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
    /// The window that stopped the clock last, and its place on the screen.
    Window lastWindow = 0;
    int lastPlace[2] = {0, 0};
};

/// What a program needs of this one's environment to reach the X server.
inline std::vector<std::string> DisplayEnvironment() {
    std::vector<std::string> environment{"PATH=/usr/bin:/bin"};
    for (const char* name : {"DISPLAY", "XAUTHORITY", "HOME", "XDG_RUNTIME_DIR"})
        if (const char* value = getenv(name)) environment.push_back(std::string(name) + "=" + value);
    return environment;
}

/// User plus system processor time of a process, in seconds.
inline double ProcessorSeconds(pid_t pid) {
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

/// The process's peak resident memory (VmHWM) in MB; negative when it cannot be read.
inline double PeakResidentMegabytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

}  // namespace benchx
