#include "app/catalogue/manager_model.h"

#include "app/catalogue/addon_item.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/catalogue/record_fields.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "io/compression/zlib_stream.h"
#include "io/streams/file_stream.h"
#include "xml/dom/xml_child_index.h"

namespace veltrane::inline app {

ManagerModel::ManagerModel() : installedVersion("17") {}

// The records were built with pointers to nodes of the document members. Members are destroyed
// after this body, so clearing here ends the records while those nodes still exist.
ManagerModel::~ManagerModel() {
    plugins.Clear_Objects();
    addons.Clear_Objects();
    packages.Clear_Objects();
    refusedPackages.clear();
}

void ManagerModel::BuildContentPackRecords() {
    // Pointers to earlier content-pack records are invalid from here on.
    addons.Clear_Objects();
    YXmlChildIndex states(settings, YString("item"), YString("name"));
    YXmlChildIterator items;
    items.InitNamed(products, YString("item"));
    while (items.Next()) {
        YXmlNode* item = items.Current();
        YString name;
        try {
            name = item->GetRequiredAttribute(YHashedName::FromLiteral("name")).ToString();
            // The download and its updates must land inside the content-pack folder.
            AddonItem probe(this, item, nullptr);
            // Called only for its exception; the path is discarded. One bad update rejects the
            // whole pack, not just that update.
            probe.LocalFilePath();
            for (YXmlNode* update : probe.updateNodes) {
                probe.pinnedUpdate = update;
                probe.LocalFilePath();
            }
        } catch (const YException& error) {
            // The name is still empty here when the missing "name" attribute was what threw.
            WriteToLog(YFormat("Content pack \"{0}\" left out: {1}").AddText(name).AddText(error.Message()).text);
            continue;
        }
        YVariant key;
        key.SetText(name);
        // Reached only after the checks pass, so a rejected pack adds no item to the settings.
        YXmlNode* state = states.GetOrAdd(key);
        addons.Append_String(new AddonItem(this, item, state));
    }
}

void ManagerModel::ShowIncompatiblePluginMessage(const YString& name) {
    YString text("The ");
    text.Append(name);
    text.Append(" plugin is not fully compatible with current version : ");
    text.Append(state.KernelVersion);
    text.Append(".\nTo (un)install this plugin, update your packages or enable beta versions.");
    if (messages) messages->ShowInformationOk(text);
}

void ManagerModel::NoteAddonFailure(AddonItem* record, const YString& name, const YString& reason) {
    addonFailures.push_back(AddonFailure{name, reason});
    // The failure is already listed, so a pack file without a record is still reported.
    if (record == nullptr) return;
    record->installFailed = 1;
    record->StoreState();
}

void LoadManagerDocument(YXmlNode& document, const YString& path) { document.LoadFile(path); }

std::vector<YXmlNode*> ManagerModel::InstalledRecordsNotListed() {
    std::vector<YXmlNode*> records;
    YXmlChildIterator items;
    items.InitNamed(packageSettings, YString("item"));
    while (items.Next()) {
        YXmlNode& item = *items.Current();
        if (FlagAttribute(&item, "Installed") == 0) continue;
        YString name;
        item.GetAttributeText(name, YHashedName::FromLiteral("name"), YString());
        // A nameless element could not be matched to a package, so it is skipped.
        if (name.IsEmpty()) continue;
        bool listed = false;
        for (PackageItem* package : packages) listed = listed || CompareTextNoAccent(package->GetName(), name) == 0;
        if (!listed) records.push_back(&item);
    }
    return records;
}

int32_t ManagerModel::AddPackagesKnownOnlyByTheirRecord() {
    const std::vector<YXmlNode*> records = InstalledRecordsNotListed();
    for (YXmlNode* item : records) {
        YString name;
        item->GetAttributeText(name, YHashedName::FromLiteral("name"), YString());
        YString path("PKG/");
        path.Append(name);
        // The new element belongs to a document of the model, so it outlives this call and the
        // record can keep pointing to it. For the name "A_B" its path becomes "PKG/A_B".
        YXmlNode* files = recordedPackages.AddChild(YString("files"));
        widgetxml::SetText(*files, "path", path);
        packages.Append_String(new PackageItem(this, files, item, nullptr, name, path, YString()));
        WriteToLog(YFormat("Package {0} is recorded as installed but no longer listed: it is uninstalled from its record.")
                       .AddText(name)
                       .text);
    }
    return static_cast<int32_t>(records.size());
}

}  // namespace veltrane::inline app
