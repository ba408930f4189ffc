/*
 * Keeps the state of one content pack and turns its catalogue attributes into server paths, disk
 * paths and row texts. NeedsDownload judges the state flags, BeginDownload picks the source and
 * marks the fetch, MarkInstalled records the outcome, and GetRowState words it for the row.
 * currentUpdate ties these steps together, since GetServerPath and MarkInstalled both read what
 * BeginDownload left there. StoreState writes download, installed and version to the settings
 * element and tells the views; a method here that changes fields without calling it leaves the
 * storing to its caller.
 */
#include "app/catalogue/addon_item.h"

#include <memory>

#include "app/catalogue/manager_model.h"
#include "app/catalogue/record_fields.h"
#include "app/catalogue/record_views.h"
#include "app/run/manager_log.h"
#include "core/path.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

// A null node gives the fallback, so a record without a catalogue element still answers its
// optional texts, such as GetType and GetSize.
YString TextAttribute(YXmlNode* node, const char* name, const YString& fallback) {
    YString text;
    if (node == nullptr) return fallback;
    return node->GetAttributeText(text, YHashedName::FromLiteral(name), fallback);
}

// Dereferences the node, so unlike TextAttribute it needs a non-null one; GetImageName and
// GetPriceText test productNode before they come here.
YString RequiredText(YXmlNode* node, const char* name) {
    return node->GetRequiredAttribute(YHashedName::FromLiteral(name)).ToString();
}

bool IsLetterOrDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

AddonItem::AddonItem(ManagerModel* window, YXmlNode* productNode, YXmlNode* settingsNode)
    : AddonItem(window, productNode, settingsNode, StateReadByRecord{}) {
    const RecordStateNames& names = StateNames();
    download = FlagAttribute(settingsNode, names.download);
    installed = FlagAttribute(settingsNode, names.installed);
    // A settings element without a version reads as 1, the same number an update without one gets,
    // so such an update never counts as newer.
    version = IntAttribute(settingsNode, names.version, 1);
}

AddonItem::AddonItem(ManagerModel* window, YXmlNode* productNode, YXmlNode* settingsNode, StateReadByRecord)
    : window(window), productNode(productNode), settingsNode(settingsNode) {
    if (productNode == nullptr) return;
    static const YHashedName kUpdateVersion = YHashedName::FromLiteral("version");
    YXmlChildIterator updates;
    updates.InitNamed(*productNode, YString("update"));
    while (updates.Next()) {
        YXmlNode* update = updates.Current();
        updateNodes.Append_String(update);
        const int32_t updateVersion = IntAttribute(update, kUpdateVersion, 1);
        // newestVersion starts at 1 and only rises: updates 2, 4 and 3 leave it at 4, whatever
        // their order in the catalogue.
        if (updateVersion > newestVersion) newestVersion = updateVersion;
    }
}

YBitmap& AddonItem::Picture() {
    // Later calls return the same bitmap, which the record owns, so the reference is good only
    // while the record lives.
    if (!picture_) picture_ = std::make_unique<YBitmap>();
    return *picture_;
}

AddonItem::~AddonItem() {
    // By now the derived part of a package record is destroyed, so a virtual call made on this
    // record from ForgetAddon would reach the versions of this class.
    if (window != nullptr && window->views != nullptr) window->views->ForgetAddon(*this);
}

YString AddonItem::GetName() { return RequiredText(productNode, "name"); }
bool AddonItem::IsBinaryPackage() { return false; }
bool AddonItem::IsPackage() { return false; }
bool AddonItem::IsInstallTrigger() { return false; }
void AddonItem::AcceptText(const YString&) {}

bool AddonItem::NeedsDownload() {
    if (install == 0) return true;  // download only
    // An installed pack with a newer update is fetched whether or not it was asked for.
    if (installed && version < newestVersion) return true;
    // A first download waits while an installation runs; a record without a model counts as having
    // none running. The two cases above return earlier and so do not wait.
    return download && !installed && !(window && window->installationRunning);
}

void AddonItem::BeginDownload() {
    // Cleared first, so that a pack not yet installed is fetched from its own url and not from an
    // update chosen in an earlier round.
    currentUpdate = nullptr;
    if (installed && install) {
        currentUpdate = FindNextUpdate();
        // With no newer update listed nothing starts: downloading keeps its value and nothing is
        // stored.
        if (currentUpdate == nullptr) return;
    }
    downloading = 1;
    StoreState();
}

bool AddonItem::IsDownloaded() { return downloaded != 0; }

YString AddonItem::GetServerPath() {
    // LocalFileName is cut from this url as well, so a change of pinnedUpdate or currentUpdate
    // moves the file on disk along with the source.
    YXmlNode* source = pinnedUpdate ? pinnedUpdate : currentUpdate ? currentUpdate : productNode;
    return RequiredText(source, "url");
}

// The disk path methods ask with false, so a content pack's file lies directly in its download
// base folder.
YString AddonItem::GetLocalFolder(bool withMakerFolder) { return withMakerFolder ? YString("Corvanta") : YString(); }

YString AddonItem::GetSecurityInfoPath() {
    YXmlNode* source = currentUpdate ? currentUpdate : productNode;
    if (source && widgetxml::Find(*source, "md5")) return RequiredText(source, "md5");
    // Without an md5 attribute the side file is looked for beside the download: "pack.zip" gives
    // "pack.zip.md5".
    YString path = GetServerPath();
    path.Append(".md5");
    return path;
}

void AddonItem::CancelRequest() {
    // A withdrawn request leaves the pack as it was built (install after the download): a clear
    // `install` would mark it download only, which the worker fetches at once and, once it is in,
    // takes for the end of the offline-data packs and starts the offline folder job with.
    download = 0;
    install = 1;
    StoreState();
}

void AddonItem::ClearState() {
    // With installed clear, the next BeginDownload takes the pack's own url again, and version 1
    // makes the updates count from the start. A pending download request is left as it is.
    installed = 0;
    version = 1;
    StoreState();
}

void AddonItem::MarkInstalled() {
    installed = 1;
    installFailed = 0;
    // Takes the number of the update just installed, or 1 for the pack itself. If that is still
    // below newestVersion, NeedsDownload asks for another round: with updates 2 and 3 listed in
    // that order, a fresh pack goes from 1 to 2 to 3. Nothing is stored here.
    version = currentUpdate ? IntAttribute(currentUpdate, "version", 1) : 1;
    download = 0;
    redownload = 0;
}

void AddonItem::SetUninstall(bool) {}
bool AddonItem::IsUninstallRequested() { return false; }

void AddonItem::StoreState() {
    if (settingsNode) {
        const RecordStateNames& names = StateNames();
        // Just these three values outlast the record; install, downloading, downloaded and
        // installFailed are not written here.
        widgetxml::SetInt8(*settingsNode, names.download, static_cast<int8_t>(download));
        widgetxml::SetInt8(*settingsNode, names.installed, static_cast<int8_t>(installed));
        widgetxml::SetInt(*settingsNode, names.version, version);
    }
    if (window != nullptr && window->views != nullptr) window->views->StoreAddonState(*this);
}

void AddonItem::Refresh() {
    if (window != nullptr && window->views != nullptr) window->views->RefreshAddon(*this);
}

AddonItem::RowState AddonItem::GetRowState() {
    // "busy": the installation run is working on this record.
    const bool busy = window && window->installingItem == this;
    RowState row;
    row.buttonShown = !installed && !busy;
    // The first matching case decides, so the order matters. An installed pack at version 2 with
    // newestVersion 3 shows "Update queued" when download is set, and "Installed version 2" when
    // it is clear and nothing is running.
    if (!install) {
        row.status = downloading ? "Downloading ..." : "Queued";
    } else if (installed) {
        if (busy) {
            row.status = "Installing update...";
        } else if (downloading) {
            row.status = "Downloading update...";
        } else if (download && version < newestVersion) {
            row.status = "Update queued";
        } else {
            row.status = YFormat("Installed version {0}").AddInt(version).text;
            row.colourIndex = 4;
        }
    } else if (busy) {
        row.status = "Installing...";
    } else if (downloading) {
        row.status = "Downloading...";
        row.buttonCaption = "Stop download";
    } else if (download) {
        row.status = "Queued";
        row.buttonCaption = "Stop download";
    } else if (installFailed) {
        row.status = "Installation failed";
        row.colourIndex = 2;  // red
        // The pack is no longer requested: the button offers it again.
        row.buttonCaption = "Download & Install";
    } else {
        // Not installed, not requested and not failed: the row has no status to show, and the
        // button keeps its own caption.
        row.statusShown = false;
    }
    return row;
}

float AddonItem::MapProgress(float, float) { return 0.0f; }
float AddonItem::GetProgressStart() { return 0.0f; }
float AddonItem::GetProgressEnd() { return 1.0f; }

YString AddonItem::DownloadBaseFolder() {
    if (window == nullptr) return YString();
    // IsPackage is virtual, so the kind of record picks the folder here without an override of
    // this method.
    return IsPackage() ? window->state.DataFolder : window->state.AddonDownloadFolder;
}

YString AddonItem::LocalFileName() { return GetFileName(GetServerPath()); }

bool AddonItem::LocalFileNameIsPlain() { return IsPlainRelativePath(LocalFileName()); }

YString AddonItem::LocalRelativePath() {
    YString relative = GetLocalFolder(false);
    const YString file = LocalFileName();
    // Returned alone, because joining an empty folder would put a '/' in front of the name.
    if (relative.IsEmpty()) return file;
    relative.Reserve(relative.Length() + 1 + file.Length());
    relative.AppendChar(u'/');
    relative.Append(file);
    return relative;
}

YString AddonItem::LocalFilePath() { return JoinPathConfined(DownloadBaseFolder(), LocalRelativePath(), true); }

void AddonItem::CheckLocalFilePath() {
    // A plain folder and a plain file name joined by '/' make a plain path, checked without
    // building it; anything else gets the whole judgement, whose message names the joined path.
    const YString folder = GetLocalFolder(false);
    if ((folder.IsEmpty() || IsPlainRelativePath(folder)) && LocalFileNameIsPlain()) return;
    CheckPathConfined(DownloadBaseFolder(), LocalRelativePath(), true);
}

YString AddonItem::GetType() { return TextAttribute(productNode, "type", "Tonalith"); }
bool AddonItem::IsEssential() { return IntAttribute(productNode, "essential", 0) != 0; }

YString AddonItem::GetImageName() {
    if (productNode && widgetxml::Find(*productNode, "image")) return RequiredText(productNode, "image");
    // Only the extension changes, so "packs/a.zip" gives "packs/a.jpg".
    return ChangeFileExtension(GetServerPath(), "jpg");
}

YString AddonItem::GetSize() { return TextAttribute(productNode, "size", YString()); }

YString AddonItem::GetPriceText() {
    if (IsEssential()) return "Essential!";
    if (productNode && widgetxml::Find(*productNode, "price")) return RequiredText(productNode, "price");
    return "FREE";
}

bool AddonItem::IsBeta() { return IntAttribute(productNode, "beta", 0) != 0; }
YString AddonItem::GetMinVersion() { return TextAttribute(productNode, "minversion", "15.00"); }

int32_t AddonItem::GetMinVersionNumber() {
    YString text = GetMinVersion();
    // Dropping the dots joins the parts into one number; a pack without a minimum version yields
    // 1500 from the default text.
    text.KeepIf(IsLetterOrDigit);
    return static_cast<int32_t>(text.ToInt64());
}

bool AddonItem::IsPluginVersionSufficient() {
    const YString known = window ? window->state.KernelVersion : YString();
    YString kernel = known.IsEmpty() ? YString("17.00") : known;
    YString minimum = GetMinVersion();
    kernel.RemoveWhitespace();
    minimum.RemoveWhitespace();
    YArray<YString> have, need;
    kernel.SplitText(".", have);
    minimum.SplitText(".", need);
    // Runs to the longer of the two lists, so that extra parts count: kernel "17.02" against
    // minimum "17.02.1" compares "0" with "1" in the third part and is not sufficient.
    const int32_t parts = have.Count() > need.Count() ? have.Count() : need.Count();
    for (int32_t i = 0; i < parts; ++i) {
        const YString own = i < have.Count() ? have[i] : YString("0");
        const YString other = i < need.Count() ? need[i] : YString("0");
        const int32_t order = CompareVersionPart(own, other);
        // The first differing part settles it, so 16.00 meets 15.50 without a look at the second
        // part.
        if (order != 0) return order > 0;
    }
    return true;
}

YString AddonItem::GetWebPage() { return RequiredText(productNode, "www"); }

YXmlNode* AddonItem::FindNextUpdate() {
    // Goes by catalogue order and not by the highest number: at version 1, updates listed as 2
    // then 3 give 2.
    for (YXmlNode* update : updateNodes)
        if (IntAttribute(update, "version", 1) > version) return update;
    return nullptr;
}

}  // namespace veltrane::inline app
