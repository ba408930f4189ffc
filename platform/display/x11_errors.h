#pragma once
// The process's X error handler while X11 windows are in use. Xlib's own handler ends the process
// on any error; two kinds are harmless here and are dropped: every error on the OpenGL drawing's
// own connection (its requests may name a window the window server has just destroyed), and a
// BadWindow for SendEvent (a message to a window destroyed a moment before; SDL sent its wake-ups
// so before the display thread woke itself). The second kind is counted: no window road should
// cause it any more, and the display tests check that none does. A third kind is dropped too: a
// BadWindow or BadDrawable naming one of the process's own windows (OwnX11Window), which another
// client may destroy at any time; the requests made until the display thread reads that it is
// gone fail so. Every other error goes to the handler there was before.

#include <cstdint>

namespace veltrane::platform::display {

/// Installs the handler, again when another one took its place meanwhile; any thread.
/// `ownConnection` (a Display*, may be null) is the OpenGL drawing's connection whose errors are
/// dropped; a later call replaces it.
void FilterX11Errors(void* ownConnection);

/// Names a window of the process (an X window id): the errors of its being gone are dropped.
/// Any thread.
void OwnX11Window(unsigned long window);

/// How many BadWindow errors of SendEvent the handler has dropped since the process started.
int64_t DroppedSendEventErrors();

}  // namespace veltrane::platform::display
