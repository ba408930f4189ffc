// The manager window's content-pack page ("Tonalith & Rhythmora Addons"): one tile per pack of
// PRODUCTSX.xml with its picture, texts, status and buttons, the type filter, "Install all", the
// manual and dropped pack files, and the window's status line at the bottom. The page only marks
// records and queues files; the worker downloads and installs.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/run/manager_download.h"
#include "app/download/server_access.h"
#include "app/run/text_cat.h"
#include <algorithm>

#include "app/manager/content_tile.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "app/manager/plugin_tile.h"
#include "app/manager/record_tiles.h"
#include "core/base/exception.h"
#include "core/file_type_filter.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/base/lock.h"
#include "gui/caption/caption.h"
#include "gui/definitions/grid_layout.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/dialogs/file_selector.h"
#include "gui/dialogs/file_list_box.h"
#include "gui/dialogs/scroller_container.h"
#include "gui/widgets/basic/accept_files.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/progress_bar.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/containers/container.h"
#include "gui/widgets/containers/file_selection_window.h"
#include "io/files/file.h"
#include "io/net/http_client.h"
#include "io/net/server_address.h"

namespace veltrane::inline app {

namespace {

constexpr int32_t kFontLarge1 = 4;
constexpr int32_t kFileWindowOptions = 62;

const char* const kInstallAllHelp =
    "<name>Install all addons</name> lets you install all Tonalith or Rhythmora addons at once. They will be put into "
    "donwload queue and after download will be installed.";
const char* const kInstallManuallyHelp =
    "<name>Install manually downloaded addons</name> lets you install multiple Tonalith or Rhythmora addons you have "
    "already downloaded. Choose the addon files in the file window, or drop them on this button.<p>You can also use it "
    "for addons of other makers and for addon files you have backed up.<p>IMPORTANT: On macOS the downloaded files "
    "may be unpacked by the browser; choose the original addon files.";
const char* const kUninstallHelp =
    "<name>Uninstall addons</name> button displays all installed addons including 3rd party stuff and lets you "
    "uninstall them.";

/// The status line's text as the content-pack installers' progress text (any thread).
class StatusLineText : public YProgressTextControl {
public:
    explicit StatusLineText(YStaticText& text) : text_(text) {}
    void SetCaption(const YString& text) override { text_.SetCaption(YCaptionRef(text, 24)); }
    void Repaint() override { text_.Invalidate(); }

private:
    // Held by reference and not owned: the text control must outlive this adapter, which the
    // installers may call from another thread.
    YStaticText& text_;
};

/// The status line's bar as the installers' progress bar (its setters are safe from any thread).
class StatusLineBar : public YProgressBarControl {
public:
    explicit StatusLineBar(YProgressBar& bar) : bar_(bar) {}
    void SetRangeAndValue(double minimum, double maximum, double value, bool force) override {
        bar_.SetRangeAndValue(minimum, maximum, value, force);
    }
    void Increment(double amount, bool force) override { bar_.Increment(amount, force); }
    void SetValue(double value, bool force) override { bar_.SetValue(value, force); }

private:
    YProgressBar& bar_;
};

/// "Install manually/3rd party addons": a button that takes dropped files. The drop mark is set
/// up to the window, so files dropped over the button reach it.
class AcceptFilesButton : public YControlAcceptFilesT<YButton> {
public:
    AcceptFilesButton(YControl* parent, const YString& name) : YControlAcceptFilesT<YButton>(parent, name, YCaptionRef()) {
        // Starts at the button itself and marks each ancestor. The mark is set before the test, so
        // the top window is marked too, and nothing above it is touched.
        for (YControl* control = this; control != nullptr; control = control->Parent()) {
            control->acceptsDrops = true;
            if (control->IsTopWindow()) break;
        }
    }
};

// Gives the row's buttons one size, border and help setup and returns the same button, so creation
// and assignment fit in one statement.
YButton* AddTopButton(YControl& page, YSideLayout& row, YButton* button, const char* help) {
    (void)page;
    button->layoutRatioX = 0;
    button->minClientSizeX = 120;
    button->minClientSizeY = 24;
    button->layoutBorderX = button->layoutBorderY = 8;
    button->SetHelp(YString(help));
    row.AddControl(*button);
    return button;
}

// Reads back the index that BuildContentTile attached to a tile's controls. A null or untagged
// control gives -1, which the handlers reject with their range check.
int32_t PackIndexOf(YControl* control) {
    return control != nullptr ? static_cast<int32_t>(control->Attachments().FindValue(kRecordTag, -1)) : -1;
}

}  // namespace

// The order of steps matters here: contentScroller and contentTopRow must be set before
// BuildContentPackTiles, which uses both. The filter boxes made there land after the label, and
// the spacer and the buttons are added behind them.
void ManagerWindow::BuildContentPackPage(YPanel* page) {
    page->SetName(YString("TNLRhythmoraInstallation"));

    YSideLayout& top = AppendLayout<YSideLayout>(*page, YSideLayout::kTop);
    auto* filterLabel = new YStaticText(page, YString(), YCaptionRef(YString("Filter addons by plugin: "), 24));
    filterLabel->SetFont(kFontLarge1);
    top.AddControl(*filterLabel);

    contentScroller = new YScrollerContainer(page, YString("AddOnsScroller"), YScrollerContainer::kVertical,
                                             YControl::kDisplay);
    contentScroller->flags |= YScrollerContainer::kWheelWithoutModifier;
    page->SetClientControl(contentScroller);
    contentTopRow = &top;
    // Null tells BuildContentPackTiles that the row has no spacer yet, so the new filter boxes can
    // simply stay at the end of the row.
    contentSpacer = nullptr;
    BuildContentPackTiles();

    contentSpacer = new YContainer(page, YString("TNLSpacer"));
    top.AddControl(*contentSpacer);

    installAllAddonsButton = AddTopButton(*page, top,
                                          new YButton(page, YString(), YCaptionRef(YString("Install all"), 25)),
                                          kInstallAllHelp);
    installAllAddonsButton->SetFont(kFontLarge1);
    auto* manual = new AcceptFilesButton(page, YString());
    manual->SetCaption(YCaptionRef(YString("Install manually/3rd party addons"), 25));
    // A button resets the layout flags of a caption it is given: centred on one line again, in
    // the font of its row.
    if (auto* caption = dynamic_cast<YCaption*>(&manual->GetCaptionRef()->Detach())) caption->textLayout = 25;
    installManuallyButton = AddTopButton(*page, top, manual, kInstallManuallyHelp);
    // Connected through `manual` because installManuallyButton is a plain YButton pointer, which
    // has no drop event. Clicks on the same button go through the shared handler below.
    manual->OnFilesDropped.Connect(this, &ManagerWindow::OnAddonFilesEvent);
    uninstallAddonsButton = AddTopButton(*page, top,
                                         new YButton(page, YString(), YCaptionRef(YString("Uninstall addons"), 25)),
                                         kUninstallHelp);
    // The three buttons share one click handler, which tells them apart by comparing the sender
    // with these member pointers. They must therefore be assigned before any click arrives.
    for (YButton* button : {installAllAddonsButton, installManuallyButton, uninstallAddonsButton}) {
        button->SetFont(kFontLarge1);
        button->clickEvent.Connect(this, &ManagerWindow::OnAddonButton);
    }

    // The window's status line.
    auto* statusPanel = new YPanel(this, YString(), true);
    AppendLayout<YSideLayout>(*this, YSideLayout::kBottom).AddControl(*statusPanel);
    auto& column = AppendLayout<YSideLayout>(*statusPanel, YSideLayout::kTop);
    statusText = new YStaticText(statusPanel, YString(), YCaptionRef(YString("Waiting..."), 24));
    statusText->layoutRatioX = 100;
    statusText->styleFlags.upperCase = false;  // it names the files being installed, in their case
    // What it says changes all through a run: it takes the window's width, never widens it.
    statusText->autoSize &= static_cast<uint8_t>(~YStatic::kAutoWidth);
    column.AddControl(*statusText);
    progressBar = new YProgressBar(statusPanel, YString(), 0, 1);
    progressBar->SetEnabled(false);
    column.AddControl(*progressBar);
    // The adapters wrap the two widgets just created, so they come after them. The window owns the
    // adapters, while the model's reporter gets plain pointers that are valid only as long as
    // these members hold the same objects.
    statusLineText = std::make_unique<StatusLineText>(*statusText);
    statusLineBar = std::make_unique<StatusLineBar>(*progressBar);
    model.reporter.text = statusLineText.get();
    model.reporter.bar = statusLineBar.get();
}

// Rebuilds the pack records, their tiles and the filter boxes from the loaded product list. It
// runs during the page's construction and can run again afterwards; contentSpacer tells the two
// cases apart.
void ManagerWindow::BuildContentPackTiles() {
    model.addons.Clear_Objects();
    model.addonFilters.Clear();
    // A list that was not loaded has neither a child node nor an attribute. No grid or tile is
    // made then, and since the filters were just cleared, the loop at the end adds no boxes
    // either.
    const bool usable = model.products.FirstChild() != nullptr || model.products.Attributes().Count() > 0;
    if (usable) {
        contentScroller->minClientSizeY = 200;
        YControl& content = *contentScroller->Content();
        auto& grid = AppendLayout<YGridLayout>(content, 4);
        // Tiles of one width: fewer packs than columns keep the four columns.
        grid.evenColumns = true;
        // Records whose name is missing or whose download would leave its folder are left out.
        model.BuildContentPackRecords();
        // The loop index becomes the tag on the tile's controls, and the handlers use it to look
        // the pack up in model.addons. Reordering or removing records after this point would make
        // a button act on another pack.
        for (int32_t i = 0; i < model.addons.Count(); ++i) {
            AddonItem& pack = *model.addons[i];
            const YString type = pack.GetType();
            // One entry per distinct type, switched on at first. Ten packs of two types give two
            // filter boxes, both ticked.
            if (!model.addonFilters.Contains(type)) model.addonFilters.Insert(type, 1);
            // Must come before the next two lines: it creates the status text and the download
            // button and registers them with the record, which is where StatusTextOf and
            // ActionButtonOf find them.
            YButton* www = BuildContentTile(site, pack, i, content, grid);
            StatusTextOf(pack)->LeftDoubleClickEvent.Connect(this, &ManagerWindow::OnAddonStatusText);
            ActionButtonOf(pack)->clickEvent.Connect(this, &ManagerWindow::OnAddonButton);
            www->clickEvent.Connect(this, &ManagerWindow::OnAddonButton);
        }
    }

    YControl& page = contentTopRow->Owner();
    model.addonFilters.ForEach([&](const YString& type, uint8_t& shown) {
        // The box is linked to the address of the map's own value, so the filter state has no
        // second copy to keep in step. All types are inserted before this loop because the entries
        // must stay in place while boxes refer to them.
        auto* box = new YCheckBox(&page, type, YCaptionRef(type, 24), YCell::Linked(&shown));
        box->SetFont(kFontLarge1);
        box->layoutRatioX = 0;
        contentTopRow->AddControl(*box);
        // Built after the page: the box goes before the spacer, beside the others.
        if (contentSpacer != nullptr) {
            const auto& row = contentTopRow->Controls();
            const auto at = std::find(row.begin(), row.end(), contentSpacer);
            // With a row of label, box, spacer and three buttons, the spacer is at index 2 and the
            // new box arrives at index 6. It is moved to 2, just in front of the spacer.
            if (at != row.end()) contentTopRow->MoveToIndex(*box, static_cast<int32_t>(at - row.begin()));
        }
        box->OnChange.Connect(this, &ManagerWindow::OnAddonFilterBox);
    });
}

// ---- Event adapters ----

void ManagerWindow::OnAddonFilterBox(YEventArgs24& args) { OnAddonFilterChanged(static_cast<YControl*>(args.sender)); }

// Page buttons are recognised by pointer and a tile's web button by its name. Whatever else is
// connected here counts as a tile's download button, so a new kind of button needs its own branch
// before the last one.
void ManagerWindow::OnAddonButton(YEventArgs32B& args) {
    auto* sender = static_cast<YControl*>(args.sender);
    if (sender == installAllAddonsButton) OnInstallAllAddons();
    else if (sender == installManuallyButton) OnInstallAddonsManually();
    else if (sender == uninstallAddonsButton) OnUninstallAddons();
    else if (sender != nullptr && sender->Name() == YString("Addonwww")) OnAddonWebPage(sender);
    else OnAddonDownloadInstall(sender);
}

void ManagerWindow::OnAddonStatusText(YEventArgs24& args) {
    OnAddonStatusDoubleClick(static_cast<YControl*>(args.sender));
}

void ManagerWindow::OnAddonFilesEvent(YEventArgs32B& args) {
    // The event carries the dropped paths as an untyped pointer to a vector. They are copied into
    // the array type that OnAddonFilesDropped takes, and an event without a list is ignored.
    const auto* files = static_cast<const std::vector<YString>*>(args.object);
    if (files == nullptr) return;
    YArray<YString> list;
    for (const YString& file : *files) list.Append_String(file);
    OnAddonFilesDropped(list);
}

// ---- Handlers ----

void ManagerWindow::OnAddonFilterChanged(YControl*) {
    // The sender is not used: a change to any box re-evaluates all rows, so the result depends
    // only on the current filter state.
    for (AddonItem* pack : model.addons) {
        YHighlightPanel* row = RowPanelOf(*pack);
        if (row == nullptr) continue;
        // Two independent switches: the type filter controls whether a row is enabled, the beta
        // setting whether it is visible. A beta pack whose type is ticked still stays hidden while
        // showBetaAddons is 0.
        row->SetEnabled(model.AddonPassesPluginFilter(*pack));
        row->SetVisible(showBetaAddons != 0 || !pack->IsBeta());
    }
    UpdateLayout();
}

void ManagerWindow::OnAddonStatusDoubleClick(YControl* sender) {
    const int32_t index = PackIndexOf(sender);
    if (index < 0 || index >= model.addons.Count()) return;
    AddonItem& pack = *model.addons[index];
    // The folder check runs first, so it can refuse even for a pack that is not installed. With
    // the folders in order, a double click on such a pack does nothing.
    if (!model.CheckAddonFolders(index) || !pack.installed) return;
    // Asked before the lock is taken, so an open question box does not keep other users of the
    // record list waiting.
    if (!dialogs.AskQuestion(YString("Do you want to mark this addon \"not installed\", so the engine can redownload and "
                                     "reinstall it?"),
                             false))
        return;
    {
        ScopedLock lock(model.itemListLock);
        // Clears the record's state without requesting a download; that takes a separate press of
        // the tile's button.
        pack.ClearState();
    }
    UpdateLayout();
    SaveAddonSettings();
}

void ManagerWindow::OnAddonDownloadInstall(YControl* sender) {
    const int32_t index = PackIndexOf(sender);
    if (index < 0 || index >= model.addons.Count()) return;
    AddonItem& pack = *model.addons[index];
    // Tested before the folder check, so a pack that needs a newer plug-in version is explained as
    // such and its download mark is left alone.
    if (!pack.IsPluginVersionSufficient()) {
        dialogs.ShowInformation(
            YFormat(YString("To download and install this addon, you need to install at least version {0} "
                            "of Corvanta plugins."))
                .AddText(pack.GetMinVersion())
                .text);
        return;
    }
    if (!model.CheckAddonFolders(index)) return;
    {
        ScopedLock lock(model.itemListLock);
        // The button toggles: a pack with download 0 becomes requested, and a second press sets it
        // back to 0 and withdraws the request.
        pack.download = pack.download ? 0 : 1;
        pack.StoreState();
        // Taken while itemListLock is held. Code that needs both locks must take them in this
        // order, or two threads could each wait for the other.
        ScopedLock download(g_managerDownload.lock);
        // The abort flag is shared by the whole download, so it is raised only if this pack is the
        // one being transferred. Toggling a pack that merely waits in the queue leaves a running
        // transfer alone.
        if (pack.downloading) g_managerDownload.abortRequested = true;
    }
    UpdateLayout();
    SaveAddonSettings();
}

void ManagerWindow::OnAddonWebPage(YControl* sender) {
    const int32_t index = PackIndexOf(sender);
    if (index < 0 || index >= model.addons.Count()) return;
    // The pack supplies only the path; the server part comes from the constant, so the page opened
    // is always addressed below that base.
    const YString address = AddonWebAddress(YString(kServerBaseAddress), model.addons[index]->GetWebPage());
    // A callback set in openAddonWebPage takes the place of opening the system's browser.
    if (openAddonWebPage) openAddonWebPage(address);
    else YFile::ExecuteWWW(address);
}

void ManagerWindow::OnInstallAllAddons() {
    if (!dialogs.AskQuestion(YString("Do you really want to download and install all available addons?"), false)) return;
    // Every requested pack needs both content folders, as a single request does.
    if (!model.CheckAddonFolders(-1)) return;
    {
        ScopedLock lock(model.itemListLock);
        // Skips packs without a row, packs filtered out by type and packs that need a newer
        // plug-in version. Whether a pack is already installed is not tested, so installed packs
        // are requested again.
        for (AddonItem* pack : model.addons) {
            if (RowPanelOf(*pack) == nullptr || !model.AddonPassesPluginFilter(*pack) ||
                !pack->IsPluginVersionSufficient())
                continue;
            // Set rather than toggled, unlike the tile's button: packs already requested stay
            // requested.
            pack->download = 1;
            pack->install = 1;
            pack->StoreState();
        }
    }
    UpdateLayout();
    SaveAddonSettings();
}

void ManagerWindow::OnAddonFilesDropped(const YArray<YString>& files) {
    // Files of other kinds are dropped from the list without a message. If nothing remains, the
    // handler ends before the folder check, so a stray file brings up no folder message.
    YArray<YString> packs;
    for (const YString& file : files)
        if (IsContentPackFile(file)) packs.Append_String(file);
    if (packs.Count() == 0) return;
    // The installation needs both content folders; the check shows why it refuses.
    if (!model.CheckAddonFolders(-1)) return;
    ExceptionGuard("Queue dropped addons", [&] {
        // The install queue has its own lock, separate from the record list's. The page only
        // appends paths under it and returns, and the installation happens elsewhere.
        ScopedLock lock(model.contentPackRequestLock);
        model.addonInstallQueue.AppendAll_Strings(packs);
    });
}

void ManagerWindow::OnInstallAddonsManually() {
    // Checked before the file window opens, so nobody picks files that could not be installed
    // afterwards.
    if (!model.CheckAddonFolders(-1)) return;
    YArray<YString> chosen;
    try {
        FileTypeFilterList filters;
        filters.Add(YString(), YString("yproduct;rhythmorapack"));
        FileSelectionWindow files(this, YString("Install addons"), 0, YString("Install addon(s)"), &filters, YString(),
                                  kFileWindowOptions);
        // Lets several packs be picked in one go. Both pointers are tested because the selector
        // and its list may be absent, in which case the window keeps its default selection.
        if (files.fileSelector != nullptr && files.fileSelector->List() != nullptr)
            files.fileSelector->List()->multiSelect = true;
        // Any result other than 1 leaves the handler with nothing queued.
        if (files.RunModal() != 1) return;
        files.AppendSelectedFiles(chosen);
    } catch (const YException& error) {
        dialogs.ShowErrorMessage(error.Message());
        return;
    }
    // Outside the try block above, so a failure while queueing is handled by the guard and not
    // shown as a file window error.
    ExceptionGuard("Queue chosen addons", [&] {
        ScopedLock lock(model.contentPackRequestLock);
        model.addonInstallQueue.AppendAll_Strings(chosen);
    });
}

}  // namespace veltrane::inline app
