#pragma once
// Drum packs: the factory folder their content goes to ("Path" of RhythmoraConfig.xml in the
// user's data folder) and installing one pack: tested against its ".md5" side file, extracted
// into the factory folder, recorded in an install log.
//
// Threads: any thread; InstallRhythmoraPack runs on the worker and drives the reporter's
// controls from there.

#include "core/progress_port.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

class ManagerModel;

/// The full path of RhythmoraConfig.xml.
YString RhythmoraConfigPath();
/// The default factory folder: the program-files folder + "Rhythmora".
YString DefaultRhythmoraPath();
/// The stored factory folder, normalised; the default when the file is missing, unreadable or
/// has no "Path" or an empty one. Never throws.
YString LoadRhythmoraConfig();
/// Stores the normalised path as "Path" of the root "RhythmoraConfig", keeping everything else of
/// a readable file. Throws YException when the file cannot be written.
void SaveRhythmoraConfig(const YString& path);

/// Tests and installs the drum pack at `packPath` named `packName` into the factory folder and
/// saves its install log ("type" "Rhythmora", section "Rhythmora"). With `requireSideFile` (a pack
/// the manager downloaded) a missing side file fails the installation; otherwise a pack without
/// one is installed untested. The factory folder and every entry pass the window's
/// ContentTargets first. A failure removes what the extraction created, writes no log and is
/// thrown as "Error installing pack '{0}'.\n\n{1}" with the path and the cause.
void InstallRhythmoraPack(ManagerModel& window, ProgressReporter reporter, const YString& packPath,
                          const YString& packName, bool requireSideFile);

}  // namespace veltrane::inline app
