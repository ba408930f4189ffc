#include "app/manager/manager_log.h"

#include <mutex>

#include "core/exception.h"
#include "core/time/date_time.h"

// Constructed in this order at start-up and destroyed in the reverse order at exit.
YString ProductName("YVeltrane");
YFileStream LogFile;
YString AddonDownloadFolder;
YString DataFolder;
YArray<YString> SilentPluginList;
YString KernelVersion;
YString LockedFileMessage(
    "<b>Could not rewrite file</b><p><p singleline=1>{0}<p><p>Make sure all applications have been closed. "
    "Try switching off your DAW or restarting your computer and trying again.<p><p>Click <cred>Try again</cred> "
    "to retry installing the file.<p>Click <cred>Ignore</cred> to continue without installing the file.<p>Click "
    "<cred>Cancel</cred> to abort the installation.<p><p>Consider cancelling the installation and running the "
    "installer and installation again. You can also try to use the repair installaton function. If it won't "
    "help, please contact our support.<p><p><i>Error: {1}");

bool SilentMode = false;
bool UninstallMode = false;
bool CloudMode = false;

namespace {

// The GUI thread and the worker both log; a line is written and flushed whole under this lock.
std::mutex& LogLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

void WriteLogLine(YStream& log, const YString& message) {
    try {
        // The stamp and the message go out apart, so an 8-bit message is written as stored.
        YString stamp = YDateTime::Now().ToString();
        stamp.AppendChar(u' ');
        log.WriteText(stamp);
        log.WriteLine(message, false);
        log.Flush();
    } catch (const YException& error) {
        log.Flush();
        YString line("Exception in WriteToLog! ");
        line.Append(error.Message());
        log.WriteLine(line, false);
        log.Flush();
    }
}

void WriteToLog(const YString& message) {
    std::lock_guard<std::mutex> hold(LogLock());
    if (!LogFile.IsOpen()) return;
    WriteLogLine(LogFile, message);
}
