#include "tests/gui/window/xvfb_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

extern char** environ;

namespace windowtest {
namespace {
Display* X(void* display) { return static_cast<Display*>(display); }
}  // namespace

XvfbSession::XvfbSession() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
        skipReason_ = "Xvfb is not installed";
        return;
    }
    for (int n = 77; n < 200 && display_ == nullptr; ++n) {
        if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
            std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
            continue;
        std::string name = ":" + std::to_string(n);
        const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, "/usr/bin/Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) break;
        for (int tries = 0; tries < 100; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (Display* d = XOpenDisplay(name.c_str())) {
                display_ = d;
                break;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = 0;  // another server took the number first
                break;
            }
        }
        if (display_ != nullptr) {
            pid_ = pid;
            name_ = name;
        } else if (pid != 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    if (display_ == nullptr) skipReason_ = "could not start Xvfb";
}

XvfbSession::~XvfbSession() {
    if (display_ != nullptr) XCloseDisplay(X(display_));
    if (pid_ != 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::vector<uint32_t> XvfbSession::Grab(int32_t x, int32_t y, int32_t width, int32_t height) {
    std::vector<uint32_t> out;
    XImage* image = XGetImage(X(display_), DefaultRootWindow(X(display_)), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t col = 0; col < width; ++col)
            out.push_back(static_cast<uint32_t>(XGetPixel(image, col, row) & 0xFFFFFF));
    XDestroyImage(image);
    return out;
}

void XvfbSession::MovePointer(int32_t x, int32_t y) {
    XTestFakeMotionEvent(X(display_), 0, x, y, 0);
    XSync(X(display_), False);
}

void XvfbSession::Click(int32_t button) {
    XTestFakeButtonEvent(X(display_), static_cast<unsigned>(button), True, 0);
    XTestFakeButtonEvent(X(display_), static_cast<unsigned>(button), False, 0);
    XSync(X(display_), False);
}

void XvfbSession::TypeLetter(char letter) {
    KeyCode code = XKeysymToKeycode(X(display_), XStringToKeysym(std::string(1, letter).c_str()));
    XTestFakeKeyEvent(X(display_), code, True, 0);
    XTestFakeKeyEvent(X(display_), code, False, 0);
    XSync(X(display_), False);
}

}  // namespace windowtest

// SDL starts D-Bus for the desktop's services; libdbus keeps one block for the whole process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
