#pragma once
// PackageItem: the catalogue record of one package of plug-in files, built from a "files"
// element of the installer definition (see addon_item.h for the shared operations).

#include <cstdint>

#include "app/catalogue/addon_item.h"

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

    YString selectedVersion;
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
};
