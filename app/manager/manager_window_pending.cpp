// Placeholders for the window's pages and actions that are not built yet: each logs that it
// is not built and does nothing. Each is replaced (block by block) when its page or action lands.
#include "app/manager/manager_log.h"
#include "app/manager/manager_window.h"

void ManagerWindow::BuildVersionPanel(YControl* /*parent*/) {
    WriteToLog("ManagerWindow::BuildVersionPanel: not built yet");
}

void ManagerWindow::OnVersionSelected() {
    WriteToLog("ManagerWindow::OnVersionSelected: not built yet");
}

void ManagerWindow::OnAllowBetasChanged() {
    WriteToLog("ManagerWindow::OnAllowBetasChanged: not built yet");
}

void ManagerWindow::RepairInstallation() {
    WriteToLog("ManagerWindow::RepairInstallation: not built yet");
}

void ManagerWindow::InstallChange(bool /*repair*/, bool /*redownload*/) {
    WriteToLog("ManagerWindow::InstallChange: not built yet");
}

void ManagerWindow::UninstallAll() {
    WriteToLog("ManagerWindow::UninstallAll: not built yet");
}

bool ManagerWindow::CheckForUpdates(bool /*newDataLoaded*/) {
    WriteToLog("ManagerWindow::CheckForUpdates: not built yet");
    return false;
}

void ManagerWindow::ClearOldPackageFiles() {
    WriteToLog("ManagerWindow::ClearOldPackageFiles: not built yet");
}
