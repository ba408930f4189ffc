// The package records' version operations and the version selector's list: which version of a
// package is installed, whether an update is there, and the marks that follow a new choice.

#include "app/catalogue/manager_model.h"
#include "app/catalogue/package_item.h"
#include "app/catalogue/record_fields.h"
#include "app/run/manager_log.h"
#include "core/base/exception.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/time/date_time.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline app {

namespace {

const char* const kNoVersion = "n.a.";

const YString& NoVersion() {
    static const YString text(kNoVersion);
    return text;
}

YString VersionOf(const YXmlNode& entry) {
    YString text;
    return entry.GetAttributeText(text, YHashedName::FromLiteral("version"), YString());
}

bool IsBetaEntry(YXmlNode& entry) { return IntAttribute(&entry, "beta", 0) != 0; }

bool SameVersion(const YString& a, const YString& b) { return CompareTextNoCase(a, b) == 0; }

// -1, 0 or 1 over the parts both versions have (CompareVersionPart, first unequal part decides).
int32_t ComparePartWise(const YString& own, const YString& other) {
    YArray<YString> a, b;
    own.SplitText(YString("."), a);
    other.SplitText(YString("."), b);
    const int32_t n = a.count < b.count ? a.count : b.count;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t order = CompareVersionPart(a[i], b[i]);
        if (order != 0) return order;
    }
    return 0;
}

// Between two versions neither newer than the other over their common parts, the longer one
// (17.02.05 after 17.02) counts as the newer.
bool IsNewerEntry(const YString& candidate, const YString& best) {
    if (CompareVersionsNewer(candidate, best)) return true;
    if (CompareVersionsNewer(best, candidate)) return false;
    YArray<YString> a, b;
    candidate.Split(u'.', a, YString());
    best.Split(u'.', b, YString());
    return a.count > b.count;
}

}  // namespace

void PackageItem::ReadVersionInfo(bool allowBeta) {
    if (databaseNode == nullptr) {
        updateVersion = kNoVersion;
        return;
    }
    YDateTime stableTime, betaTime;  // both start at 1980-01-01 00:00:00
    for (YXmlNode* node = databaseNode->FirstChild(); node != nullptr; node = node->NextSibling()) {
        YXmlNode& entry = *node;
        const YString version = VersionOf(entry);
        YDateTime time;
        try {
            time = YDateTime::Parse(entry.GetRequiredAttribute(YHashedName::FromLiteral("time")).ToString());
        } catch (const YException& error) {
            WriteToLog(YFormat("  Package {0}, version {1} skipped: {2}")
                           .AddText(name)
                           .AddText(version)
                           .AddText(error.Message())
                           .text);
            continue;
        }
        size = static_cast<float>(IntAttribute(&entry, "size", 0));
        if (IsBetaEntry(entry)) {
            betaTime = time;
            newestBetaVersion = version;
        } else {
            stableTime = time;
            newestStableVersion = version;
        }
    }
    const bool betaIsLater = !newestBetaVersion.IsEmpty() && betaTime.ToMicroseconds() > stableTime.ToMicroseconds();
    updateVersion = newestStableVersion.IsEmpty() ? newestBetaVersion : newestStableVersion;
    if (allowBeta && betaIsLater) updateVersion = newestBetaVersion;
    hasNewerBeta = betaIsLater ? 1 : 0;
    if (LogIsOpen()) WriteToLog(YFormat(" Package {0}, UpdateVersion: {1} ").AddText(name).AddText(updateVersion).text);
}

bool PackageItem::IsUpdateAvailable(bool allowBeta) {
    if (allowBeta && !newestBetaVersion.IsEmpty()) {
        if (ComparePartWise(selectedVersion, newestBetaVersion) < 0) return true;
    }
    return ComparePartWise(selectedVersion, newestStableVersion) < 0;
}

void PackageItem::SelectVersionNotNewerThan(const YString& requested) {
    if (databaseNode == nullptr) return;
    YXmlNode* chosen = nullptr;
    YString chosenVersion;
    for (YXmlNode* node = databaseNode->FirstChild(); node != nullptr; node = node->NextSibling()) {
        YXmlNode& entry = *node;
        if (IsBetaEntry(entry)) continue;
        const YString version = VersionOf(entry);
        if (CompareVersionsNewer(version, requested)) continue;
        if (chosen == nullptr || IsNewerEntry(version, chosenVersion)) {
            chosen = &entry;
            chosenVersion = version;
        }
    }
    if (chosen == nullptr) return;
    selectedVersion = chosenVersion;
    size = static_cast<float>(IntAttribute(chosen, "size", 0));
}

void PackageItem::UpdateKernelVersion() {
    static const YHashedName kMac = YHashedName::FromLiteral("mac");
    static const YHashedName kName = YHashedName::FromLiteral("name");
    if (productNode == nullptr || IntAttribute(productNode, kMac, 0) != 0) return;
    YString kernel;
    productNode->GetAttributeText(kernel, kName, YString());
    static const YString kKernel("Kernel");
    if (CompareTextNoCase(kernel, kKernel) == 0 && window) window->state.KernelVersion = selectedVersion;
}

bool PackageItem::IsArchitectureEnabled() {
    return productNode == nullptr || IntAttribute(productNode, "archenabled", 1) != 0;
}

void PackageItem::ApplyVersionMarks(bool changed) {
    // A package of a processor variant now disabled stays installed until the next run removes
    // it; it is never marked for installation again.
    if (!installed || !IsArchitectureEnabled()) return;
    if (!changed && !IsBinaryPackage()) return;
    download = install = 1;
    if (!changed) downloadOnly = 1;
    StoreState();
}

void PackageItem::SelectVersion(const YString& requested) {
    const YString previous = selectedVersion;
    if (databaseNode == nullptr) {
        updateVersion = kNoVersion;
        return;
    }
    SelectVersionNotNewerThan(requested);
    const bool changed = !SameVersion(selectedVersion, previous);
    UpdateKernelVersion();
    ApplyVersionMarks(changed);
}

void PackageItem::SelectNewestVersion(bool allowBeta) {
    const bool beta = allowBeta && hasNewerBeta;
    const YString& source = beta ? newestBetaVersion : newestStableVersion;
    bool changed = false;
    if (beta || !source.IsEmpty()) {
        changed = !SameVersion(selectedVersion, source);
        selectedVersion = source;
    }
    UpdateKernelVersion();
    ApplyVersionMarks(changed);
}

void PackageItem::CheckInstalledVersion(bool takeUpdate, const YString& requested) {
    if (!SameVersion(updateVersion, NoVersion())) {
        if (takeUpdate) {
            const bool changed = !SameVersion(selectedVersion, updateVersion);
            selectedVersion = updateVersion;
            if (changed) {
                if (installed && IsArchitectureEnabled()) {
                    download = install = 1;
                    StoreState();
                }
            } else if (installed && IsBinaryPackage()) {
                download = install = downloadOnly = 1;
                StoreState();
            }
        } else if (!requested.IsEmpty()) {
            SelectVersionNotNewerThan(requested);
        } else if (!installed) {
            selectedVersion = updateVersion;
        }
    }
    UpdateKernelVersion();
    if (LogIsOpen()) {
        YString line("  Package ");
        line.Append(name);
        line.Append(" CurrentPackageVersion set to: ");
        line.Append(selectedVersion);
        WriteToLog(line);
    }
    StoreState();
}

void ManagerModel::CollectVersionNames() {
    YXmlChildIterator lists;
    lists.InitNamed(database, YString("versions"));
    if (!lists.Next()) return;
    for (YXmlNode* node = lists.Current()->FirstChild(); node != nullptr; node = node->NextSibling()) {
        YXmlNode& entry = *node;
        if (IntAttribute(&entry, "beta", 0) != 0) continue;
        versionNames.Append_String(entry.GetRequiredAttribute(YHashedName::FromLiteral("name")).ToString());
    }
}

}  // namespace veltrane::inline app
