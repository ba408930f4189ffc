#pragma once
// The catalogue records: one AddonItem per content pack of "PRODUCTSX.xml", and PackageItem (in
// package_item.h) per package of the installer definition. A record is a view over two elements
// other documents own, its catalogue element and its settings element; it reads its state from
// the settings element when it is built and writes it back through StoreState. Saving the
// settings documents is the manager window's business.
//
// Threads: no lock of its own. Callers hold the manager's item-list lock, or are the worker
// while it owns the step. A content pack's row belongs to the page (app/manager's RecordTiles),
// which StoreState tells through the model's views: on the thread of the window that shows the
// row it refreshes at once, on any other thread (the worker) at that window's next tick.

#include <cstdint>
#include <memory>

#include "core/base/array.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/bitmap.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline app {

class ManagerModel;

class AddonItem {
public:
    /// A content pack over its "item" element of "PRODUCTSX.xml" and its "item" element of
    /// "Settings.xml" (neither owned); reads "Download", "Installed" and "Version" and collects
    /// the "update" children. The model is the owning manager, which may be null.
    AddonItem(ManagerModel* window, YXmlNode* productNode, YXmlNode* settingsNode);
    /// Tells the views the record is gone (a later record may take its address).
    virtual ~AddonItem();
    AddonItem(const AddonItem&) = delete;
    AddonItem& operator=(const AddonItem&) = delete;

    // ---- The twenty record operations, in this order in both kinds of record ----
    /// The pack's required "name"; throws "Could not find required attribute (name)." without.
    virtual YString GetName();
    virtual bool IsBinaryPackage();
    virtual bool IsPackage();
    virtual bool IsInstallTrigger();
    /// Has no effect in either kind of record.
    virtual void AcceptText(const YString& text);
    virtual bool NeedsDownload();
    virtual void BeginDownload();
    virtual bool IsDownloaded();
    /// The "url" of the pinned update, else of the current update, else of the pack (required).
    virtual YString GetServerPath();
    virtual YString GetLocalFolder(bool withMakerFolder);
    virtual YString GetSecurityInfoPath();
    virtual void CancelRequest();
    virtual void ClearState();
    virtual void MarkInstalled();
    virtual void SetUninstall(bool value);
    virtual bool IsUninstallRequested();
    /// Writes the state into the settings element (creating missing attributes) and hands the
    /// record to the model's views, which refresh a content pack's row (on another thread than
    /// the row's window: at that window's next tick).
    virtual void StoreState();
    /// Has the views bring the row up to date with the record's state, storing nothing (the
    /// window's tick for the item being downloaded or installed). The thread of the row's window.
    void Refresh();
    virtual float MapProgress(float done, float total);
    virtual float GetProgressStart();
    virtual float GetProgressEnd();

    /// Where the download lies on disk: the download folder of the model's run state
    /// (AddonDownloadFolder for content packs, DataFolder for packages; none without a model)
    /// joined with GetLocalFolder(false) and the file name of GetServerPath, confined to that
    /// folder. Throws YException (code 2) when the catalogue's or the settings' texts would lead
    /// outside it.
    YString LocalFilePath();
    /// Throws what LocalFilePath throws, without making the path (the catalogue reader's check).
    void CheckLocalFilePath();
    /// The folder LocalFilePath confines the download to.
    YString DownloadBaseFolder();

    /// What a content pack's row shows for the record's state.
    struct RowState {
        YString status;            // the status text
        int32_t colourIndex = -1;  // its style colour, -1 for the caption's own
        bool statusShown = true;
        bool buttonShown = false;
        YString buttonCaption;  // empty: the button keeps its caption
    };
    RowState GetRowState();

    // ---- Catalogue texts of a content pack ----
    YString GetType();   // "type", default "Tonalith"
    bool IsEssential();  // "essential" non-zero
    /// Whether the pack's catalogue element has the attribute `name` with a non-zero value.
    bool HasPluginAttribute(const YString& name);
    /// "image", else GetServerPath with the extension "jpg".
    YString GetImageName();
    YString GetSize();  // "size", empty without
    /// "Essential!" for an essential pack, else "price", else "FREE".
    YString GetPriceText();
    bool IsBeta();
    YString GetMinVersion();  // "minversion", default "15.00"
    /// The leading number of the minimum version's letters and digits ("15.00" gives 1500).
    int32_t GetMinVersionNumber();
    /// Whether the installed kernel (the model's KernelVersion, "17.00" while empty or without a
    /// model) meets the minimum version, compared part by part with CompareVersionPart (missing
    /// parts read as 0).
    bool IsPluginVersionSufficient();
    YString GetWebPage();  // the required "www"
    /// The first "update" whose "version" is above `version`, or null.
    YXmlNode* FindNextUpdate();

    ManagerModel* window;
    YXmlNode* productNode;
    YXmlNode* settingsNode;
    YArray<YString> names;
    uint8_t download = 0;
    uint8_t downloading = 0;
    uint8_t installed = 0;
    uint8_t install = 1;
    uint8_t downloaded = 0;
    uint8_t redownload = 0;
    uint8_t suspendedRequest = 0;
    int32_t version = 1;
    int32_t newestVersion = 1;
    YString localFilePath;
    YString fileName;
    /// The pack's last installation failed: its tile says so until it is requested again or
    /// installed (the reason is in the log and the run's closing box).
    uint8_t installFailed = 0;
    YArray<YXmlNode*> updateNodes;  // owns only its storage
    YXmlNode* currentUpdate = nullptr;
    YXmlNode* pinnedUpdate = nullptr;
    /// A content pack's tile picture, made when first asked for: package records, ten thousand
    /// in a long catalogue, never have one.
    YBitmap& Picture();

protected:
    /// What the public constructor does but read the state: the derived record reads it.
    struct StateReadByRecord {};
    AddonItem(ManagerModel* window, YXmlNode* productNode, YXmlNode* settingsNode, StateReadByRecord);
    /// The file name of GetServerPath (what follows its last separator).
    virtual YString LocalFileName();
    /// Whether LocalFileName() is a plain relative path (core/path.h), which this default makes
    /// the name to judge; a record whose name is made of known parts may tell it from the parts.
    virtual bool LocalFileNameIsPlain();

private:
    /// GetLocalFolder(false) and the file name of GetServerPath, the name LocalFilePath confines.
    YString LocalRelativePath();

    std::unique_ptr<YBitmap> picture_;
};

}  // namespace veltrane::inline app
