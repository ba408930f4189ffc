#include "app/program/app_module.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "app/run/manager_log.h"
#include "app/program/command_line.h"
#include "app/program/program_services.h"
#include "app/program/single_instance.h"
#include "core/text/utf8_codec.h"
#include "platform/module_services.h"
#include "xml/module/module.h"

namespace veltrane::inline app {

AppModule::AppModule(ManagerWindowDriver driver)
    : singleInstanceMutex_(std::make_unique<SingleInstanceLock>()), driver_(std::move(driver)) {}

AppModule::~AppModule() = default;

void ShowExceptionMessage(const YString& text) { ShowSystemMessageBox(text); }

YArray<YString> ProgramArguments(int argc, const char* const* argv, const YString& programPath) {
    YArray<YString> arguments;
    for (int i = 1; i < argc; ++i) arguments.Append_String(FromNative(argv[i]));
    if (arguments.Count() == 0) arguments.Append_String(programPath);
    return arguments;
}

int32_t RunVeltrane(int argc, const char* const* argv, ManagerWindowDriver driver) {
    try {
        // Every service slot of the framework is filled before the module starts.
        InstallProgramServices();

        const YString program = FromNative(veltrane::platform::ModuleFilePath());
        const YArray<YString> arguments = ProgramArguments(argc, argv, program);
        // The window server is chosen when the module starts the GUI, before Run reads anything.
        YWindowsModule::SetSilentRun(AnySilentOption(arguments));
        return RunModuleProgram(
            YString(), [&driver] { return std::unique_ptr<YModule>(std::make_unique<AppModule>(std::move(driver))); },
            arguments);
    } catch (const std::exception& error) {
        ShowExceptionMessage(FromNative(error.what()));
    } catch (...) {
        ShowExceptionMessage(YString("SYSTEM EXCEPTION! veltrane"));
    }
    return -1;
}

bool WaitForWorkerEnd(const std::function<bool()>& workerRunning, const std::function<void(int32_t)>& sleep,
                      int64_t limitMs) {
    int64_t waited = 0;
    for (;;) {
        if (sleep) sleep(100);
        else std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!workerRunning()) return true;
        waited += 100;
        if (waited >= limitMs) return false;
    }
}

int32_t SilentRunResult(const SilentRunState& state) {
    if (!state.workerStarted && state.exitCode() > 0) return state.exitCode();
    // Without the catalogue nothing can be installed: the worker would wait for work that never
    // comes, and a run that installed nothing is no success.
    if (!state.uninstall && (!state.definitionLoaded || !state.databaseLoaded)) {
        WriteToLog(YString(!state.definitionLoaded
                               ? "\nThe installer definition could not be loaded; nothing was installed."
                               : "\nThe installer database could not be loaded; nothing was installed."));
        WriteToLog(YString("\nClosing the Veltrane, error code: 5"));
        return 5;
    }
    if (!state.workerStarted) return 0;
    if (!state.databaseLoaded) return 0;
    if (!WaitForWorkerEnd(state.workerRunning, state.sleep, state.limitMs)) return 1;
    // The worker has ended: what it wrote is settled.
    if (state.workerEnd() == -1 || state.exitCode() != 0) return 5;
    return 0;
}

}  // namespace veltrane::inline app
