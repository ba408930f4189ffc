#pragma once
// Uninstalling on the worker thread: one marked package per worker step (UninstallItem), and
// the recorded files and folders of one section of a content pack's install log
// (RemoveRecordedFiles, used by the content-pack uninstaller).

#include "core/text/ystring.h"

class ManagerModel;
class PackageItem;
class RunWindow;
class YXmlNode;

/// Uninstalls one package marked for uninstallation and advances the bar by one share of
/// model.progressTotal. A failure is logged, kept in model.runError and shown; the package's
/// uninstall request is withdrawn (it stays installed) and the run goes on. When no package is
/// marked any more the run is finished: "Uninstallation of all plugins finished successfully."
/// (or the failures), then installFinished; under UninstallMode OnInstallationFinished runs at
/// once. Worker thread; never throws a YException.
void UninstallItem(ManagerModel& model, RunWindow& window, PackageItem& package);

/// Deletes the section's "file" entries, then its "dir" entries (last first, each with its
/// parents up to the base) below baseFolder. Every entry is an outside name: it is joined
/// strictly (JoinPathConfined) and must not lead out of the base through a link; a refused entry
/// is skipped with its message in errorText. A file that cannot be deleted adds its message and
/// "\n" to errorText; a folder that cannot be removed ends its walk silently. Each "file" entry
/// advances progressValue by progressStep with the status "Uninstalling {0}..." (packName).
/// Worker thread; never throws a YException.
void RemoveRecordedFiles(RunWindow& window, const YString& baseFolder, YXmlNode& section, const YString& packName,
                         double& progressValue, double progressStep, YString& errorText);
