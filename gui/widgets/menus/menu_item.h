#pragma once
// YMenuItem: one row of a popup menu or popup list: a mark-up caption made of an optional
// standard icon and a text, the command value the menu reports when the row is chosen, and the
// state bytes every list row has. The edit's context menu, the menus of GUI definitions and the
// menus of dialogs and editors build their rows with it. GUI thread.

#include <cstdint>
#include <memory>

#include "core/events/caption_ref.h"
#include "core/events/event.h"
#include "core/base/ystring.h"
#include "gui/widgets/lists/list_item_base.h"

namespace veltrane::inline gui {

class YControl;

/// The mark-up of a menu row: a one-row table whose first cell, as wide as the widest standard
/// icon, holds the icon centred (nothing for -1) and whose second cell the text, left-aligned,
/// with mark-up characters escaped; `emphasised` puts the text in bold.
/// The bold tag is left open, as the row's mark-up always had it (the parser closes it at the cell's end).
YString MenuItemMarkup(const YString& text, int32_t icon, bool emphasised);
/// The same row with a title (escaped, bold) over a help line (mark-up, shown at half alpha).
YString MenuItemMarkupWithHelp(const YString& text, const YString& help, int32_t icon, bool emphasised);

class YMenuItem : public YEventReceiver, public YListItemBase {
public:
    /// A row showing the icon (-1: none) and the text, enabled, reporting `value` when chosen.
    YMenuItem(const YString& text, int32_t icon, int64_t value, bool emphasised = false);
    /// A row with a title and a help line (the parameter menus' rows).
    YMenuItem(const YString& text, const YString& help, int32_t icon, int64_t value);
    /// Deletes an owned child popup first, then releases the attached entries (each owned object
    /// once, the first seven in ascending order, the eighth last). Deleting the row through its
    /// YListItemBase part destroys the whole item.
    ~YMenuItem() override;

    /// The caption's single-line height.
    int32_t Measure(YControl& list, int32_t width, bool isCurrent) override;
    void GetCaption(YCaptionRef& out, YControl& list, uint8_t state) override { (void)list, (void)state, out = caption; }
    bool HasName() const override { return false; }  // menu rows keep no saved state
    void GetText(YString& out) const override { out = YString(); }
    int32_t Compare(const YListItemBase& other) const override { return (void)other, 0; }
    int32_t CompareText(const YString& text) const override { return (void)text, 0; }

    /// The popup shown beside the row (a submenu), borrowed or owned; null when none.
    YControl* ChildPopup() const { return childPopup_; }
    void SetChildPopup(YControl* popup, bool owned);

    /// An object attached to the row under a key; an owned one is deleted when released.
    struct Attachment {
        int32_t key = -1;  // -1: the entry is free
        int32_t kind = 0;  // kObject while the entry holds an object
        YEventReceiver* object = nullptr;
        bool owned = false;
        /// Deletes an owned object once; a second release does nothing.
        void Release();
    };
    static constexpr int32_t kObject = 2;
    static constexpr int kAttachmentCount = 8;

    /// Puts the object into the first free entry under the key; false when all entries are taken.
    bool Attach(int32_t key, YEventReceiver* object, bool owned);
    /// The object attached under the key, or null.
    YEventReceiver* Attached(int32_t key) const;
    /// Releases the entry of the key and frees it; nothing when no entry has the key.
    void Detach(int32_t key);

    int64_t value = 0;  // the command value
    YCaptionRef caption;
    /// Posted with (the item, 0) when the row is chosen.
    YEvent24 OnChosen;

protected:
    /// A row showing a caption made by the caller.
    YMenuItem(YCaptionRef rowCaption, int64_t value);

private:
    Attachment attachments_[kAttachmentCount];
    YControl* childPopup_ = nullptr;
    bool ownsChildPopup_ = false;
};

/// A row of the combo edit's drop-down list: the text as a single-line, vertically centred plain
/// caption (no mark-up, no icon), value 0, and the text the edit takes when the row is chosen.
class YComboListItem : public YMenuItem {
public:
    explicit YComboListItem(const YString& text);

    YString text;
};

}  // namespace veltrane::inline gui
