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

void ManagerWindow::BuildSettingsPage(YPanel* /*page*/) {
    WriteToLog("ManagerWindow::BuildSettingsPage: not built yet");
}

void ManagerWindow::OnPluginFormatChanged() {
    WriteToLog("ManagerWindow::OnPluginFormatChanged: not built yet");
}

void ManagerWindow::OnDownloadPathChanged() {
    WriteToLog("ManagerWindow::OnDownloadPathChanged: not built yet");
}

void ManagerWindow::OnOfflineFolderPathChanged() {
    WriteToLog("ManagerWindow::OnOfflineFolderPathChanged: not built yet");
}

void ManagerWindow::OnRhythmoraPathChanged() {
    WriteToLog("ManagerWindow::OnRhythmoraPathChanged: not built yet");
}

void ManagerWindow::OnSampleRootChanged() {
    WriteToLog("ManagerWindow::OnSampleRootChanged: not built yet");
}

void ManagerWindow::OnDeleteInstallationPackages() {
    WriteToLog("ManagerWindow::OnDeleteInstallationPackages: not built yet");
}

void ManagerWindow::BuildContentPackPage(YPanel* /*page*/) {
    WriteToLog("ManagerWindow::BuildContentPackPage: not built yet");
}

void ManagerWindow::OnAddonFilterChanged(YControl* /*sender*/) {
    WriteToLog("ManagerWindow::OnAddonFilterChanged: not built yet");
}

void ManagerWindow::OnAddonDownloadInstall(YControl* /*sender*/) {
    WriteToLog("ManagerWindow::OnAddonDownloadInstall: not built yet");
}

void ManagerWindow::OnAddonWebPage(YControl* /*sender*/) {
    WriteToLog("ManagerWindow::OnAddonWebPage: not built yet");
}

void ManagerWindow::OnAddonStatusDoubleClick(YControl* /*sender*/) {
    WriteToLog("ManagerWindow::OnAddonStatusDoubleClick: not built yet");
}

void ManagerWindow::OnAddonFilesDropped(const YArray<YString>& /*files*/) {
    WriteToLog("ManagerWindow::OnAddonFilesDropped: not built yet");
}

void ManagerWindow::OnInstallAllAddons() {
    WriteToLog("ManagerWindow::OnInstallAllAddons: not built yet");
}

void ManagerWindow::OnInstallAddonsManually() {
    WriteToLog("ManagerWindow::OnInstallAddonsManually: not built yet");
}
