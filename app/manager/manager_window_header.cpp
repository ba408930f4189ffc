// ManagerWindow construction, second half: title and icon, the two header commands, the tab set
// with its pages, the timer, the start actions of the command line, the worker start and the
// OFFLINE control states.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/content/drum_pack.h"
#include "app/download/worker.h"
#include "app/install/file_installer.h"
#include "app/run/text_cat.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "app/manager/record_tiles.h"
#include "app/manager/plugins_page.h"
#include "core/events/command.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "gui/caption/caption.h"
#include "gui/definitions/overlay_layout.h"
#include "gui/definitions/side_layout.h"
#include "gui/dialogs/path_edit.h"
#include "gui/markup/stml_document.h"
#include "gui/startup/windows_module.h"
#include "gui/style/base_style.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/text/edit.h"
#include "gui/window/native_window_record.h"
#include "gui/widgets/containers/tab_set.h"
#include "gui/window/window_system.h"
#include "gui/control/windows.h"

namespace veltrane::inline app {

namespace {

/// No layout pass runs in the window while it lives: the controls it adds or hides would each
/// lay out the whole window again (every tile of a large catalogue, once per control). The
/// window's own setting comes back at its end, which then lays it out once.
class LayoutPause {
public:
    explicit LayoutPause(YControl& window) : window_(window), enabled_(window.LayoutEnabled()) {
        window_.SetLayoutEnabled(false);
    }
    ~LayoutPause() { window_.SetLayoutEnabled(enabled_); }
    LayoutPause(const LayoutPause&) = delete;
    LayoutPause& operator=(const LayoutPause&) = delete;

private:
    YControl& window_;
    bool enabled_;
};

}  // namespace

YString ManagerWindow::TitleText(bool offline) {
    YString text(ProductName);
    if (offline) text.Append(YString(" - OFFLINE MODE"));
    return text;
}

YString ManagerWindow::TitleMarkup(bool offline) {
    return Cat(YString("<tr height=100%><td valign=center width=24><img number=0><td valign=fill>"), TitleText(offline));
}

void ManagerWindow::ShowTitle() {
    const double scale = StyleInstance().Scale();
    const double factor = scale > 0.0 && scale < 100.0 ? scale : 1.0;
    // Resampled from the picture as loaded each time, so steps never blur it further. (The
    // mark-up scales its cell's width itself; images keep their pixels.)
    titleIcon = titleIconSource;
    titleIcon.SetPixelDensity(2);
    const int32_t side = std::max(1, static_cast<int32_t>(std::lround(44 * factor)));
    if (titleIcon.Width() > 0 && titleIcon.Width() != side) titleIcon.Resize(YPixelSize{side, side}, 1);
    auto title = std::make_shared<StmlDocument>(true);
    title->images.Register(0, &titleIcon, nullptr);
    title->Parse(TitleMarkup(model.state.OfflineMode));
    CaptionHolder() = YCaptionRef::FromDocument(title);
    InvalidateMinimalSize();
    Invalidate();
}

void ManagerWindow::OnStyleChanged() {
    YControl::OnStyleChanged();
    // Before the window is built there is no title to show.
    if (titleIconSource.Width() > 0) ShowTitle();
}

void ManagerWindow::BuildSecondHalf() {
    SetCaptionType(3);
    LoadTitleIcon();
    ShowTitle();
    // The native window's title (what the window list shows) says what the band says, not the
    // caption the window was made with.
    if (Native() != nullptr && WindowSystem() != nullptr)
        WindowSystem()->SetTitle(Native()->handle, TitleText(model.state.OfflineMode));
    Invalidate();
    WriteToLog(Cat(YString("\nVeltrane up to date: "), YString::FromInt(selfUpdate.upToDate ? 1 : 0)));
    {
        // Laid out once, when the start state is applied.
        LayoutPause pause(*this);
        AddHeaderCommands();
        BuildTabSet();
        pluginsPage = AddPage(YString("Plugins"));
        BuildPluginsPage(pluginsPage);
        contentPackPage = AddPage(YString("Tonalith & Rhythmora Addons"));
        BuildContentPackPage(contentPackPage);
        settingsPage = AddPage(YString("Settings"));
        BuildSettingsPage(settingsPage);
        FillActionControls();
    }
    Start(100);

    // Until the Settings page has read the stored folder, write back what the file holds rather
    // than an empty path.
    if (model.rhythmoraFactoryPath.IsEmpty()) model.rhythmoraFactoryPath = LoadRhythmoraConfig();
    ExceptionGuard("Save Rhythmora factory path", [this] { SaveRhythmoraConfig(model.rhythmoraFactoryPath); });
    ExceptionGuard("Save sample path", [] {
        if (Gui() != nullptr) Gui()->ReloadGpuSettings();
    });
    ApplyStartState();
    ClearPendingActions();

    YString scale;
    model.packageSettings.GetAttributeText(scale, YHashedName::FromLiteral("Scale"), YString("1"));
    guiScale = scale.ToDouble();
    if (!(guiScale == guiScale)) guiScale = 1.0;  // not a number
    // A stored scale is applied, and any scale at which the window would not fit its work area
    // (a stored large one, or 1 on a small screen) is reduced until it does.
    if (!model.options.SilentMode &&
        (guiScale != 1.0 || (dynamic_cast<YBaseStyle*>(&GetStyle()) != nullptr && !FitsWorkArea())))
        UpdateScale(0);

    RunStartActions();
    if (!model.options.SilentMode) {
        for (PluginItem* plugin : model.plugins)
            if (plugin->hasTile) plugin->IsKernelVersionSufficient();
    }
    if (model.options.LaunchedFromPlugin && tabSet != nullptr) tabSet->SetSelected(1, true);
    StartWorker();
    ReadAddonsInstallFile();
    UpdateControlsForOfflineMode();
    if (!model.options.SilentMode) {
        WriteToLog(YString("\nVeltrane GUI created successfully."));
    } else {
        WriteToLog(YString("\nAll Veltrane controls were created successfully."));
        if (model.exitCode >= 1) {
            WriteToLog(YFormat(YString("\nClosing Veltrane, error code: {0}")).AddInt(model.exitCode).text);
            return;
        }
    }
    YString startup;
    model.packageSettings.GetAttributeText(startup, YHashedName::FromLiteral("OfflineDataStartupPath"), YString());
    // A silent run never resumes an offline load: it would open boxes without a window.
    if (model.state.OfflineMode && !startup.IsEmpty() && !model.options.SilentMode) OnLoadOfflineInstallData(startup);
}

void ManagerWindow::LoadTitleIcon() {
    bool loaded = false;
    try {
        titleIcon.LoadTgaFile(JoinPath(model.state.DataFolder, YString("ico.tga")), false);
        loaded = titleIcon.Width() > 0 && titleIcon.Height() > 0;
    } catch (const YException&) {
        loaded = false;
    }
    // Without the maker's picture (a fresh install has none) the band shows the icon the windows
    // carry, not an empty gap before the title.
    if (!loaded) titleIcon = MakeGeneratedWindowIcon();
    titleIcon.SetPixelDensity(2);
    titleIcon.Resize(YPixelSize{44, 44}, 1);
    titleIconSource = titleIcon;
    // The program's own picture replaces the generated icon of every window.
    if (loaded && WindowSystem() != nullptr) WindowSystem()->SetWindowIcon(titleIcon);
}

void ManagerWindow::AddHeaderCommands() {
    struct Header {
        const char* name;
        int32_t icon;
        const char* help;
        void (ManagerWindow::*handler)(YEventArgs32B&);
    } headers[] = {
        {"ScaleDown", 83, "<name>Scale down</name> zooms the GUI out (scale down) .", &ManagerWindow::OnScaleDownCommand},
        {"ScaleUp", 82, "<name>Scale up</name> zooms the GUI in (scale up) .", &ManagerWindow::OnScaleUpCommand},
    };
    for (const Header& header : headers) {
        auto command = std::make_unique<YCommand>(YString(header.name), YCaptionRef::FromStdIcon(header.icon, 0), false);
        command->helpText = YString(header.help);
        command->OnExecute.Connect(this, header.handler);
        AddStateItem(std::move(command));
    }
}

void ManagerWindow::BuildTabSet() {
    const YString name("YVeltraneTabs");
    tabsPanel = new YPanel(this, name, false);
    tabSet = new YTabSet(tabsPanel, name, false);
    auto top = std::make_unique<YSideLayout>(*tabsPanel, YSideLayout::kTop);
    top->AddControl(*tabSet);
    tabsPanel->AddLayout(std::move(top));
    tabSet->SetHelp(YString("<name>Tab selector</name> switches between subsections."));
    tabSet->SetFont(4);
    tabSet->mode = static_cast<uint8_t>((tabSet->mode | 4) & ~8);
    tabsPane = new YPanel(tabsPanel, Cat(name, YString("Pane")), true);
    // The pages share the window's size: each is measured, shown or not, so that choosing another
    // tab neither shrinks nor grows the window.
    auto pages = std::make_unique<YFillLayout>(*tabsPane);
    pages->includeHidden = true;
    tabsPane->AddLayout(std::move(pages));
    tabsPanel->SetClientControl(tabsPane);
    tabSet->OnChange.Connect(this, &ManagerWindow::OnTabChanged);
    SetClientControl(tabsPanel);
}

YPanel* ManagerWindow::AddPage(const YString& caption) {
    auto* page = new YPanel(tabsPane, caption, false);
    tabsPane->Layouts().front()->AddControl(*page);
    tabSet->AddTab(YCaptionRef(caption, 24), page);
    return page;
}

void ManagerWindow::OnTabChanged(YEventArgs24&) {
    if (tabsPanel != nullptr) tabsPanel->ExecuteOnChange();
}

void ManagerWindow::OnScaleDownCommand(YEventArgs32B&) { OnScaleDown(); }

void ManagerWindow::OnScaleUpCommand(YEventArgs32B&) { OnScaleUp(); }

void ManagerWindow::ApplyStartState() {
    {
        LayoutPause pause(*this);
        ApplyCategoryFilter();
        for (PluginItem* plugin : model.plugins) {
            YHighlightPanel* tile = TileOf(*plugin);
            if (tile != nullptr && plugin->hiddenCategory && tile->IsEffectivelyEnabled()) tile->SetVisible(false);
        }
        // The headings of the categories marked hidden, wherever the definition lists them.
        if (PluginsPage* page = PluginsPage::Of(pluginsPage)) page->ShowHiddenCategoryHeadings(false);
        UpdateSelectedCount();
        for (AddonItem* pack : model.addons) {
            YHighlightPanel* row = RowPanelOf(*pack);
            if (row == nullptr) continue;
            row->SetEnabled(model.AddonPassesPluginFilter(*pack));
            row->SetVisible(!(pack->IsBeta() && showBetaAddons == 0));
        }
    }
    UpdateLayout();
    if (pluginVersionLabel != nullptr) {
        const bool emptyDatabase = model.database.ChildCount() == 0 && model.database.Value().ToString().IsEmpty();
        SetVersionCaption(model.state.OfflineMode && emptyDatabase ? YString("Plugin v17")
                                                                   : Cat(YString("Plugin v"), model.installedVersion));
    }
}

namespace {

/// A silent run naming plug-ins installs or uninstalls exactly those (`done`: what was not done
/// when it refuses): a name the catalogue does not know (or a list that names none) ends the run
/// before anything is done, naming what was not found.
void RefuseUnknownSilentNames(const YArray<YString>& silentPluginList, const YArray<PluginItem*>& plugins,
                              const char* done) {
    YString unknown;
    bool named = false;
    for (const YString& listed : silentPluginList) {
        if (listed.IsEmpty()) continue;  // "A;B;": an empty field names nothing
        named = true;
        bool known = false;
        for (PluginItem* plugin : plugins) known = known || CompareTextNoCase(plugin->name, listed) == 0;
        if (known) continue;
        if (!unknown.IsEmpty()) unknown.Append(", ");
        unknown.Append(LogEscaped(listed));  // said in the log as it was typed, control characters escaped
    }
    if (!unknown.IsEmpty())
        throw YException(YFormat("Unknown plug-in on the command line: {0}. Nothing was {1}.")
                             .AddText(unknown)
                             .AddText(YString(done))
                             .text,
                         YException::kGeneral);
    if (!named)
        throw YException(
            YFormat("The plug-in list on the command line names no plug-in. Nothing was {0}.").AddText(YString(done)).text,
            YException::kGeneral);
}

/// Whether the run is silent and names its plug-ins, with a catalogue to know them by.
bool NamesSilentPlugins(const ManagerModel& model) {
    return model.options.SilentMode && !model.options.SilentAllPlugins && model.options.SilentPluginList.Count() > 0 &&
           model.exitCode == 0 && model.definitionRead;
}

}  // namespace

void ManagerWindow::RunStartActions() {
    if (model.options.UninstallMode) {
        if (NamesSilentPlugins(model))
            RefuseUnknownSilentNames(model.options.SilentPluginList, model.plugins, "uninstalled");
        UninstallAll();
        return;
    }
    if (model.database.ChildCount() == 0 && model.database.Value().ToString().IsEmpty()) return;
    if (model.options.SilentMode && model.processorUnsupported) {
        // No kernel runs here: a silent run installs nothing and fails (the tiles say it in a window).
        WriteToLog(YString("\nThis processor is not supported; nothing was installed."));
        model.exitCode = 5;
        return;
    }
    if (NamesSilentPlugins(model)) RefuseUnknownSilentNames(model.options.SilentPluginList, model.plugins, "installed");
    const bool updating = CheckForUpdates(false);
    if (autoClearPackagesCheck != nullptr && autoClearPackagesCheck->State() == 1) ClearOldPackageFiles();
    if (model.options.SilentMode && !updating) InstallChange(false, false);
}

void ManagerWindow::StartWorker() {
    if (exitAtStart || model.exitCode != 0 || runEndedBeforeWorker) return;
    WriteToLog(YString("\nStarting download thread ..."));
    BindDownloadHooks();
    // The package runs install through the real file installer unless one was set.
    static FileInstallerService fileInstallerService;
    engine.model = &model;
    if (engine.fileInstaller == nullptr) engine.fileInstaller = &fileInstallerService;
    worker = std::make_unique<DownloadThread>(model, *this, MakeWorkerJobs(), &actionEnabler);
    downloads.stopCounter = &worker->StopCounter();
    // The pause between steps ends at a run's start and at a stop request (WakeWorker), so
    // neither waits it out.
    worker->Start();
    WriteToLog(YString("Download thread started."));
}

void ManagerWindow::UpdateControlsForOfflineMode() {
    if (!model.state.OfflineMode) return;
    auto enable = [](auto* control, bool on) {
        if (control != nullptr) control->SetEnabled(on);
    };
    enable(downloadOfflineDataButton, false);
    enable(loadOfflineDataButton, true);
    enable(offlineInstallerPCCheck, false);
    enable(offlineInstallerMacCheck, false);
    enable(offlineAddonsButton, false);
    enable(installChangeButton, model.state.OfflinePackagesPresent);
    enable(uninstallAllButton, model.state.OfflinePackagesPresent);
    enable(repairButton, model.state.OfflinePackagesPresent);
}

void ManagerWindow::FillActionControls() {
    ActionControls& c = actionEnabler.controls;
    c.installChangeButton = installChangeButton;
    c.uninstallAllButton = uninstallAllButton;
    c.repairButton = repairButton;
    c.deletePackagesButton = deletePackagesButton;
    c.allowBetaCheck = allowBetaCheck;
    c.versionSelector = versionSelector;
    c.downloadOfflineDataButton = downloadOfflineDataButton;
    c.loadOfflineDataButton = loadOfflineDataButton;
    c.vst64FolderEdit = vst64FolderEdit;
    c.vstCheck = vstCheck;
    c.vst3Check = vst3Check;
    c.aaxCheck = nullptr;  // AAX has no host here: its box stays disabled
    c.tonalithInstrumentsCheck = tonalithInstrumentsCheck;
    c.offlineInstallerPCCheck = offlineInstallerPCCheck;
    c.offlineInstallerMacCheck = offlineInstallerMacCheck;
    c.offlineAddonsButton = offlineAddonsButton;
    c.offlineFolderEdit = offlineFolderEdit;
    c.installAllAddonsButton = installAllAddonsButton;
    c.uninstallAddonsButton = uninstallAddonsButton;
    c.installManuallyButton = installManuallyButton;
}

void ManagerWindow::EnableActions(bool enable) { actionEnabler.EnableActions(enable); }

void ManagerWindow::EnableOfflineDataActions(bool enable) { actionEnabler.EnableOfflineDataActions(enable); }

void ManagerWindowModel::EnableActions(bool enable) { window_.EnableActions(enable); }

void ManagerWindowModel::RepaintWindow() { window_.Invalidate(); }

void ManagerWindowModel::UpdateWindowLayout() {
    // The layout moves, shows and hides controls the window's thread paints: another thread
    // leaves it to the window's next tick.
    const NativeWindowRecord* native = window_.Native();
    if (native != nullptr && native->owner != std::this_thread::get_id()) {
        window_.layoutRequested.store(true);
        return;
    }
    window_.UpdateLayout();
}

}  // namespace veltrane::inline app
