#pragma once
// The manager's log ("log.txt" in the data folder), with the run state's texts it is kept beside
// (run_state.h). The log is process-wide: it exists before the program's entry runs and lives
// until the process ends.
//
// Threads: WriteToLog may be called from any thread; each line reaches the file whole.

#include "app/run/run_state.h"
#include "core/base/ystring.h"
#include "io/streams/file_stream.h"

namespace veltrane::inline app {

/// The log, closed until the run routine opens it ("log.txt" in DataFolder, created anew).
/// The program opens and closes it with OpenLog and CloseLog and writes to it only through the
/// functions below, each under the log's lock; tests may open and close it directly while no other
/// thread logs.
extern YFileStream LogFile;

/// Opens LogFile on the path with the file stream's flags, under the log's lock, so a thread
/// logging meanwhile finds it closed or open, never half opened. Throws what the open throws.
void OpenLog(const YString& path, int32_t flags);
/// Closes LogFile under the log's lock; nothing when it is closed. A failure of the close is
/// reported to the error hook (after the lock is given up, since the hook logs).
void CloseLog();

/// Writes "YYYY-MM-DD HH:MM:SS", a blank, the message (UTF-8) and CR LF to LogFile and flushes
/// it. A control character of the message other than its line feeds and tabs (C0, DEL, C1) is
/// written as "\xNN" (LogEscaped). Dropped while LogFile is closed. When the writing throws a YException, the line
/// "Exception in WriteToLog! " with the error's message follows (without a date); a failure of
/// that line too propagates. Any thread: one lock keeps lines from mixing.
void WriteToLog(const YString& message);
/// Outside text (an argument, a name a package or a folder gives) as a log line may hold it: every
/// control character, line feeds and tabs too, as "\x" and two hex digits ("\x0A"), so no name
/// can end a line and forge the next, or send an escape sequence to a terminal showing the log.
YString LogEscaped(const YString& text);
/// Whether WriteToLog writes lines now (LogFile is open): a caller may leave out building a line
/// it would drop.
bool LogIsOpen();

/// Makes the framework's error-report hook write each report to the log as "Error report: " +
/// the report's text (its context, message and place). Each text is logged once per process, so
/// a fault repeated in a loop cannot flood the log; after 1000 different texts further ones are
/// dropped. A report raised while a report is being written is dropped. Called at start.
void InstallLogErrorReports();
/// As WriteToLog, but a line that comes while LogFile is closed (before the run routine opens
/// it) is kept, up to 32 lines, for WriteKeptLogLines. The program's refused-file reporter.
/// Never throws.
void WriteToLogOrKeep(const YString& message) noexcept;
/// Writes the kept lines to the open log and forgets them.
void WriteKeptLogLines();

/// The line writing of WriteToLog on a stream of the caller's own, without the lock or the open
/// check; LogFile is written through WriteToLog only.
void WriteLogLine(YStream& log, const YString& message);

}  // namespace veltrane::inline app
