// The checks the manager runs before it plans a run: the VST folder, the two instruments'
// content folders, the essential content packs, and the addon page's filter.
#include "app/catalogue/addon_item.h"
#include "app/catalogue/manager_model.h"
#include "app/run/manager_log.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "io/files/file.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

// Returns true only for a non-empty folder that StoredFolderRefusal does not object to. Both
// failures are logged in every mode, while the message box needs a run that is not silent and a
// model with `messages`.
bool ManagerModel::CheckVstFolder() {
    if (!vst64PluginsPath.IsEmpty()) {
        // Judged before it is made: a folder the check refuses is never made.
        const YString refusal = StoredFolderRefusal("VST64PluginsPath", vst64PluginsPath);
        // An empty refusal text means the folder is accepted; otherwise the same text serves as
        // log line and message.
        if (!refusal.IsEmpty()) {
            WriteToLog(refusal);
            if (!options.SilentMode && messages) messages->ShowErrorMessage(refusal);
            return false;
        }
        if (!YFile::IsDirectory(vst64PluginsPath)) YFile::CreatePathRecursive(vst64PluginsPath);
        return true;
    }
    WriteToLog("VST64 bit path is empty!");
    if (!options.SilentMode && messages)
        messages->ShowErrorMessage(
            "Folder for the 64bit VST plugins cannot be empty. Please specify correct folder for the 64bit VST plugins or "
            "disable VST plugins from installation settings. ");
    return false;
}

// Both folders must be set and must differ. On failure the pack at `packIndex` loses its request;
// an index outside the list, such as -1, cancels nothing, but the message is still shown and the
// result is still false.
bool ManagerModel::CheckAddonFolders(int32_t packIndex) {
    const YString sampleRoot = SampleRoot();
    const char* message = nullptr;
    // The empty tests come before the comparison, so two empty paths are reported as missing and
    // not as identical. The comparison ignores case: "/Data/Kits" and "/data/kits" count as the
    // same folder.
    if (rhythmoraFactoryPath.IsEmpty()) {
        message =
            "Please specify the Rhythmora factory path first. Even if you are not using Rhythmora, some of our "
            "plugins still require its resources.";
    } else if (sampleRoot.IsEmpty()) {
        message =
            "Please specify the Tonalith sample path first. Even if you are not using Tonalith, some of our "
            "plugins still require its resources.";
    } else if (CompareTextNoCase(rhythmoraFactoryPath, sampleRoot) == 0) {
        message =
            "Please make sure the <cgreen>Tonalith sample path</cgreen> and <cgreen>Rhythmora factory "
            "path</cgreen> are different. Keeping them identical could make things very messy and chaotic.";
    } else {
        return true;
    }
    if (packIndex >= 0 && packIndex < addons.Count()) addons[packIndex]->CancelRequest();
    RepaintWindow();
    if (messages) messages->ShowErrorMessage(message);
    return false;
}

void ManagerModel::AskForRequiredPacks(const YString& pluginName) {
    if (CompareTextNoCase(pluginName, YString("Tonalith")) != 0 &&
        CompareTextNoCase(pluginName, YString("Rhythmora")) != 0)
        return;
    for (int32_t i = 0; i < addons.Count(); ++i) {
        AddonItem& pack = *addons[i];
        // Packs already installed, downloading or requested are passed over, so calling again does
        // not ask about them twice.
        if (!pack.IsEssential() || pack.installed || pack.downloading || pack.download) continue;
        const YString question =
            YFormat("{0} plugin requires pack ({1}) in order to work properly. Do you want to install it now?")
                .AddText(pluginName)
                .AddText(pack.GetName())
                .text;
        // Without `messages` nobody can agree, so no pack is requested. A refusal skips only this
        // pack.
        if (!(messages && messages->AskQuestion(question, false))) continue;
        // The folders are the same for every pack, so a failure here ends the questions. The flags
        // are set only after this check.
        if (!CheckAddonFolders(i)) return;
        pack.download = 1;
        pack.install = 1;
        pack.StoreState();
    }
}

// A type with no filter entry, or one switched on, passes at once. A type switched off still
// passes when the pack carries a non-zero attribute named after a filter that is on: with "Kits"
// off and "Echo" on, a "Kits" pack with Echo="1" is shown.
bool ManagerModel::AddonPassesPluginFilter(AddonItem& pack) {
    const uint8_t* shown = addonFilters.FindValue(pack.GetType());
    if (shown == nullptr || *shown != 0) return true;
    bool named = false;
    addonFilters.ForEach([&](const YString& key, uint8_t& on) {
        // Once one filter has matched, `named` spares the remaining keys the attribute lookup.
        if (!named && on != 0 && pack.HasPluginAttribute(key)) named = true;
    });
    return named;
}

bool AddonItem::HasPluginAttribute(const YString& name) {
    if (productNode == nullptr) return false;
    YHashedName key;
    key.Set(name);
    // Presence alone is not enough: a value of 0 counts as not named.
    return productNode->HasAttribute(key) && productNode->GetAttribute().ToInt() != 0;
}

}  // namespace veltrane::inline app
