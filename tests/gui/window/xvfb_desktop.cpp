/*
 * Inspects an X display over a connection of its own and starts a window manager on it. The probe
 * climbs or descends the window tree to get from a client window to its frame or from a title to a
 * window, and reads the rest from attributes and properties. Its methods use the connection
 * unchecked, so Connected must be true first. Requests end in XSync, which means that the server
 * has processed them, not that the receiving program has acted. WindowManagerProcess polls through
 * such a probe until the manager is ready.
 */
#include "tests/gui/window/xvfb_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace windowtest {
namespace {

Display* Dpy(void* display) { return static_cast<Display*>(display); }

// A 32-bit client message about `window` of the given type, its first datum `first` and the time
// now, sent to `target` with the mask and flushed.
void SendClientMessage(Display* display, Window target, uint64_t window, long mask, const char* type, long first) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, target, False, mask, &event);
    XSync(display, False);
}

// Prefers the UTF-8 title and falls back to WM_NAME when that is missing or empty. The length of
// 1024 counts 32-bit units, so up to 4096 bytes are read.
std::string TitleOf(Display* display, ::Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    if (!title.empty()) return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

::Window Search(Display* display, ::Window under, const std::string& title) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    ::Window found = 0;
    // The unsigned index is tested before it is lowered: with three children the loop visits 2, 1,
    // 0 and stops without wrapping. A match ends it early, yet the list is still freed below.
    for (unsigned int i = count; i-- > 0 && found == 0;) {  // top of the stack first
        XWindowAttributes attributes;
        // A window that is not viewable has no viewable descendants, so its whole subtree can be
        // skipped. A window that vanished since the listing is skipped too if the call returns
        // failure.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        // The window is compared before its children, so an outer window with the same title wins
        // over the one inside it.
        if (TitleOf(display, children[i]) == title) found = children[i];
        else found = Search(display, children[i], title);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// Gives an empty list when the property is missing, has another type or is not in 32-bit format.
// At most 65536 values are read; a longer property is cut there.
std::vector<long> Cardinals(Display* display, ::Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 16, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands out 32-bit items as an array of C long, 8 bytes each on 64-bit Linux, so
        // reading them as int32_t would give wrong values.
        const long* values = reinterpret_cast<const long*>(data);
        out.assign(values, values + count);
    }
    if (data != nullptr) XFree(data);
    return out;
}

}  // namespace

// XOpenDisplay gives null on failure; Connected reports that, and the destructor then has nothing
// to close.
DesktopProbe::DesktopProbe(const std::string& display) { display_ = XOpenDisplay(display.c_str()); }

DesktopProbe::~DesktopProbe() {
    if (display_ != nullptr) XCloseDisplay(Dpy(display_));
}

uint64_t DesktopProbe::FindWindow(const std::string& title) {
    return Search(Dpy(display_), DefaultRootWindow(Dpy(display_)), title);
}

DesktopRect DesktopProbe::Geometry(uint64_t window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(Dpy(display_), window, &attributes)) return {};
    int x = 0, y = 0;
    ::Window child = 0;
    // The x and y among the attributes are relative to the parent, which is the frame once a
    // manager has reparented the window. Translating the window's own origin to the root gives the
    // place on the screen.
    XTranslateCoordinates(Dpy(display_), window, DefaultRootWindow(Dpy(display_)), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

DesktopRect DesktopProbe::OuterGeometry(uint64_t window) {
    ::Window current = window;
    const ::Window rootWindow = DefaultRootWindow(Dpy(display_));
    // Climbs one parent at a time. For a client in a frame on the root, the first round moves to
    // the frame and the second stops there, its parent being the root. A parent of 0 means that
    // the window passed in was the root itself.
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(Dpy(display_), current, &root, &parent, &children, &count)) break;
        if (children != nullptr) XFree(children);
        if (parent == rootWindow || parent == 0) break;
        current = parent;
    }
    return Geometry(current);
}

std::vector<int64_t> DesktopProbe::FrameExtents(uint64_t window) {
    const std::vector<long> values = Cardinals(Dpy(display_), window, "_NET_FRAME_EXTENTS");
    return {values.begin(), values.end()};
}

DesktopRect DesktopProbe::IconSize(uint64_t window) {
    const std::vector<long> icon = Cardinals(Dpy(display_), window, "_NET_WM_ICON");
    // The property starts with width and height, followed by one value per pixel: a 32 by 32 icon
    // needs 2 + 1024 = 1026 values. The first test also guards the reads of the two sizes.
    if (icon.size() < 2 || icon.size() < 2 + static_cast<size_t>(icon[0] * icon[1])) return {};
    return {0, 0, static_cast<int32_t>(icon[0]), static_cast<int32_t>(icon[1])};
}

std::string DesktopProbe::Title(uint64_t window) { return TitleOf(Dpy(display_), window); }

DesktopRect DesktopProbe::WorkArea() {
    const std::vector<long> area = Cardinals(Dpy(display_), DefaultRootWindow(Dpy(display_)), "_NET_WORKAREA");
    // The property holds four values per desktop, so with two desktops there are eight and the
    // first four are used. Without the property the whole screen is taken.
    if (area.size() >= 4) {
        return {static_cast<int32_t>(area[0]), static_cast<int32_t>(area[1]), static_cast<int32_t>(area[2]),
                static_cast<int32_t>(area[3])};
    }
    Screen* screen = DefaultScreenOfDisplay(Dpy(display_));
    return {0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
}

uint64_t DesktopProbe::Focus() {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(Dpy(display_), &focus, &revert);
    // PointerRoot is a marker, not a window, and is turned into 0; None already is 0.
    return focus == PointerRoot ? 0 : focus;
}

bool DesktopProbe::HasWindowManager() {
    // The manager selection is named by screen number: WM_S0 for screen 0.
    const std::string name = "WM_S" + std::to_string(DefaultScreen(Dpy(display_)));
    return XGetSelectionOwner(Dpy(display_), XInternAtom(Dpy(display_), name.c_str(), False)) != None;
}

void DesktopProbe::RequestClose(uint64_t window) {
    Display* display = Dpy(display_);
    // With an empty event mask the X server delivers the event to the client that created the
    // window, so the request reaches the program directly and not the manager.
    SendClientMessage(display, window, window, NoEventMask, "WM_PROTOCOLS",
                      static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False)));
}

bool DesktopProbe::IsShown(uint64_t window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(Dpy(display_), window, &attributes) && attributes.map_state == IsViewable;
}

void DesktopProbe::Activate(uint64_t window) {
    Display* display = Dpy(display_);
    // Sent to the root with the substructure masks, since the manager listens there; `window` only
    // names the subject of the message.
    SendClientMessage(display, DefaultRootWindow(display), window, SubstructureRedirectMask | SubstructureNotifyMask,
                      "_NET_ACTIVE_WINDOW", 2);  // 2: from a pager or task bar
}

uint64_t DesktopProbe::TransientFor(uint64_t window) {
    ::Window owner = 0;
    return XGetTransientForHint(Dpy(display_), window, &owner) ? owner : 0;
}

std::vector<std::string> DesktopProbe::AtomNames(uint64_t window, const std::string& property) {
    Display* display = Dpy(display_);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<std::string> out;
    // Reads 64 atoms at most. A property of another type or format leaves the list empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, property.c_str(), False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(display, atoms[i]);
            if (name != nullptr) {
                out.emplace_back(name);
                XFree(name);
            }
        }
    }
    if (data != nullptr) XFree(data);
    return out;
}

int32_t DesktopProbe::StackIndex(uint64_t window) {
    Display* display = Dpy(display_);
    const ::Window rootWindow = DefaultRootWindow(display);
    ::Window top = window;
    for (;;) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // A window that cannot be queried on the way up has no place in the order, hence -1 and
        // not the bottom index 0.
        if (!XQueryTree(display, top, &root, &parent, &children, &count)) return -1;
        if (children != nullptr) XFree(children);
        if (parent == rootWindow || parent == 0) break;
        top = parent;
    }
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, rootWindow, &root, &parent, &children, &count)) return -1;
    int32_t index = -1;
    // The root lists only its direct children, so the frame found above is compared, not the
    // client inside it. With children A, B, C and B as the frame, the result is 1.
    for (unsigned int i = 0; i < count; ++i)  // bottom to top
        if (children[i] == top) index = static_cast<int32_t>(i);
    if (children != nullptr) XFree(children);
    return index;
}

void DesktopProbe::RaiseFromOutside(uint64_t window) {
    // When a manager redirects the parent's substructure, the raise reaches it as a request which
    // it may grant or refuse. The XSync below therefore does not prove that the order has changed.
    XRaiseWindow(Dpy(display_), window);
    XSync(Dpy(display_), False);
}

// Each way out other than success sets failure_, so an empty Failure means a running manager that
// has adopted a window.
WindowManagerProcess::WindowManagerProcess(const std::string& program, const std::string& display) {
    if (access(program.c_str(), X_OK) != 0) {
        failure_ = program + " is not installed";
        return;
    }
    std::vector<std::string> environment;
    // The inherited DISPLAY is left out before the new one is added, as with two entries the child
    // could pick up the old one.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*e);
    environment.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    // These pointers borrow from the strings in `environment`, which must not change until the
    // spawn is done.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {program.c_str(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and not -1.
    if (spawned != 0) {
        failure_ = "could not start " + program;
        return;
    }
    // Stored before the wait, so the destructor ends the process even when the manager never
    // becomes ready.
    pid_ = pid;
    DesktopProbe probe(display);
    // 200 rounds of 50 ms make ten seconds; time spent in ManagesANewWindow comes on top.
    for (int32_t waited = 0; waited < 10000; waited += 50) {
        if (probe.Connected() && probe.HasWindowManager()) {
            if (probe.ManagesANewWindow()) return;
            failure_ = program + " took the screen but manages no window";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    failure_ = program + " did not take the screen";
}

bool DesktopProbe::ManagesANewWindow() {
    // A window manager takes the selection before it reads its first events, and a window mapped
    // in between may never be managed (SDL then waits for it to show): a window of its own is
    // mapped, and mapped anew, until the manager gives one WM_STATE.
    Display* display = Dpy(display_);
    const Atom state = XInternAtom(display, "WM_STATE", False);
    // 20 windows, each watched for 25 rounds of 20 ms, make the ten seconds.
    for (int32_t attempt = 0; attempt < 20; ++attempt) {
        XSetWindowAttributes attributes{};
        const ::Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent,
                                              InputOutput, CopyFromParent, 0, &attributes);
        XMapWindow(display, window);
        XSync(display, False);
        bool managed = false;
        for (int32_t waited = 0; waited < 500 && !managed; waited += 20) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // Asking for a property that is not there also returns Success, with the type None.
            // The type therefore decides, not the return value.
            managed = XGetWindowProperty(display, window, state, 0, 2, False, AnyPropertyType, &type, &format, &count,
                                         &after, &data) == Success &&
                      type != None;
            if (data != nullptr) XFree(data);
            if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Comes before the result is returned, so no trial window stays on the display to disturb
        // a test's search or stacking.
        XDestroyWindow(display, window);
        XSync(display, False);
        if (managed) return true;
    }
    return false;
}

WindowManagerProcess::~WindowManagerProcess() {
    // Zero means that nothing was started; kill with pid 0 would signal the test's own process
    // group.
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    // Collects the ended child, so no zombie remains and the manager is gone before the caller
    // goes on.
    waitpid(pid_, nullptr, 0);
}

}  // namespace windowtest
