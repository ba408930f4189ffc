#pragma once
// PackageItem: the catalogue record of one package of plug-in files, built from a "files"
// element of the installer definition (see addon_item.h for the shared operations).

#include <cstdint>

#include "app/catalogue/addon_item.h"

namespace veltrane::inline app {

class PackageItem : public AddonItem {
public:
    /// Runs the content-pack construction over the "files" element, then reads "Download",
    /// "Downloaded", "Install", "Installed", "Uninstall" and "Version" (text) from the settings
    /// element. The database element ("packages" of the installer database) may be null.
    PackageItem(ManagerModel* window, YXmlNode* definitionNode, YXmlNode* settingsNode, YXmlNode* databaseNode,
                const YString& name, const YString& path, const YString& flags);

    YString GetName() override;
    /// "VURAdozavu_binx64" or "VURAdozavuMac_bin", without regard to case.
    bool IsBinaryPackage() override;
    bool IsPackage() override;
    bool IsInstallTrigger() override;
    bool NeedsDownload() override;
    void BeginDownload() override;
    /// In a silent run the stored flag; else whether the package file and its ".md5" side file
    /// are in the package store (logged). Throws when the path would leave DataFolder.
    bool IsDownloaded() override;
    /// "/download/" + path + "/" + name + "_" + selected version + ".pkgy".
    YString GetServerPath() override;
    YString GetLocalFolder(bool withMakerFolder) override;
    YString GetSecurityInfoPath() override;
    void CancelRequest() override;
    void ClearState() override;
    void MarkInstalled() override;
    void SetUninstall(bool value) override;
    bool IsUninstallRequested() override;
    void StoreState() override;
    /// The package's own progress done/total mapped into its share of the bar, at most 1.
    float MapProgress(float done, float total) override;
    float GetProgressStart() override;
    float GetProgressEnd() override;

    // ---- Versions (package_versions.cpp): GUI thread, under the item-list lock ----
    /// From the database entries: newestStableVersion and newestBetaVersion (the last entry of
    /// each kind), size, updateVersion ("n.a." without a database entry) and hasNewerBeta; logs
    /// " Package {0}, UpdateVersion: {1} ". An entry without a readable "time" is skipped with
    /// a log line.
    void ReadVersionInfo(bool allowBeta);
    /// Whether selectedVersion is older, part by part, than the newest beta (with allowBeta)
    /// or the newest stable version.
    bool IsUpdateAvailable(bool allowBeta);
    /// Takes the update (takeUpdate) or the requested version, marks the package when needed,
    /// logs the version and stores the state.
    void CheckInstalledVersion(bool takeUpdate, const YString& requested);
    /// The change to a chosen product version.
    void SelectVersion(const YString& requested);
    /// The switch between the newest stable and the newest (later dated) beta version.
    void SelectNewestVersion(bool allowBeta);
    /// Selects the newest stable entry not newer than `requested` (with its size); nothing
    /// changes when there is none.
    void SelectVersionNotNewerThan(const YString& requested);
    /// Copies selectedVersion into the model's KernelVersion for the (non-"mac") "Kernel" package.
    void UpdateKernelVersion();
    /// The package's processor-variant switch ("archenabled", true when missing). Only answers:
    /// a package installed in a variant now disabled keeps its installed mark and state, so
    /// that the next run uninstalls it.
    bool IsArchitectureEnabled();
    /// After a selection: an installed package whose version changed is marked for download
    /// and installation; an installed binaries package whose version stayed is marked too, with
    /// downloadOnly. Packages that are not installed, or whose processor variant is disabled,
    /// are never marked here.
    void ApplyVersionMarks(bool changed);

    YString selectedVersion;
    /// The version whose files are installed: taken from selectedVersion only once a run has
    /// committed the package's files (MarkInstalled). The settings attribute "Version" of an
    /// installed package holds it, so that a run that fails or is killed before the commit never
    /// records a version whose files are not there, and the next run repeats the update.
    YString installedVersion;
    YString newestStableVersion;
    YString newestBetaVersion;
    YString updateVersion;
    uint8_t hasNewerBeta = 0;
    YXmlNode* databaseNode;
    YString name;
    YString path;
    YString flags;
    float progressStart = 0.0f;
    float progressEnd = 1.0f;
    float size = 0.0f;
    uint8_t uninstall = 0;
    uint8_t downloadOnly = 0;
    uint8_t installTrigger = 0;
    /// Marked by the silent package update of this run: the silent installation that follows it
    /// does not install the package a second time.
    uint8_t updatedThisRun = 0;
    /// What the current run did with the package: installed it (its files committed), removed
    /// files of it (the whole package, or some plug-ins' files from the binaries package). Both
    /// are cleared when a plan is carried out; the run's end reads them for the plug-ins.
    uint8_t runInstalled = 0;
    uint8_t runRemoved = 0;
    /// A removal of a package that finds its files by plug-in name and left some of them in
    /// place: the names (of the run's `names`) none of whose files stayed. The package stays
    /// installed; the plug-ins of these names are gone. Cleared with the two above.
    YArray<YString> runRemovedNames;

protected:
    /// name + "_" + selected version + ".pkgy" when none of them (nor path) holds a separator,
    /// else what the base makes of GetServerPath: the same name without building the address.
    YString LocalFileName() override;
    bool LocalFileNameIsPlain() override;
};

}  // namespace veltrane::inline app
