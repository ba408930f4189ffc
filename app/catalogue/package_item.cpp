#include "app/catalogue/package_item.h"

#include "app/catalogue/manager_model.h"
#include "app/catalogue/record_fields.h"
#include "app/run/manager_log.h"
#include "core/path.h"
#include "core/text/text_compare.h"
#include "io/files/file.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_attribute.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

PackageItem::PackageItem(ManagerModel* window, YXmlNode* definitionNode, YXmlNode* settingsNode, YXmlNode* databaseNode,
                         const YString& name, const YString& path, const YString& flags)
    : AddonItem(window, definitionNode, settingsNode, StateReadByRecord{}),
      databaseNode(databaseNode),
      name(name),
      path(path),
      flags(flags) {
    // The state in one walk over the settings element: the first attribute of each name.
    const RecordStateNames& names = StateNames();
    const YHashedName* const keys[] = {&names.download,  &names.downloaded, &names.install,
                                       &names.installed, &names.uninstall,  &names.version};
    YXmlAttribute* found[6] = {};
    if (settingsNode != nullptr) widgetxml::FindAttributes(*settingsNode, keys, 6, found);
    auto flag = [&found](int32_t i) { return found[i] ? static_cast<uint8_t>(found[i]->value.ToInt()) : uint8_t{0}; };
    download = flag(0);
    downloaded = flag(1);
    install = flag(2);
    installed = flag(3);
    uninstall = flag(4);
    version = found[5] ? found[5]->value.ToInt() : 1;  // the content pack's reading of the same attribute
    if (found[5] != nullptr) selectedVersion = found[5]->value.ToString();
    if (installed) installedVersion = selectedVersion;
}

YString PackageItem::GetName() { return name; }

bool PackageItem::IsBinaryPackage() {
    return CompareTextNoCase(name, "VURAdozavu_binx64") == 0 || CompareTextNoCase(name, "VURAdozavuMac_bin") == 0;
}

bool PackageItem::IsPackage() { return true; }
bool PackageItem::IsInstallTrigger() { return installTrigger == 1; }
bool PackageItem::NeedsDownload() { return download && !(window && window->installationRunning); }

void PackageItem::BeginDownload() {
    downloading = 1;
    StoreState();
}

bool PackageItem::IsDownloaded() {
    if (window != nullptr && window->options.SilentMode) return downloaded != 0;
    const YString local = LocalFilePath();
    YString side = local;
    side.Append(".md5");
    downloaded = YFile::Exists(local) && YFile::Exists(side);
    YString line("File: ");
    line.Append(local);
    line.Append(downloaded ? " | downloaded: 1" : " | downloaded: 0");
    WriteToLog(line);
    return downloaded != 0;
}

YString PackageItem::GetServerPath() {
    YString server("/download/");
    server.Append(path);
    server.AppendChar(u'/');
    server.Append(name);
    server.AppendChar(u'_');
    server.Append(selectedVersion);
    server.Append(".pkgy");
    return server;
}

namespace {

template <typename Unit>
bool UnitsHoldSeparator(const Unit* units, int32_t length, bool slash) {
    for (int32_t i = 0; i < length; ++i)
        if (units[i] == '\\' || (slash && units[i] == '/')) return true;
    return false;
}

bool HoldsSeparator(const YString& text, bool slash) {
    if (const char16_t* units = text.Units()) return UnitsHoldSeparator(units, text.Length(), slash);
    return UnitsHoldSeparator(text.BorrowedBytes(), text.Length(), slash);
}

}  // namespace

bool PackageItem::LocalFileNameIsPlain() {
    // name + "_" + version + ".pkgy" is one plain component when name is one and version is one
    // or empty (which keeps a drive such as "c:" from its head); anything else is judged as built.
    const bool plainParts = !HoldsSeparator(path, false) && !HoldsSeparator(name, true) &&
                            !HoldsSeparator(selectedVersion, true) && IsPlainRelativePath(name) &&
                            (selectedVersion.IsEmpty() || IsPlainRelativePath(selectedVersion));
    return plainParts || AddonItem::LocalFileNameIsPlain();
}

YString PackageItem::LocalFileName() {
    // GetFileName takes what follows the last backslash, else the last slash, of GetServerPath.
    if (HoldsSeparator(path, false) || HoldsSeparator(name, true) || HoldsSeparator(selectedVersion, true))
        return AddonItem::LocalFileName();
    YString file;
    file.Reserve(name.Length() + selectedVersion.Length() + 6);
    file.Append(name);
    file.AppendChar(u'_');
    file.Append(selectedVersion);
    file.Append(".pkgy");
    return file;
}

YString PackageItem::GetLocalFolder(bool withMakerFolder) { return withMakerFolder ? JoinPath("Corvanta", path) : path; }

YString PackageItem::GetSecurityInfoPath() {
    YString side = GetServerPath();
    side.Append(".md5");
    return side;
}

void PackageItem::CancelRequest() {
    download = install = uninstall = 0;
    StoreState();
}

void PackageItem::ClearState() {
    installed = install = download = uninstall = 0;
    installedVersion = YString();
    StoreState();
}

void PackageItem::MarkInstalled() {
    installed = 1;
    installedVersion = selectedVersion;
    install = download = uninstall = 0;
    StoreState();
}

void PackageItem::SetUninstall(bool value) {
    uninstall = value ? 1 : 0;
    if (!value) ClearState();
    StoreState();
}

bool PackageItem::IsUninstallRequested() { return uninstall != 0; }

void PackageItem::StoreState() {
    if (settingsNode == nullptr) return;
    const RecordStateNames& names = StateNames();
    static const YHashedName* const kKeys[] = {&names.download,  &names.downloaded, &names.install,
                                               &names.installed, &names.uninstall,  &names.version};
    const int8_t flags[5] = {static_cast<int8_t>(download), static_cast<int8_t>(downloaded), static_cast<int8_t>(install),
                             static_cast<int8_t>(installed), static_cast<int8_t>(uninstall)};
    // An installed package keeps the version of its files until a run commits the selected one.
    const bool keepInstalled = installed && !installedVersion.IsEmpty();
    const YString& version = keepInstalled ? installedVersion : selectedVersion;
    YXmlAttribute* found[6];
    widgetxml::FindAttributes(*settingsNode, kKeys, 6, found);
    // Most calls store what the element holds already: they are told apart without new values.
    if (widgetxml::HoldInt8sAndText(kKeys, found, flags, 5, version)) return;
    YVariant values[6];
    for (int32_t i = 0; i < 5; ++i) values[i].SetInt8(flags[i]);
    values[5].SetText(version);
    widgetxml::SetFoundAttributes(*settingsNode, kKeys, values, 6, found);
}

float PackageItem::MapProgress(float done, float total) {
    const float share = progressStart + (progressEnd - progressStart) * (done / total);
    const float inShare = share < progressEnd ? share : progressEnd;
    const float atLeastStart = inShare > progressStart ? inShare : progressStart;
    return atLeastStart < 1.0f ? atLeastStart : 1.0f;
}

float PackageItem::GetProgressStart() { return progressStart; }
float PackageItem::GetProgressEnd() { return progressEnd; }

}  // namespace veltrane::inline app
