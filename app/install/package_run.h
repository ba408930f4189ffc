#pragma once
// Installing and uninstalling one package: the package archive (or, uninstalling, the package's
// state file) prepared with the user's formats and folders and handed to the installation engine.

#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline app {

class ManagerModel;
class PackageItem;
class RunWindow;

/// DataFolder/"Uninstall"/<package name>.state; the name is confined (strict) below the folder.
/// Throws YException (code 2) for a name that is not plain.
YString PackageStateFilePath(PackageItem& package);

/// The package as the log and the status line name it: its downloaded file, or its name when it
/// has none (an uninstallation works from the state file, with no download at hand).
YString PackageShownName(PackageItem& package);

/// Installs (uninstall false) or uninstalls one package. Installing, the prepared definition is
/// saved as the state file before the engine runs. keepInstalled (uninstalling) leaves the
/// package marked installed. Logs a failure as "  Exception " + message, clears the running
/// marks and throws it on; the record then keeps its flags. Worker thread.
void InstallPackage(ManagerModel& model, RunWindow& window, PackageItem& package, bool uninstall, bool keepInstalled,
                    float progressStart);

/// Writes "enabled" and "currentpath" into a component tree from model.selectedFormats, the
/// VST folder, the custom VST3 folder and the path variables. Throws "Could not find required
/// attribute ({0})." for a missing "destination" (or a plug-in copy's "name").
void UpdateSelectedComponentsAndPaths(ManagerModel& model, YXmlNode& root, bool uninstall);

/// Removes the part files a killed run left beside the targets of recorded packages: every state
/// file in the folder names its destinations ("currentpath" of the component and its copies) and
/// its files; below those destinations a file named as the staged writer names a part file of
/// one of those files goes; so do the part files of whole-file writes directly in DataFolder and
/// in the folder (the settings files, the state files). Other files, and part files of other
/// names, stay. Failures are passed over. Called at start, before any run. GUI thread.
void RemoveStalePartFiles(const YString& uninstallFolder);

/// Adds a package's failure to model.runError as a line of its own: "<package name>: <message>".
void AppendRunError(ManagerModel& model, PackageItem& package, const YString& message);

}  // namespace veltrane::inline app
