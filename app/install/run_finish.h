#pragma once
// The end of an installation, update or uninstallation run.

namespace veltrane::inline app {

class ManagerModel;
class RunWindow;

/// Turns the plug-ins' requests into their installed state, saves the three settings files
/// (each failure ignored), and with the window re-enables the actions and tells the user: the
/// run's error text in the error box when a package failed, else the success box of an install
/// run. A plug-in is recorded installed only when every package its request rests on
/// (PluginItem::runPackages) was installed in the run or, for one installed before, still is; it
/// is recorded uninstalled only when every package that was to remove it did; otherwise its
/// record stays as its files are. An uninstall of everything that ended well also clears the
/// settings items of plug-ins the definition no longer lists. Silently: a failed run sets model.exitCode to 5; a silent update starts the installation,
/// any other silent run stops the worker. With the window: GUI thread; silently: worker thread.
void OnInstallationFinished(ManagerModel& model, RunWindow& window);

}  // namespace veltrane::inline app
