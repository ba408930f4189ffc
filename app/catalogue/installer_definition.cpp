#include "app/catalogue/installer_definition.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/instruction_set.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_child_index.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

const char* const kSupportAddress = "support@veltrane.example";

YString AttributeText(const YXmlNode& node, const char* name) {
    YString text;
    return node.GetAttributeText(text, YHashedName::FromLiteral(name), YString());
}

bool HasAttribute(YXmlNode& node, const char* name) { return widgetxml::Find(node, name) != nullptr; }

bool IsMacVariant(YXmlNode& files) {
    const YVariant* mac = widgetxml::Find(files, "mac");
    return mac != nullptr && mac->ToBool();
}

bool IsKernelVariant(YXmlNode& files) {
    return (HasAttribute(files, "archmin") || HasAttribute(files, "archmax")) && !IsMacVariant(files) &&
           CompareTextNoCase(AttributeText(files, "name"), "Kernel") == 0;
}

int LowerBound(const YXmlNode& files) {
    const YString minimum = AttributeText(files, "archmin");
    return minimum.IsEmpty() ? 0 : InstructionSetFromName(minimum);
}

// When the count of enabled variants is not 1, at most one kernel variant is enabled: the one with
// the highest lowest level the processor reaches. A variant whose lowest level is above the
// processor's would not run, so none is enabled when every variant is such. False then (the
// definition has kernel variants and none runs here).
bool EnableOneKernelVariant(YArray<PackageItem*>& packages, int level) {
    PackageItem* chosen = nullptr;
    int chosenBound = 0;
    std::vector<PackageItem*> variants;  // found once: the switch written below changes none
    for (PackageItem* package : packages) {
        YXmlNode& files = *package->productNode;
        if (!IsKernelVariant(files)) continue;
        variants.push_back(package);
        const int bound = LowerBound(files);
        if (bound <= level && (chosen == nullptr || bound > chosenBound)) {
            chosen = package;
            chosenBound = bound;
        }
    }
    for (PackageItem* package : variants)
        widgetxml::SetInt(*package->productNode, "archenabled", package == chosen ? 1 : 0);
    return chosen != nullptr || variants.empty();
}

}  // namespace

YString PackagePathOf(const YString& definitionPath) {
    if (definitionPath.FindNoCase("VURAdozavu", 0) < 0) return definitionPath;
    YString path("PKG/");
    path.Append(definitionPath);
    return path;
}

YString PackageNameOf(const YString& packagePath) {
    // One pass, so that a long hostile path costs linear time.
    YString name;
    const YString prefix("PKG/");
    int32_t position = 0;
    for (;;) {
        const int32_t found = packagePath.FindNoCase(prefix, position);
        const int32_t end = found < 0 ? packagePath.Length() : found;
        if (end > position) name.Append(packagePath.Substring(position, end - position));
        if (found < 0) break;
        position = found + prefix.Length();
    }
    name.ReplaceChar(u'/', u'_');
    return name;
}

void SelectKernelArchitecture(YXmlNode& files, int32_t& enabledCount, int level) {
    if (!HasAttribute(files, "archmin") && !HasAttribute(files, "archmax")) return;
    widgetxml::SetInt(files, "archenabled", 0);
    if (IsMacVariant(files)) return;
    const YString minimum = AttributeText(files, "archmin");
    const YString maximum = AttributeText(files, "archmax");
    const int lower = minimum.IsEmpty() ? 0 : InstructionSetFromName(minimum);
    // Without "archmin" the upper bound is "archmax" even when that is empty too: such an
    // element is never used.
    const int upper = !minimum.IsEmpty() && maximum.IsEmpty() ? INT_MAX : InstructionSetFromName(maximum);
    const YString label(!minimum.IsEmpty() && maximum.IsEmpty() ? "archmin=avx2" : "archmax=avx2");
    if (lower <= level && level < upper) {
        YString line("\nUsing kernel type: ");
        line.Append(label);
        WriteToLog(line);
        widgetxml::SetInt(files, "archenabled", 1);
        ++enabledCount;
    } else {
        YString line("\nDisabling kernel type: ");
        line.Append(label);
        WriteToLog(line);
    }
}

void ReportKernelProblem(int32_t enabledCount) {
    if (enabledCount == 1) return;
    const YString report = InstructionSetReport();
    YString text(enabledCount < 1
                     ? "The installer couldn't find executables for the architecture of this machine. Trying to use "
                       "most suitable executables for this machine. Please contact our support via "
                     : "Internal installer error - more than one executable matches architecture of this machine. "
                       "Trying to use most suitable executables for this machine. Please contact our support via ");
    text.Append(kSupportAddress);
    text.Append(" and send us information about this computer with this screenshot.<p>System information:");
    text.Append(report);
    WriteToLog(text);
}

void ManagerModel::ReadInstallerDefinition() { ReadInstallerDefinition(GetInstructionSetIndex()); }

void ManagerModel::ReadInstallerDefinition(int level) {
    packages.Clear_Objects();
    WriteToLog(YFormat("\nDetected architecture index: {0}").AddInt(level).text);
    WriteToLog(InstructionSetReport());
    int32_t enabled = 0;
    // Each list is indexed once, so a long catalogue costs linear time; the first match wins.
    YXmlChildIndex databaseEntries(database, YString("packages"), YString("name"));
    YXmlChildIndex settingsItems(packageSettings, YString("item"), YString("name"));
    YXmlChildIterator elements;
    elements.InitNamed(definition, YString("files"));
    while (elements.Next()) {
        YXmlNode* files = elements.Current();
        const YString path = PackagePathOf(files->GetRequiredAttribute(YHashedName::FromLiteral("path")).ToString());
        const YString name = PackageNameOf(path);
        const YString flags = AttributeText(*files, "flags");
        YVariant value;
        value.SetText(name);
        const std::u16string key = YXmlChildIndex::KeyOf(value);  // one key for both lists
        YXmlNode* databaseNode = databaseEntries.Find(key);
        YXmlNode* state = settingsItems.Find(key);
        // The package's file must land inside the package store, whatever the definition and the
        // settings say; a package whose texts lead elsewhere is left out. The record reads its
        // state from the settings item when there is one; a new item holds no state either, so
        // it is added only for a package that stays.
        std::unique_ptr<PackageItem> package;
        try {
            package = std::make_unique<PackageItem>(this, files, state, databaseNode, name, path, flags);
            package->LocalFilePath();
        } catch (const YException& error) {
            WriteToLog(YFormat("Package \"{0}\" left out: {1}").AddText(name).AddText(error.Message()).text);
            continue;
        }
        SelectKernelArchitecture(*files, enabled, level);
        package->settingsNode = state != nullptr ? state : settingsItems.GetOrAdd(key, value);
        packages.Append_String(package.release());
    }
    processorUnsupported = false;
    if (enabled == 1) return;
    ReportKernelProblem(enabled);
    if (!EnableOneKernelVariant(packages, level)) {
        processorUnsupported = true;
        WriteToLog(
            YString("\nThis processor is not supported: no kernel variant of the plug-ins runs on it, so no "
                    "kernel is enabled and the plug-ins cannot be installed."));
    }
}

}  // namespace veltrane::inline app
