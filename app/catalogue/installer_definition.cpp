#include "app/catalogue/installer_definition.h"

#include <climits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/plugin_item.h"
#include "app/catalogue/record_fields.h"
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

// The attributes read of every "files" element, hashed once.
struct FilesNames {
    YHashedName path = YHashedName::FromLiteral("path");
    YHashedName flags = YHashedName::FromLiteral("flags");
    YHashedName name = YHashedName::FromLiteral("name");
    YHashedName archmin = YHashedName::FromLiteral("archmin");
    YHashedName archmax = YHashedName::FromLiteral("archmax");
    YHashedName mac = YHashedName::FromLiteral("mac");
    YHashedName archenabled = YHashedName::FromLiteral("archenabled");
};

const FilesNames& Names() {
    static const FilesNames names;
    return names;
}

}  // namespace

void RegisterCatalogueNames() {
    const FilesNames& files = Names();
    for (const YHashedName* name :
         {&files.path, &files.flags, &files.name, &files.archmin, &files.archmax, &files.mac, &files.archenabled})
        RegisterLiteralName(*name);
    const RecordStateNames& state = StateNames();
    for (const YHashedName* name :
         {&state.download, &state.downloaded, &state.install, &state.installed, &state.uninstall, &state.version})
        RegisterLiteralName(*name);
}

namespace {

YString AttributeText(const YXmlNode& node, const YHashedName& name) {
    YString text;
    return node.GetAttributeText(text, name, YString());
}

// Has "archmin" or "archmax": a variant of a processor level.
bool HasArchitecture(YXmlNode& files) {
    return widgetxml::Find(files, Names().archmin) != nullptr || widgetxml::Find(files, Names().archmax) != nullptr;
}

bool IsMacVariant(YXmlNode& files) {
    const YVariant* mac = widgetxml::Find(files, Names().mac);
    return mac != nullptr && mac->ToBool();
}

// A kernel variant among those that HasArchitecture.
bool IsKernelVariant(YXmlNode& files) {
    return !IsMacVariant(files) && CompareTextNoCase(AttributeText(files, Names().name), "Kernel") == 0;
}

int LowerBound(const YXmlNode& files) {
    const YString minimum = AttributeText(files, Names().archmin);
    return minimum.IsEmpty() ? 0 : InstructionSetFromName(minimum);
}

// When the count of enabled variants is not 1, at most one kernel variant is enabled: the one with
// the highest lowest level the processor reaches. A variant whose lowest level is above the
// processor's would not run, so none is enabled when every variant is such. False then (the
// definition has kernel variants and none runs here). `candidates` are the packages whose
// element HasArchitecture, in their order: no other can be a kernel variant.
bool EnableOneKernelVariant(const std::vector<PackageItem*>& candidates, int level) {
    PackageItem* chosen = nullptr;
    int chosenBound = 0;
    std::vector<PackageItem*> variants;  // found once: the switch written below changes none
    for (PackageItem* package : candidates) {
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
        widgetxml::SetInt(*package->productNode, Names().archenabled, package == chosen ? 1 : 0);
    return chosen != nullptr || variants.empty();
}

// One pass, so that a long hostile path costs linear time: each "PKG/" from the left is skipped
// (matches never overlap, as a search from the end of the last one finds them), every other
// character kept, a '/' as '_'. Returns how many units it wrote.
template <typename Unit>
int32_t PackageNameUnits(const Unit* units, int32_t n, char16_t* out) {
    const auto at = [units](int32_t i) {
        return static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(units[i]));
    };
    const auto is = [&at](int32_t i, char16_t lower) {
        const char16_t c = at(i);
        return c == lower || c == lower - 32;
    };
    int32_t length = 0;
    for (int32_t i = 0; i < n;) {
        if (i + 4 <= n && at(i + 3) == u'/' && is(i, u'p') && is(i + 1, u'k') && is(i + 2, u'g')) {
            i += 4;
            continue;
        }
        const char16_t c = at(i++);
        out[length++] = c == u'/' ? u'_' : c;
    }
    return length;
}

}  // namespace

YString PackagePathOf(const YString& definitionPath) {
    if (definitionPath.FindNoCase("VURAdozavu", 0) < 0) return definitionPath;
    YString path("PKG/");
    path.Append(definitionPath);
    return path;
}

YString PackageNameOf(const YString& packagePath) {
    const int32_t n = packagePath.Length();
    if (n == 0) return YString();
    YString name;
    name.Reserve(n);
    char16_t* out = name.Data();
    const char16_t* units = packagePath.Units();
    name.SetLength(units ? PackageNameUnits(units, n, out) : PackageNameUnits(packagePath.BorrowedBytes(), n, out));
    return name;
}

void SelectKernelArchitecture(YXmlNode& files, int32_t& enabledCount, int level) {
    if (!HasArchitecture(files)) return;
    widgetxml::SetInt(files, Names().archenabled, 0);
    if (IsMacVariant(files)) return;
    const YString minimum = AttributeText(files, Names().archmin);
    const YString maximum = AttributeText(files, Names().archmax);
    const int lower = minimum.IsEmpty() ? 0 : InstructionSetFromName(minimum);
    // Without "archmin" the upper bound is "archmax" even when that is empty too: such an
    // element is never used.
    const int upper = !minimum.IsEmpty() && maximum.IsEmpty() ? INT_MAX : InstructionSetFromName(maximum);
    const YString label(!minimum.IsEmpty() && maximum.IsEmpty() ? "archmin=avx2" : "archmax=avx2");
    if (lower <= level && level < upper) {
        YString line("\nUsing kernel type: ");
        line.Append(label);
        WriteToLog(line);
        widgetxml::SetInt(files, Names().archenabled, 1);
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
    // The plug-ins' requests point at the records about to go.
    for (PluginItem* plugin : plugins) plugin->runPackages.clear();
    packages.Clear_Objects();
    refusedPackages.clear();
    WriteToLog(YFormat("\nDetected architecture index: {0}").AddInt(level).text);
    WriteToLog(InstructionSetReport());
    int32_t enabled = 0;
    std::vector<PackageItem*> architectureVariants;  // kept packages whose element names a level
    // Each list is indexed once, so a long catalogue costs linear time; the first match wins.
    YXmlChildIndex databaseEntries(database, YString("packages"), YString("name"));
    YXmlChildIndex settingsItems(packageSettings, YString("item"), YString("name"));
    std::u16string key;  // one key for both lists, its storage reused for every package
    YXmlChildIterator elements;
    elements.InitNamed(definition, YString("files"));
    while (elements.Next()) {
        YXmlNode* files = elements.Current();
        const YString path = PackagePathOf(files->GetRequiredAttribute(Names().path).ToString());
        const YString name = PackageNameOf(path);
        const YString flags = AttributeText(*files, Names().flags);
        YVariant value;
        value.SetText(name);
        YXmlChildIndex::KeyOf(value, key);
        YXmlNode* databaseNode = databaseEntries.Find(key);
        YXmlNode* state = settingsItems.Find(key);
        // The package's file must land inside the package store, whatever the definition and the
        // settings say; a package whose texts lead elsewhere is left out. The record reads its
        // state from the settings item when there is one; a new item holds no state either, so
        // it is added only for a package that stays.
        std::unique_ptr<PackageItem> package;
        try {
            package = std::make_unique<PackageItem>(this, files, state, databaseNode, name, path, flags);
            package->CheckLocalFilePath();
        } catch (const YException& error) {
            WriteToLog(YFormat("Package \"{0}\" left out: {1}").AddText(name).AddText(error.Message()).text);
            // Kept aside, so that a request that wants it can say it was not installed; it
            // writes no state.
            if (package) {
                package->settingsNode = nullptr;
                refusedPackages.push_back({std::move(package), error.Message()});
            }
            continue;
        }
        if (HasArchitecture(*files)) {
            architectureVariants.push_back(package.get());
            SelectKernelArchitecture(*files, enabled, level);
        }
        package->settingsNode = state != nullptr ? state : settingsItems.GetOrAdd(key, value);
        packages.Append_String(package.release());
    }
    processorUnsupported = false;
    if (enabled == 1) return;
    ReportKernelProblem(enabled);
    if (!EnableOneKernelVariant(architectureVariants, level)) {
        processorUnsupported = true;
        WriteToLog(
            YString("\nThis processor is not supported: no kernel variant of the plug-ins runs on it, so no "
                    "kernel is enabled and the plug-ins cannot be installed."));
    }
}

}  // namespace veltrane::inline app
