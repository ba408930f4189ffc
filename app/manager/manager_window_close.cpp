// ManagerWindow: the 100 ms timer tick, the close guard, the Close button, the reset of all
// pending marks and the shutdown of the destructor.
#include <vector>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/catalogue/request_resolution.h"
#include "app/run/manager_download.h"
#include "app/download/worker.h"
#include "app/install/run_finish.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "app/manager/record_tiles.h"
#include "app/manager/plugins_page.h"
#include "core/base/exception.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/widgets/basic/button.h"
#include "gui/window/window_system.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/widgets/basic/static_texts.h"
#include "xml/dom/save_xml_file.h"

namespace veltrane::inline app {

namespace {

void RaiseCloseTransferAbort() {
    ScopedLock lock(g_managerDownload.lock);
    g_managerDownload.abortRequested = true;
}

/// A run of the engine is under way: cutting it off may leave the installed files inconsistent.
bool EngineRunning(const ManagerModel& model) {
    return (model.runActive.load() & 1) != 0 || model.installationRunning != 0;
}

/// A check box's state as the integer 0 or 1 (0 for a box the window does not have).
int32_t CheckState(const YCheckBox* box) { return box != nullptr && box->State() == 1 ? 1 : 0; }

}  // namespace

void ManagerWindow::GetContentSize(int32_t& width, int32_t& height) {
    width = 0;
    height = 0;
}

void ManagerWindow::OnTimer() {
    if ((model.installFinished.load() & 1) != 0) OnInstallationFinished(model, *this);
    if ((model.offlineDataFinished.load() & 1) != 0) OnOfflineDataCreated();
    RefreshDownloadStatus(model, *this, tickCount);
    // The tiles and rows the worker changed since the last tick, and the layout it asked for.
    if (RecordTiles* tiles = RecordTiles::Find(&model)) tiles->RefreshStale();
    // Tile pictures fetched or decoded meanwhile are shown (the window laid out only for those
    // that change a tile's size), and those of tiles long out of view forgotten.
    if (PluginsPage* page = PluginsPage::Of(pluginsPage)) {
        int32_t resized = 0;
        page->ApplyArrivedPictures(&resized);
        if (resized > 0) layoutRequested.store(true);
        page->ForgetUnshownPictures();
    }
    if (layoutRequested.exchange(false)) UpdateLayout();
}

bool ManagerWindow::QueryClose() {
    if (EngineRunning(model)) {
        return dialogs.AskQuestion(
            YString(
                "An (un)installation is in progress. Exiting now may result in an inconsistent data state. Please wait a "
                "few seconds until the current process is finished, and then you can close the application. Are you "
                "sure you want to exit now?"),
            true);
    }
    if (model.runningAction != 0 || model.offlineJob != 0) {
        const YString question = model.runningAction != 0 ? YString(
                                                                "Plugin (un)installation is in progress. Do you really "
                                                                "want to cancel the whole (un)installaion process? ")
                                                          : YString(
                                                                "Download of offline installation data is in progress. Do "
                                                                "you really want to cancel this whole process? ");
        if (!dialogs.AskQuestion(question, true)) return false;
        ClearPendingActions();
    }
    return true;
}

void ManagerWindow::OnDestroyedOutside() {
    if (!EngineRunning(model) && (model.runningAction != 0 || model.offlineJob != 0)) ClearPendingActions();
    RaiseCloseTransferAbort();
    Close();
}

void ManagerWindow::OnCloseButton() {
    if (!QueryClose()) return;
    RaiseCloseTransferAbort();
    Close();
}

void ManagerWindow::ClearPendingActions() {
    for (PackageItem* package : model.packages) {
        package->download = 0;
        package->install = 0;
        package->uninstall = 0;
        package->StoreState();
    }
    for (PluginItem* plugin : model.plugins) {
        plugin->install = 0;
        plugin->uninstall = 0;
        plugin->StoreState();
    }
    SaveSettingsFiles();
}

void ManagerWindow::SaveAddonSettings() {
    ExceptionGuard("Save Settings.xml",
                   [this] { SaveXmlFile(model.settings, model.settingsPath, false, model.settingsSaved); });
}

void ManagerWindow::SaveSettingsFiles() {
    SaveAddonSettings();
    ExceptionGuard("Save SettingsPackage.xml", [this] {
        SaveXmlFile(model.packageSettings, model.packageSettingsPath, false, model.packageSettingsSaved);
    });
    ExceptionGuard("Save SettingsPlugins.xml", [this] {
        SaveXmlFile(model.pluginSettings, model.pluginSettingsPath, false, model.pluginSettingsSaved);
    });
}

void ManagerWindow::StoreSettingKeys() {
    auto store = [this](const char* key, const YVariant& value) {
        YHashedName name;
        name.Set(YString(key));
        model.packageSettings.SetAttribute(name, value);
    };
    auto setText = [&store](const char* key, const YString& text) {
        YVariant value;
        value.SetText(text);
        store(key, value);
    };
    auto set = [&store](const char* key, int32_t number) {
        YVariant value;
        value.SetInt32(number);
        store(key, value);
    };
    setText("InstalledVersion", model.installedVersion);
    set("CheckBeta", CheckState(allowBetaCheck));
    set("CheckTNLInstr", CheckState(tonalithInstrumentsCheck));
    set("ManualPluginVersion", manualPluginVersion);
    set("CheckVST", CheckState(vstCheck));
    set("CheckVST3", CheckState(vst3Check));
    set("CheckAAX", CheckState(aaxCheck));
    set("CheckAutoPkgUpdate", CheckState(autoPackageUpdateCheck));
    set("CheckAutoSelfUpdate", CheckState(autoSelfUpdateCheck));
    set("CheckAutoClearPkgs", CheckState(autoClearPackagesCheck));
    set("CheckOffInstallerPC", CheckState(offlineInstallerPCCheck));
    set("CheckOffInstallerMac", CheckState(offlineInstallerMacCheck));
    setText("VST64PluginsPath", model.vst64PluginsPath);
}

void ManagerWindow::Shutdown() {
    RaiseCloseTransferAbort();
    if (PluginsPage* page = PluginsPage::Of(pluginsPage)) page->StopPictures();
    if (selfUpdate.upToDate) {
        // Boxes the worker has open end with their cancel value, so that the wait never hangs
        // on a question nobody answers; boxes asked for after this answer at once.
        dialogs.closing.store(true);
        if (worker != nullptr) {
            worker->RequestStop();
            worker->Wake();
            // The worker builds and destroys its boxes under the GUI lock: the wait gives the
            // lock up, so a box can end even when the window is destroyed from a handler.
            YWindowSystem* system = GuiContext().windowSystem;
            const int32_t depth = system != nullptr ? system->GuiLock().ReleaseAll() : 0;
            do EndOtherModalRuns();
            while (!worker->Wait(50));
            if (system != nullptr) system->GuiLock().Reacquire(depth);
        }
        StoreSettingKeys();
        SaveSettingsFiles();
        ExceptionGuard("Clear old packages", [this] {
            if (autoClearPackagesCheck != nullptr && autoClearPackagesCheck->State() == 1) ClearOldPackageFiles();
            DeleteSecurityInfoFiles(model.state.DataFolder);
        });
        model.versionNames.Clear_Strings();
    }
    CloseLog();
    worker.reset();
    colorSettingsWindow.reset();
    Stop();
}

ManagerWindow::~ManagerWindow() {
    Shutdown();
    // A window still shown (its run was left without the modal loop's close) is closed here, while
    // the members its boxes are bound to still live: hiding stores the window's state, which reads
    // them. The control base would close it only after they are gone.
    YWindowSystem* system = WindowSystem();
    if (IsTopWindow() && IsVisible() && Native() != nullptr && system != nullptr &&
        system->IsWindowVisible(Native()->handle))
        ExceptionGuard("ManagerWindow::~ManagerWindow", [this] { CloseWindow(); });
}

void ManagerWindow::EndOtherModalRuns() {
    YWindowSystem* system = GuiContext().windowSystem;
    YControl* root = GuiContext().rootContainer;
    if (system == nullptr || root == nullptr) return;
    ScopedLock hold(system->GuiLock());
    for (YControl* window : root->Children()) {
        if (window != this && window->modal && window->Native() != nullptr)
            system->EndModalLoop(window->Native()->handle, 2);
    }
}

void ManagerWindow::RequestWorkerStop() {
    if (worker != nullptr) {
        worker->RequestStop();
        worker->Wake();
    } else {
        runEndedBeforeWorker = true;  // a silent run that found nothing to do: no worker is started
    }
}

void ManagerWindow::StartInstallChange() { InstallChange(false, false); }

YProgressTextControl* ManagerWindow::FileInfo() { return &fileInfo; }

void ManagerWindow::SetVersionCaption(const YString& text) {
    if (pluginVersionLabel == nullptr) return;
    // The label's own caption (the one it shows), on one line and centred as a block (alignment 0).
    YCaptionRef caption(text, 24);
    if (auto* shown = dynamic_cast<YCaption*>(&caption.Detach())) shown->alignment = 0;
    pluginVersionLabel->SetCaption(caption);
    pluginVersionLabel->Invalidate();
}

void ManagerWindow::EnableProgressBar() {
    if (progressBar != nullptr) progressBar->SetEnabled(true);
}

void ManagerWindow::DisableProgressBar() {
    if (progressBar != nullptr) progressBar->SetEnabled(false);
}

void ManagerWindow::ResetOfflineDataButton() {
    if (downloadOfflineDataButton != nullptr)
        downloadOfflineDataButton->SetCaption(YCaptionRef(offlineDownloadCaption, 24));
}

void ManagerWindow::ShowDownloadStatus(const YString& text, double progress) {
    // The caption the status line shows (its own handle), laid out on one line; the text and the
    // value it already shows repaint nothing.
    if (statusText != nullptr && ItemText::Get(statusText->GetCaption(nullptr, 0, 0).Get()) != text)
        statusText->SetCaption(YCaptionRef(text, 24));
    if (progressBar != nullptr) {
        const double before = progressBar->Value();
        progressBar->SetValue(progress);
        if (progressBar->Value() != before) progressBar->Invalidate();
    }
}

}  // namespace veltrane::inline app
