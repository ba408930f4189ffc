#pragma once
// Uninstalling packages on the worker thread, one marked package per worker step. (The recorded
// files of a content pack's install log are removed in app/content.)

#include "core/base/ystring.h"

namespace veltrane::inline app {

class ManagerModel;
class PackageItem;
class RunWindow;

/// Uninstalls one package marked for uninstallation and advances the bar by one share of
/// model.progressTotal. A failure is logged, kept in model.runError and shown; the package's
/// uninstall request is withdrawn (it stays installed) and the run goes on. When no package is
/// marked any more the run is finished: "Uninstallation of all plugins finished successfully."
/// (or the failures), then installFinished; under UninstallMode OnInstallationFinished runs at
/// once. Worker thread; never throws a YException.
void UninstallItem(ManagerModel& model, RunWindow& window, PackageItem& package);

}  // namespace veltrane::inline app
