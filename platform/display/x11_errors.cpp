#include "platform/display/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <mutex>
#include <set>

namespace veltrane::platform::display {
namespace {

std::atomic<Display*> g_own{nullptr};
int (*g_previous)(Display*, XErrorEvent*) = nullptr;
std::atomic<int64_t> g_droppedSendEvents{0};
std::mutex g_ownMutex;
std::set<unsigned long> g_ownWindows;  // every id a window of the process had

bool OwnWindow(unsigned long window) {
    std::lock_guard hold(g_ownMutex);
    return g_ownWindows.count(window) != 0;
}

int Filter(Display* display, XErrorEvent* event) {
    if (display == g_own.load()) return 0;
    if (event->request_code == X_SendEvent && event->error_code == BadWindow) {
        g_droppedSendEvents.fetch_add(1);
        return 0;
    }
    if ((event->error_code == BadWindow || event->error_code == BadDrawable) && OwnWindow(event->resourceid)) return 0;
    // A graphics context made on a window another client had destroyed was never made (that
    // BadDrawable is dropped above), so freeing it fails; freeing changes nothing either way.
    if (event->request_code == X_FreeGC && event->error_code == BadGC) return 0;
    return g_previous != nullptr ? g_previous(display, event) : 0;
}

}  // namespace

void FilterX11Errors(void* ownConnection) {
    // Installed again when someone put another handler in its place meanwhile (SDL, when it
    // quits, puts back the handler it found at its start).
    static std::mutex installing;
    {
        std::lock_guard hold(installing);
        int (*const current)(Display*, XErrorEvent*) = XSetErrorHandler(&Filter);
        if (current != &Filter) g_previous = current;
    }
    if (ownConnection != nullptr) g_own.store(static_cast<Display*>(ownConnection));
}

void OwnX11Window(unsigned long window) {
    std::lock_guard hold(g_ownMutex);
    g_ownWindows.insert(window);
}

int64_t DroppedSendEventErrors() { return g_droppedSendEvents.load(); }

}  // namespace veltrane::platform::display
