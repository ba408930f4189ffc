/*
 * Keeps one plug-in's install state and selection in step across three places: the record's own
 * fields, its settings element and the page's tile. The constructor reads the flags once; after
 * that, changed flags reach the settings element and the tile only through StoreState. Controls
 * are reached through Views(), so a record without a model or views still works and shows nothing.
 */
#include "app/catalogue/plugin_item.h"

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/record_fields.h"
#include "app/catalogue/record_views.h"
#include "app/run/manager_log.h"
#include "core/text/text_compare.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

PluginItem::PluginItem(ManagerModel* window, YXmlNode* definitionNode, YXmlNode* settingsNode, const YString& categoryName,
                       int32_t categoryIndex, const YString& bundles, bool hasCustomGui, const YString& name,
                       const YString& flags)
    : window(window),
      definitionNode(definitionNode),
      settingsNode(settingsNode),
      name(name),
      flags(flags),
      hasCustomGui(hasCustomGui ? 1 : 0),
      categoryName(categoryName),
      bundles(bundles),
      categoryIndex(categoryIndex) {
    // A null settings element leaves these three flags 0.
    install = FlagAttribute(settingsNode, "Install");
    installed = FlagAttribute(settingsNode, "Installed");
    uninstall = FlagAttribute(settingsNode, "Uninstall");
    wantsAllPackages = FlagAttribute(definitionNode, "all");
    isInstrument = CompareTextNoCase(categoryName, "Instruments") == 0 ? 1 : 0;
    if (definitionNode) {
        const YString names = definitionNode->Value().ToString();
        // With no text, packageNames stays empty, which is what makes SelectionNames fall back to
        // the plug-in's name.
        if (!names.IsEmpty()) names.SplitText(";", packageNames);
    }
}

PluginItem::~PluginItem() {
    // Reads the model's views through `window`, so a non-null model must outlive the record.
    if (RecordViews* views = Views()) views->ForgetPlugin(*this);
}

YString PluginItem::GetMinKernelVersion() {
    YString text;
    if (definitionNode == nullptr) return "17.00.00";
    return definitionNode->GetAttributeText(text, YHashedName::FromLiteral("minkernel"), "17.00.00");
}

bool PluginItem::IsKernelVersionSufficient() {
    YString kernelVersion = window ? window->state.KernelVersion : YString();
    if (kernelVersion.IsEmpty()) {
        kernelVersion = "17.00.00";
        // The default is written back, so the model's KernelVersion is no longer empty after the
        // first call.
        if (window) window->state.KernelVersion = kernelVersion;
    }
    YArray<YString> minimum, kernel;
    GetMinKernelVersion().SplitText(".", minimum);
    kernelVersion.SplitText(".", kernel);
    const int32_t parts = minimum.Count() < kernel.Count() ? minimum.Count() : kernel.Count();
    for (int32_t i = 0; i < parts; ++i) {
        // The first unequal part decides: minimum 17.02.00 against kernel 17.01.09 fails at 02 and
        // never looks at 09.
        const int32_t order = CompareVersionPart(minimum[i], kernel[i]);
        if (order == 0) continue;
        tileSelectable = order < 0;
        if (RecordViews* views = Views()) views->ShowPluginSelectable(*this);
        return order < 0;
    }
    return true;
}

RecordViews* PluginItem::Views() const { return window != nullptr ? window->views.get() : nullptr; }

void PluginItem::StoreState() {
    if (settingsNode) {
        widgetxml::SetInt8(*settingsNode, "Install", static_cast<int8_t>(install));
        widgetxml::SetInt8(*settingsNode, "Installed", static_cast<int8_t>(installed));
        widgetxml::SetInt8(*settingsNode, "Uninstall", static_cast<int8_t>(uninstall));
    }
    // -1 means no flag was set, and the tile keeps its selection. With both install and uninstall
    // set, the result is 0.
    int8_t selection = -1;
    if (uninstall) selection = 0;
    else if (install || installed) selection = 1;
    if (selection >= 0) selected.store(selection == 1);
    // An installed plug-in shows as installed even on an unsupported processor.
    const bool unsupported = !installed && window != nullptr && window->processorUnsupported;
    const int8_t status = installed ? 1 : unsupported ? 2 : 0;
    if (RecordViews* views = Views()) views->ShowPluginState(*this, selection, status);
}

void PluginItem::Select(bool value) {
    // Stored before the views are told, so a view that reads the record finds the new value.
    selected.store(value);
    if (RecordViews* views = Views()) views->ShowPluginState(*this, value ? 1 : 0, -1);
}

YArray<YString> PluginItem::SelectionNames() const {
    if (packageNames.Count() > 0) return packageNames;
    YArray<YString> own;
    own.Append_String(name);
    return own;
}

// Names are appended and nothing is cleared, so a second call repeats them. The binaries test
// comes first: that package's flags are not looked at, and a version change does not matter to it.
void PluginItem::AddToPackageNames(PackageItem& package, bool versionChange) {
    bool hand = false;
    if (package.IsBinaryPackage()) {
        hand = installed != 0;
    } else if (!versionChange) {
        hand = CompareTextNoCase(package.flags, "gbypluginname") == 0 ||
               CompareTextNoCase(package.flags, "ubypluginname") == 0;
    }
    if (hand) package.names.AppendAll_Strings(SelectionNames());
}

}  // namespace veltrane::inline app
