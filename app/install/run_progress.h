#pragma once
// Progress shares of a run and the installation phase after the downloads.

namespace veltrane::inline app {

class ManagerModel;
class PackageItem;
class RunWindow;

/// Divides the bar: each requested package (offline: every package; else those with install)
/// gets a download stretch proportional to its size within 0.7 (offline: 0.8, or 0.8 / (n + 0.5)
/// with n content packs for an offline folder apart from the download folder); sizes summing to
/// 0 give equal stretches. Sets progressTotal, clears the run's error text, shows the opening
/// status. GUI thread under the item-list lock.
void InitializePkgsProgress(ManagerModel& model, RunWindow& window, bool offline);

/// Plans the download of every package for an offline folder and raises the transfer abort.
void StartOfflineDataDownload(ManagerModel& model, RunWindow& window);

/// The installation phase, after a package to install finished downloading: runs once every
/// package marked for installation is downloaded (none still waiting for its download). Installs
/// each (not downloadOnly) that this run downloaded (it has a local file path) in catalogue
/// order, then removes the plug-ins marked for uninstallation from the binaries package. A
/// package that fails is reported and kept in model.runError; the others go on. Ends with the
/// final status and installFinished (silently: OnInstallationFinished at once). Worker thread;
/// never throws a YException.
void InstallDownloadedPackages(ManagerModel& model, RunWindow& window, PackageItem& package);

}  // namespace veltrane::inline app
