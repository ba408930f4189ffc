#pragma once
// What the framework module needs of the system at start-up and shutdown: the network and
// component libraries (nothing to start on Linux; tests can make the start fail), the program
// file, a message box for faults that have no window (standard error here), and the floating-
// point mode of a thread.
#include <cstdint>
#include <string>

namespace veltrane::platform {

/// 0 when the network library started, else the system's error code. Linux needs no start-up;
/// the result is the one a test set (0 by default).
int StartNetworkLibrary();
void StopNetworkLibrary();
/// For tests: the result the following StartNetworkLibrary calls give.
void SetNetworkLibraryStartResult(int result);

/// The component library (nothing on Linux); its result is never examined by the module.
int StartComponentLibrary();
void StopComponentLibrary();

/// The running program's file (/proc/self/exe resolved), or the empty text when unknown.
std::string ModuleFilePath();

/// Shows a warning without an owner window: written to standard error, or handed to the handler
/// a test installed (null restores standard error). Returns when the "box" is closed.
void ShowWarningBox(const std::string& text);
void SetWarningBoxHandler(void (*handler)(const std::string& text));

/// The base address of the maker's web server from $VELTRANE_SERVER, and the CA file that
/// vouches for it from $VELTRANE_CA_FILE (the loopback test server and its test CA); empty
/// when unset.
std::string ServerAddressOverride();
std::string ServerCaFileOverride();

/// True when $VELTRANE_HEADLESS is "1": the user asked for the headless window server.
bool HeadlessRunRequested();

/// Denormals-are-zero, then flush-to-zero, for the calling thread (the SSE control register).
void SetDenormalsAreZeroAndFlushToZero();
/// Both modes off again for the calling thread (subnormal numbers computed and read as such).
void ClearDenormalsAreZeroAndFlushToZero();
/// True when both modes are on for the calling thread.
bool DenormalsAreZeroAndFlushToZero();

}  // namespace veltrane::platform
