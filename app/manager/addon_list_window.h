#pragma once
// The modal list of content packs with a check box per row: the "Uninstall addons" window over
// the install records of "InstalledProducts", and the pack selection of the offline folder.
// The records are listed and flagged here without a window (ListInstallRecords,
// FlagInstallRecords); the worker uninstalls the flagged ones (UninstallAddons).
//
// Threads: GUI thread. The record arrays (ManagerModel::installLogs, installLogFiles) are
// changed under the content-pack request lock while the worker may read them.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/array.h"
#include "core/base/ystring.h"
#include "gui/widgets/lists/list_box.h"

namespace veltrane::inline gui {
class YControl;
}

namespace veltrane::inline app {

class ManagerModel;

/// A row of the list: a check box and a pack name. Its check state is mirrored into the bound
/// byte (its own by default).
class AddonListItem : public YListItem {
public:
    explicit AddonListItem(const YString& text);

    /// Stores the state, marks the item changed and writes 1 (state not 0) or 0 into the bound
    /// byte when it differs; returns whether the state is not 0.
    bool SetState(uint8_t state);
    void SetCheck(uint8_t check) override;
    void GetText(YString& out) const override { out = Text; }
    /// Texts compared ignoring case and accents.
    int32_t Compare(const YListItemBase& other) const override;
    int32_t CompareText(const YString& text) const override;
    /// Whether the row is ticked (check bits 0 or 1).
    bool IsTicked() const { return (GetState() & kCheckMask) != 0; }

    YString Text;
    uint8_t* boundFlag;
    uint8_t changed = 0;

private:
    uint8_t ownFlag_ = 0;
};

/// Runs the list window (`name`, `title`, "Ok" and "Cancel") modally over `owner` with one row
/// per text, ticked as `ticked` says; afterwards `ticked` holds the rows' ticks. Returns the
/// modal result (1: Ok or a double click). The ticks are never kept in the window's saved state:
/// the caller's choice is the one shown.
int32_t RunAddonListWindow(YControl* owner, const YString& name, const YString& title, const YArray<YString>& texts,
                           std::vector<bool>& ticked);

/// Lists the install records of `folder` into model.installLogs / installLogFiles (a file that
/// does not load is left out; a record without "name" gets its file name without extension)
/// and returns the row texts: one per name, ignoring case and accents, in file order.
YArray<YString> ListInstallRecords(ManagerModel& model, const YString& folder);

/// Flags ("uninstallflag" 1) every record whose name equals a ticked text, ignoring case and
/// accents, under the request lock; with any flagged, raises the uninstall request and the
/// transfer abort. Returns the number flagged.
int32_t FlagInstallRecords(ManagerModel& model, const YArray<YString>& tickedTexts);

/// The list window as the "Uninstall addons" button runs it: (name, title, texts, ticked) ->
/// modal result; tests bind a double.
using AddonListChooser = std::function<int32_t(const YString& name, const YString& title, const YArray<YString>& texts,
                                               std::vector<bool>& ticked)>;

/// The "Uninstall addons" button (see the header comment). `folder` is the install-record
/// folder (GetInstalledProductsPath, created when missing).
void OnUninstallAddons(ManagerModel& model, const YString& folder, const AddonListChooser& choose);

}  // namespace veltrane::inline app
