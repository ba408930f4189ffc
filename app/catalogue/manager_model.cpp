#include "app/catalogue/manager_model.h"

#include "app/catalogue/addon_item.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/path.h"
#include "core/base/format.h"
#include "io/compression/zlib_stream.h"
#include "io/streams/file_stream.h"

namespace veltrane::inline app {

ManagerModel::ManagerModel() : installedVersion("17") {}

ManagerModel::~ManagerModel() {
    plugins.Clear_Objects();
    addons.Clear_Objects();
    packages.Clear_Objects();
}

void ManagerModel::BuildContentPackRecords() {
    addons.Clear_Objects();
    YXmlChildIterator items;
    items.InitNamed(products, YString("item"));
    while (items.Next()) {
        YXmlNode* item = items.Current();
        YString name;
        try {
            name = item->GetRequiredAttribute(YHashedName::FromLiteral("name")).ToString();
            // The download and its updates must land inside the content-pack folder.
            AddonItem probe(this, item, nullptr);
            probe.LocalFilePath();
            for (YXmlNode* update : probe.updateNodes) {
                probe.pinnedUpdate = update;
                probe.LocalFilePath();
            }
        } catch (const YException& error) {
            WriteToLog(YFormat("Content pack \"{0}\" left out: {1}").AddText(name).AddText(error.Message()).text);
            continue;
        }
        YVariant key;
        key.SetText(name);
        YXmlNode* state = settings.GetOrAddSubItemWithAttribute(YString("item"), YString("name"), key);
        addons.Append_String(new AddonItem(this, item, state));
    }
}

void ManagerModel::ShowIncompatiblePluginMessage(const YString& name) {
    YString text("The ");
    text.Append(name);
    text.Append(" plugin is not fully compatible with current version : ");
    text.Append(KernelVersion);
    text.Append(".\nTo (un)install this plugin, update your packages or enable beta versions.");
    if (messages) messages->ShowInformationOk(text);
}

void LoadManagerDocument(YXmlNode& document, const YString& path) { document.LoadFile(path); }

}  // namespace veltrane::inline app
