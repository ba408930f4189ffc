// Placeholders for the window's pages and actions that are not built yet: each logs that it
// is not built and does nothing. Each is replaced (block by block) when its page or action lands.
#include "app/manager/manager_log.h"
#include "app/manager/manager_window.h"

bool ManagerWindow::CreateOfflineData() {
    WriteToLog("ManagerWindow::CreateOfflineData: not built yet");
    return false;
}

bool ManagerWindow::PrepareOfflineFolder() {
    WriteToLog("ManagerWindow::PrepareOfflineFolder: not built yet");
    return false;
}

void ManagerWindow::OnOfflineDataCreated() {
    WriteToLog("ManagerWindow::OnOfflineDataCreated: not built yet");
}

void ManagerWindow::OnDownloadOfflineInstallData() {
    WriteToLog("ManagerWindow::OnDownloadOfflineInstallData: not built yet");
}

void ManagerWindow::OnSelectOfflineAddons() {
    WriteToLog("ManagerWindow::OnSelectOfflineAddons: not built yet");
}

void ManagerWindow::SetOfflineDataCancel(bool /*cancel*/) {
    WriteToLog("ManagerWindow::SetOfflineDataCancel: not built yet");
}

void ManagerWindow::OnLoadOfflineDataButton() {
    WriteToLog("ManagerWindow::OnLoadOfflineDataButton: not built yet");
}

void ManagerWindow::OnLoadOfflineInstallData(const YString& /*folder*/) {
    WriteToLog("ManagerWindow::OnLoadOfflineInstallData: not built yet");
}

void ManagerWindow::OnUninstallAddons() {
    WriteToLog("ManagerWindow::OnUninstallAddons: not built yet");
}

void ManagerWindow::ReadAddonsInstallFile() {
    WriteToLog("ManagerWindow::ReadAddonsInstallFile: not built yet");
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
