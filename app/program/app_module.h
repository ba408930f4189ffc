#pragma once
// The program's module and its entry. The entry registers one AppModule under the empty name,
// hands it the arguments, runs it and returns its result as the process exit code; at exit the
// registry is emptied (the module's destructor ends the GUI and the framework) and the library
// shut down. Run is the program's body: data folder, GPU setting, log, single instance, options,
// then the manager window run modally, a silent wait for its worker, or the launch of a prepared
// setup.
//
// Exit codes: 0 done (also "--help"), 1 another instance runs or a silent run outlived its time
// limit, 2 a silent run found itself OFFLINE, 3 "/help", 5 a failure reached the run (or a
// silent run failed), -1 (255 to the shell) a failure outside it.
//
// Main (GUI) thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/array.h"
#include "core/base/ystring.h"
#include "gui/startup/windows_module.h"

namespace veltrane::inline app {

class ManagerWindow;
class SingleInstanceLock;
struct RunState;

/// Drives the manager window in a user's place (the demo does): `beforeWindow` runs once the GUI
/// has started, before the window is built, with the run state the window is to get (its data
/// folder; a modal-run hook installed there answers the boxes the start asks); `run`, when set,
/// replaces the window's modal run and must close the window before it returns. Main (GUI)
/// thread.
struct ManagerWindowDriver {
    std::function<void(const RunState&)> beforeWindow;
    std::function<void(ManagerWindow&)> run;
};

class AppModule : public YWindowsModule {
public:
    /// Starts the framework and the GUI (YWindowsModule); the single-instance lock is not taken
    /// yet. Throws what the framework start throws.
    explicit AppModule(ManagerWindowDriver driver = {});
    ~AppModule() override;

    /// The run routine (run_routine.cpp); returns the exit code. Reports its own failures (a box,
    /// or the log in a silent run) and returns 5 for them; only a failure before the options are
    /// read (the log cannot be created) leaves it as a YException.
    int32_t Run() override;

    /// The single-instance lock, held from the options until Run returns.
    SingleInstanceLock& SingleInstanceMutex() { return *singleInstanceMutex_; }

private:
    std::unique_ptr<SingleInstanceLock> singleInstanceMutex_;
    ManagerWindowDriver driver_;
};

/// Shows the text in a warning box without owner (standard error here); while it shows, the
/// GUI's frame tick does nothing.
void ShowExceptionMessage(const YString& text);

/// The arguments of a start as the module receives them: argv[1] onwards, each whole, as UTF-8;
/// with none, the program's own path alone.
YArray<YString> ProgramArguments(int argc, const char* const* argv, const YString& programPath);

/// The program's entry: every service of the framework is installed (InstallProgramServices), a
/// silent run is made headless before the GUI starts, then the module runs (RunModuleProgram) with
/// the driver, if any. Never throws; a failure outside the run
/// gives -1.
int32_t RunVeltrane(int argc, const char* const* argv, ManagerWindowDriver driver = {});

/// The time a silent run waits for its worker before it gives up with exit code 1: five hours.
inline constexpr int64_t kSilentRunLimitMs = 18000000;

/// The silent wait: sleeps 100 ms at a time until workerRunning says no (true) or the limit is
/// reached (false). `sleep` is how the wait passes time (null: the real clock; tests count).
bool WaitForWorkerEnd(const std::function<bool()>& workerRunning, const std::function<void(int32_t)>& sleep,
                      int64_t limitMs = kSilentRunLimitMs);

/// What the end of a silent run depends on, read from the manager window.
struct SilentRunState {
    /// Whether the window started its worker (it does not when it set an exit code or found
    /// nothing to do).
    bool workerStarted = false;
    /// The window's exit code: 2 OFFLINE, 5 once a run failed. Read only while no worker runs.
    std::function<int32_t()> exitCode;
    bool databaseLoaded = true;    // the installer database has content
    bool definitionLoaded = true;  // the installer definition has content
    bool uninstall = false;        // "/uninstall"
    std::function<bool()> workerRunning;
    /// The worker's last exit code once it ended (-1: it failed).
    std::function<int32_t()> workerEnd;
    std::function<void(int32_t)> sleep;
    int64_t limitMs = kSilentRunLimitMs;
};

/// The exit code of a silent run. The window's own code when it set one without a worker (2:
/// OFFLINE); 5 at once when an install finds no installer definition or no installer database
/// (0 when uninstalling: nothing known, nothing to remove); 0 without a worker (nothing to do);
/// else the wait for the worker: 5 when it failed or a run failed, 0 when it ended well, 1 when
/// it still runs at the limit.
int32_t SilentRunResult(const SilentRunState& state);

}  // namespace veltrane::inline app
