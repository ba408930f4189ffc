#pragma once
// YMenuItem: one row of a popup menu or popup list: a mark-up caption made of an optional
// standard icon and a text, the command value the menu reports when the row is chosen, and the
// state bytes every list row has. The edit's context menu, the menus of GUI definitions and the
// menus of dialogs and editors build their rows with it. GUI thread.

#include <cstdint>
#include <memory>

#include "core/events/caption_ref.h"
#include "core/events/event.h"
#include "core/text/ystring.h"
#include "gui/widgets/list_item_base.h"

class YControl;

/// The mark-up of a menu row: a one-row table whose first cell, as wide as the widest standard
/// icon, holds the icon centred (nothing for -1) and whose second cell the text, left-aligned,
/// with mark-up characters escaped; `emphasised` puts the text in bold.
YString BuildMenuRowMarkup(const YString& text, int32_t icon, bool emphasised);
/// The same row with a title (escaped, bold) over a help line (mark-up, shown at half alpha).
YString BuildMenuRowMarkupWithHelp(const YString& text, const YString& help, int32_t icon, bool emphasised);

class YMenuItem : public YEventReceiver, public YListItemBase {
public:
    /// A row showing the icon (-1: none) and the text, enabled, reporting `value` when chosen.
    YMenuItem(const YString& text, int32_t icon, int64_t value, bool emphasised = false);
    /// A row with a title and a help line (the parameter menus' rows).
    YMenuItem(const YString& text, const YString& help, int32_t icon, int64_t value);
    /// Deletes an owned child popup.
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

    int64_t value = 0;  // the command value
    YCaptionRef caption;
    /// Posted with (the item, 0) when the row is chosen.
    YEvent24 OnChosen;

private:
    YControl* childPopup_ = nullptr;
    bool ownsChildPopup_ = false;
};
