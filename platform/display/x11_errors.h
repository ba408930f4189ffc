#pragma once
// The process's X error handler while X11 windows are in use. Xlib's own handler ends the process
// on any error; two kinds are harmless here and are dropped: every error on the OpenGL drawing's
// own connection (its requests may name a window the window server has just destroyed), and a
// BadWindow for SendEvent (SDL's wake-up message, sent on a connection of its own, can reach a
// window destroyed a moment before). Every other error goes to the handler there was before.

namespace veltrane::platform::display {

/// Installs the handler once; any thread. `ownConnection` (a Display*, may be null) is the
/// OpenGL drawing's connection whose errors are dropped; a later call replaces it.
void FilterX11Errors(void* ownConnection);

}  // namespace veltrane::platform::display
