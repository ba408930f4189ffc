#pragma once
// The manager's log ("log.txt" in the data folder) and the manager's process-wide objects. They
// exist before the program's entry runs and live until the process ends.
//
// Threads: WriteToLog may be called from any thread; each line reaches the file whole. The other
// objects carry no lock: the run routine sets them before the worker starts, and KernelVersion
// is written only under the manager window's item-list lock.

#include "core/containers/array.h"
#include "core/text/ystring.h"
#include "io/streams/file_stream.h"

/// The product name with the brand prefix, "YVeltrane", for texts shown to the user.
extern YString ProductName;
/// The log, closed until the run routine opens it ("log.txt" in DataFolder, created anew).
/// Open and close it only while no other thread logs.
extern YFileStream LogFile;
/// The folder content packs are downloaded into.
extern YString AddonDownloadFolder;
/// The manager's per-user data folder: settings, catalogues and the package store.
extern YString DataFolder;
/// The plug-in names of a silent run.
extern YArray<YString> SilentPluginList;
/// The selected version of the kernel package; empty until a kernel test or the version
/// database sets it.
extern YString KernelVersion;
/// The question shown when an installed file cannot be rewritten: mark-up with "{0}" for the
/// file and "{1}" for the error.
extern YString LockedFileMessage;

/// The run modes the command line sets: "/silent", "/uninstall" and "/voruvid".
extern bool SilentMode;
extern bool UninstallMode;
extern bool CloudMode;

/// Writes "YYYY-MM-DD HH:MM:SS", a blank, the message (UTF-8) and CR LF to LogFile and flushes
/// it. Dropped while LogFile is closed. When the writing throws a YException, the line
/// "Exception in WriteToLog! " with the error's message follows (without a date); a failure of
/// that line too propagates. Any thread: one lock keeps lines from mixing.
void WriteToLog(const YString& message);

/// The line writing of WriteToLog on any stream, without the lock or the open check.
void WriteLogLine(YStream& log, const YString& message);
