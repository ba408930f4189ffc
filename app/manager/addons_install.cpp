/*
 * Turns the request file into download and install marks on the matching pack records. The file is
 * loaded, then deleted, and matched against the model's packs only after that, so a request is
 * used up even when no pack matches it. Matching and marking are two passes under itemListLock,
 * with the folder check between them made outside the lock. The window's method forwards to the
 * free function and supplies the callback that selects a tab.
 */
#include "app/manager/addons_install.h"

#include <vector>

#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/run/text_cat.h"
#include "app/run/manager_log.h"
#include "app/manager/manager_window.h"
#include "app/manager/record_tiles.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/text/text_compare.h"
#include "gui/widgets/containers/tab_set.h"
#include "io/files/file.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

void Report(ManagerModel& model, const YString& text) {
    WriteToLog(text);
    if (model.messages) model.messages->ShowErrorMessage(text);
}

}  // namespace

void ReadAddonsInstallFile(ManagerModel& model, const std::function<void()>& showContentPage) {
    // Silent mode leaves the file where it is, so a later start with a window still finds the
    // request.
    if (model.options.SilentMode) return;
    const YString path = JoinPath(model.state.DataFolder, "AddonsInstall.xml");
    if (!YFile::Exists(path)) return;
    try {
        WriteToLog(YString("\nAddonsInstall.xml exists."));
        if (showContentPage) showContentPage();
        YXmlNode request;
        try {
            LoadManagerDocument(request, path);
        } catch (const YException& e) {
            // Drops whatever a failed load left behind, so no half-read names are used. The run
            // goes on from here, so an unreadable file is deleted as well.
            request.Clear();
            Report(model, Cat("Cannot load file AddonsInstall.xml ", e.Message()));
        }
        bool deleted = true;
        try {
            YFile::RemoveTree(path);
        } catch (const YException& e) {
            deleted = false;
            Report(model, Cat("Cannot delete file AddonsInstall.xml ", e.Message()));
        }
        YString requirements;
        request.GetAttributeText(requirements, YHashedName::FromLiteral("Requirements"), YString());
        YArray<YString> names;
        requirements.Split(u';', names, YString());
        WriteToLog(Cat("List of addons to install: ", requirements));
        // A file that stays would request the same packs at every start.
        if (!deleted) return;

        std::vector<AddonItem*> matched;
        {
            ScopedLock hold(model.itemListLock);
            for (AddonItem* pack : model.addons) {
                for (int32_t j = 0; j < names.Count(); ++j) {
                    if (CompareTextNoCase(pack->GetName(), names[j]) != 0 || RowPanelOf(*pack) == nullptr ||
                        !pack->IsPluginVersionSufficient())
                        continue;
                    matched.push_back(pack);
                    // Each name is used up by the first pack it matches: with "A;B" and two
                    // records named A, only the first is queued. The break is needed because the
                    // removal shifts the indexes.
                    names.RemoveAt_String(j, false, false);
                    break;
                }
            }
        }
        // The content folders must be set, as for a request made on a pack's tile (one box).
        if (matched.empty() || !model.CheckAddonFolders(-1)) return;
        // The record pointers in `matched` were collected under an earlier hold of this lock, so
        // the pack list must not be rebuilt in between.
        ScopedLock hold(model.itemListLock);
        for (AddonItem* pack : matched) {
            pack->ClearState();  // not installed: an installed pack is installed again
            pack->download = 1;
            pack->install = 1;
            pack->StoreState();
            WriteToLog(Cat("Requesting install for: ", pack->GetName()));
        }
    } catch (const YException& e) {
        ReportSwallowed("Queue requested addons", e);
    }
}

void ManagerWindow::ReadAddonsInstallFile() {
    app::ReadAddonsInstallFile(model, [this] {
        if (tabSet != nullptr) tabSet->SetSelected(1, true);
    });
}

}  // namespace veltrane::inline app
