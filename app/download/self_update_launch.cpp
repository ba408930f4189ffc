#include "app/download/self_update_launch.h"

#include "app/download/self_update.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "platform/file_system.h"

namespace veltrane::inline app {

void LaunchSelfUpdate(const SelfUpdateState& state, const SetupLauncher& launcher) {
    // The check clears upToDate only once the setup at setupPath has verified.
    if (state.upToDate || state.setupPath.IsEmpty())
        throw YException(YString(), YString("No verified setup is prepared."), YException::kGeneral);
    YArray<YString> arguments;
    arguments.Append_String(YString("/silent"));
    arguments.Append_String(YString("/run"));
    WriteToLog(YString("Launching new Veltrane setup for update."));
    // A download is written without the execute permission; the verified setup needs it.
    veltrane::platform::MakeExecutable(ToNative(state.setupPath));
    if (launcher) launcher(state.setupPath, arguments);
    else YFile::Execute(state.setupPath, &arguments, YString(), false, false);
    WriteToLog(YString("Launched new Veltrane setup for update."));
}

}  // namespace veltrane::inline app
