/*
 * Runs a private Xvfb as a child process, and reads its screen and feeds it input over one Xlib
 * connection. The constructor learns the display number through a pipe and then connects; an empty
 * SkipReason is the condition for using any other method that touches the display. Input goes in
 * through XTest and ends in XSync, so the server has taken it on return, while the window's
 * program may still have to handle it. DisplayOverride separately points the environment at such a
 * display.
 */
#include "tests/gui/window/xvfb_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace windowtest {
namespace {
Display* X(void* display) { return static_cast<Display*>(display); }

// While the session looks at other clients' windows, one may be destroyed between the listing and
// the look (BadWindow): that window is simply no longer shown. Xlib's own handler would end the
// test process, leaving its Xvfb behind; errors of other connections go to the handler before.
Display* g_lookingAt = nullptr;
// Set together with g_lookingAt for the length of one look. Both are process-wide, so two sessions
// must not look at the same time.
XErrorHandler g_handlerBefore = nullptr;

int DropErrorsOfTheLook(Display* display, XErrorEvent* error) {
    // The return value means nothing to Xlib; returning at all is what keeps the process alive.
    if (display == g_lookingAt) return 0;
    return g_handlerBefore != nullptr ? g_handlerBefore(display, error) : 0;
}
}  // namespace

XvfbSession::XvfbSession(const std::string& screen) {
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
        skipReason_ = "Xvfb is not installed";
        return;
    }
    // Xvfb picks a free display number itself and writes it to the pipe.
    int fds[2];
    if (pipe(fds) != 0) {
        skipReason_ = "no pipe for Xvfb";
        return;
    }
    // The child inherits the write end under the same number, so the number can be passed as text.
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, "/usr/bin/Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ);
    // The parent's copy must go, or the read below would see no end of file if Xvfb died early,
    // and would sit out the timeout.
    close(fds[1]);
    std::string number;
    if (spawned == 0) {
        // Bytes are read singly up to the newline, each with its own limit of ten seconds: "99"
        // and a newline give the name ":99".
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    }
    close(fds[0]);
    if (spawned != 0) {
        skipReason_ = "could not start Xvfb";
        return;
    }
    // Stored even if the connection then fails, so the destructor still stops the server.
    pid_ = pid;
    if (!number.empty()) {
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
    }
    if (display_ == nullptr) skipReason_ = "Xvfb did not answer";
}

XvfbSession::~XvfbSession() {
    // Closed before the server is killed: closing talks to the server, and Xlib ends the process
    // when a connection is lost.
    if (display_ != nullptr) XCloseDisplay(X(display_));
    if (pid_ != 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::vector<uint32_t> XvfbSession::Grab(int32_t x, int32_t y, int32_t width, int32_t height) {
    std::vector<uint32_t> out;
    // The rectangle must lie within the screen; otherwise X answers BadMatch, which Xlib's default
    // handler turns into the end of the process.
    XImage* image = XGetImage(X(display_), DefaultRootWindow(X(display_)), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    // Row by row from the top, so pixel (col, row) is at index row * width + col.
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

void XvfbSession::Press(int32_t button) {
    XTestFakeButtonEvent(X(display_), static_cast<unsigned>(button), True, 0);
    XSync(X(display_), False);
}

void XvfbSession::Release(int32_t button) {
    XTestFakeButtonEvent(X(display_), static_cast<unsigned>(button), False, 0);
    XSync(X(display_), False);
}

void XvfbSession::TypeLetter(char letter) {
    // Only the key is pressed, without Shift: 'A' finds the same key as 'a' and arrives in lower
    // case.
    KeyCode code = XKeysymToKeycode(X(display_), XStringToKeysym(std::string(1, letter).c_str()));
    XTestFakeKeyEvent(X(display_), code, True, 0);
    XTestFakeKeyEvent(X(display_), code, False, 0);
    XSync(X(display_), False);
}

void XvfbSession::TypeKey(const char* name, bool shift) {
    const KeyCode code = XKeysymToKeycode(X(display_), XStringToKeysym(name));
    const KeyCode shiftCode = XKeysymToKeycode(X(display_), XK_Shift_L);
    // Shift goes down before the key and up after it, so it applies to this key and does not stay
    // held for later input.
    if (shift) XTestFakeKeyEvent(X(display_), shiftCode, True, 0);
    XTestFakeKeyEvent(X(display_), code, True, 0);
    XTestFakeKeyEvent(X(display_), code, False, 0);
    if (shift) XTestFakeKeyEvent(X(display_), shiftCode, False, 0);
    XSync(X(display_), False);
}

bool XvfbSession::CurrentCursor(Cursor& cursor) {
    int event = 0;
    int error = 0;
    if (!XFixesQueryExtension(X(display_), &event, &error)) return false;
    XFixesCursorImage* image = XFixesGetCursorImage(X(display_));
    if (image == nullptr) return false;
    cursor.width = image->width;
    cursor.height = image->height;
    cursor.hotX = image->xhot;
    cursor.hotY = image->yhot;
    // XFixes stores each 32-bit pixel in an unsigned long, so the values are narrowed one by one;
    // a plain memory copy would be wrong where long has 64 bits.
    cursor.pixels.assign(image->pixels, image->pixels + static_cast<size_t>(image->width) * image->height);
    XFree(image);
    return true;
}

int32_t XvfbSession::ShownTopLevelWindows() {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(X(display_), DefaultRootWindow(X(display_)), &root, &parent, &children, &count)) return 0;
    // Errors of earlier requests arrive here, while the earlier handler is still in place, and are
    // not swallowed by the look.
    XSync(X(display_), False);
    g_lookingAt = X(display_);
    g_handlerBefore = XSetErrorHandler(DropErrorsOfTheLook);
    int32_t shown = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A window destroyed since the listing makes the call return 0 and is not counted.
        if (XGetWindowAttributes(X(display_), children[i], &attributes) && attributes.map_state == IsViewable) ++shown;
    }
    // Errors still under way must arrive before the handler is put back.
    XSync(X(display_), False);
    XSetErrorHandler(g_handlerBefore);
    g_lookingAt = nullptr;
    if (children != nullptr) XFree(children);
    return shown;
}

DisplayOverride::DisplayOverride(const std::string& name) {
    const char* old = getenv("DISPLAY");
    had_ = old != nullptr;
    // Copied, because setenv may invalidate the pointer from getenv. had_ keeps an unset variable
    // apart from an empty one.
    if (had_) old_ = old;
    setenv("DISPLAY", name.c_str(), 1);
}

DisplayOverride::~DisplayOverride() {
    // Nested overrides must end in reverse order, or an outer value would be replaced by an inner
    // one.
    if (had_) setenv("DISPLAY", old_.c_str(), 1);
    else unsetenv("DISPLAY");
}

}  // namespace windowtest

// SDL starts D-Bus for the desktop's services; libdbus keeps one block for the whole process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
