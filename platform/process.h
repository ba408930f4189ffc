#pragma once
// Starting other programs. Arguments travel as a vector straight to the program: nothing is
// joined, quoted or read by a shell.
#include <string>
#include <vector>

namespace veltrane::platform {

/// Starts the program at an absolute path with the arguments (argv[0] is the path itself).
/// With wait, blocks until it ends and stores its exit status in exitCode (128 + the signal
/// number when a signal ended it); without wait the child is reaped in the background.
/// A non-empty working folder becomes the child's current folder (set in the child only; this
/// process's stays). Returns 0 or the errno of the failed start (ENOENT, EACCES, ENOEXEC ...).
int SpawnProgram(const std::string& absolutePath, const std::vector<std::string>& arguments, bool wait, int& exitCode,
                 const std::string& workingFolder = std::string());

/// This process's id.
int ProcessId();

/// Whether a process with the id exists (also one of another user, or one that has ended and
/// waits to be reaped).
bool ProcessExists(int id);

/// Hands an address to the desktop's opener (xdg-open, found on PATH) without waiting.
/// The caller checks what it passes; returns 0 or the errno of the failed start.
int OpenWithDesktop(const std::string& address);

}  // namespace veltrane::platform
