#include "platform/display/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <mutex>

namespace veltrane::platform::display {
namespace {

std::atomic<Display*> g_own{nullptr};
int (*g_previous)(Display*, XErrorEvent*) = nullptr;
std::atomic<int64_t> g_droppedSendEvents{0};

int Filter(Display* display, XErrorEvent* event) {
    if (display == g_own.load()) return 0;
    if (event->request_code == X_SendEvent && event->error_code == BadWindow) {
        g_droppedSendEvents.fetch_add(1);
        return 0;
    }
    return g_previous != nullptr ? g_previous(display, event) : 0;
}

}  // namespace

void FilterX11Errors(void* ownConnection) {
    static std::once_flag installed;
    std::call_once(installed, [] { g_previous = XSetErrorHandler(&Filter); });
    if (ownConnection != nullptr) g_own.store(static_cast<Display*>(ownConnection));
}

int64_t DroppedSendEventErrors() { return g_droppedSendEvents.load(); }

}  // namespace veltrane::platform::display
