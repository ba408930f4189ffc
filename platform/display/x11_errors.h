#pragma once
// The process's X error handler while X11 windows are in use. Xlib's own handler ends the process
// on any error; two kinds are harmless here and are dropped: every error on the OpenGL drawing's
// own connection (its requests may name a window the window server has just destroyed), and a
// BadWindow for SendEvent (a message to a window destroyed a moment before; SDL sent its wake-ups
// so before the display thread woke itself). The second kind is counted: no window road should
// cause it any more, and the display tests check that none does. Every other error goes to the
// handler there was before.

#include <cstdint>

namespace veltrane::platform::display {

/// Installs the handler once; any thread. `ownConnection` (a Display*, may be null) is the
/// OpenGL drawing's connection whose errors are dropped; a later call replaces it.
void FilterX11Errors(void* ownConnection);

/// How many BadWindow errors of SendEvent the handler has dropped since the process started.
int64_t DroppedSendEventErrors();

}  // namespace veltrane::platform::display
