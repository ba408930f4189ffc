/*
 * Builds the rows of popup menus and lists and looks after what hangs on them. The text
 * constructors assemble a table row as a mark-up string, parse it into a document and keep that as
 * the caption; the third takes a ready caption. A row also carries a child popup and a fixed table
 * of keyed attachments, each with an owned flag that decides whether the row deletes it. In that
 * table key -1 marks a free entry, and kind 0 one with nothing to release.
 */
#include "gui/widgets/menus/menu_item.h"

#include "core/base/format.h"
#include "gui/caption/caption.h"
#include "gui/control/control.h"
#include "gui/control/repaint_strategy.h"
#include "gui/markup/stml_document.h"
#include "gui/values/standard_name_lists.h"
#include "gui/widgets/lists/list_box.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline gui {

namespace {

/// The escaped text, emphasised with a bold tag (closed when `close`).
YString RowText(const YString& text, bool emphasised, bool close) {
    // Escaping comes before the bold tag goes on; the other way round, the tag itself would be
    // escaped and show as text.
    YString shown = EscapeXmlText(text);
    if (!emphasised) return shown;
    YString bold("<b>");
    bold.Append(shown);
    if (close) bold.Append(YString("</b>"));
    return bold;
}

YString IconMarkup(int32_t icon) {
    // Without an icon only the cell's content is empty; the cell keeps its fixed width, so texts
    // line up across rows with and without icons.
    if (icon == -1) return YString();
    return YFormat("<img icon={0} align=center valign=center>").AddText(StdIconNames().Text(icon)).text;
}

std::shared_ptr<StmlDocument> Parsed(const YString& markup) {
    auto document = std::make_shared<StmlDocument>();
    document->Parse(markup);
    return document;
}

}  // namespace

YString MenuItemMarkup(const YString& text, int32_t icon, bool emphasised) {
    return YFormat(
               "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
               "padding=3><center>{0}</center></td><td valign=center><left>{1}</td></tr>")
        .AddText(IconMarkup(icon))
        .AddText(RowText(text, emphasised, false))
        .text;
}

// The template already sets the title in bold, so `emphasised` only nests a second tag. It is
// closed here because the help line follows in the same cell and would otherwise turn bold too.
YString MenuItemMarkupWithHelp(const YString& text, const YString& help, int32_t icon, bool emphasised) {
    return YFormat(
               "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
               "padding=3><center>{0}</center></td><td valign=center autosize=1><left><b>{1}</b><p><alpha "
               "value=128>{2}</td></tr>")
        .AddText(IconMarkup(icon))
        .AddText(RowText(text, emphasised, true))
        .AddText(help)
        .text;
}

YMenuItem::YMenuItem(const YString& text, int32_t icon, int64_t commandValue, bool emphasised)
    : value(commandValue), caption(YCaptionRef::FromDocument(Parsed(MenuItemMarkup(text, icon, emphasised)))) {}

YMenuItem::YMenuItem(const YString& text, const YString& help, int32_t icon, int64_t commandValue)
    : value(commandValue), caption(YCaptionRef::FromDocument(Parsed(MenuItemMarkupWithHelp(text, help, icon, false)))) {}

YMenuItem::YMenuItem(YCaptionRef rowCaption, int64_t commandValue) : value(commandValue), caption(std::move(rowCaption)) {}

YMenuItem::~YMenuItem() {
    if (ownsChildPopup_) delete childPopup_;
    childPopup_ = nullptr;
    // The first seven entries in use are freed and released in order; the eighth is only freed
    // here and released by the sweep below, so each owned object goes exactly once.
    for (int i = 0; i < kAttachmentCount; ++i) {
        Attachment& entry = attachments_[i];
        if (entry.key == -1) continue;
        // Cleared before the release, so a lookup by key from the object's destructor no longer
        // finds this entry.
        entry.key = -1;
        if (i < kAttachmentCount - 1) entry.Release();
    }
    for (int i = kAttachmentCount - 1; i >= 0; --i) attachments_[i].Release();
}

void YMenuItem::Attachment::Release() {
    if (kind == kObject && owned && object != nullptr) delete object;
    kind = 0;
}

// Keys are not checked for duplicates. On an empty table, Attach(5, a) and Attach(5, b) fill
// entries 0 and 1; Attached(5) gives a, and after one Detach(5) it gives b. On false the row has
// not taken the object, so even an owned one stays with the caller.
bool YMenuItem::Attach(int32_t key, YEventReceiver* object, bool owned) {
    if (key == -1) return false;
    for (Attachment& entry : attachments_) {
        if (entry.key != -1) continue;
        entry = Attachment{key, kObject, object, owned};
        return true;
    }
    return false;
}

YEventReceiver* YMenuItem::Attached(int32_t key) const {
    for (const Attachment& entry : attachments_) {
        // The kind test keeps a search for -1 from matching free entries.
        if (entry.key == key && entry.kind == kObject) return entry.object;
    }
    return nullptr;
}

void YMenuItem::Detach(int32_t key) {
    if (key == -1) return;
    for (Attachment& entry : attachments_) {
        if (entry.key != key) continue;
        entry.Release();
        entry = Attachment{};
        return;
    }
}

void YMenuItem::SetChildPopup(YControl* popup, bool owned) {
    // Setting the popup the row already has keeps it alive and changes only the ownership; a
    // different one, or null, deletes an owned predecessor.
    if (ownsChildPopup_ && childPopup_ != popup) delete childPopup_;
    childPopup_ = popup;
    ownsChildPopup_ = owned && popup != nullptr;
}

int32_t YMenuItem::Measure(YControl& list, int32_t, bool) { return MeasureCaptionHeight(list, caption, 0); }

namespace {

constexpr uint8_t kMenuSingleLineMiddle = 0x18;

}  // namespace

// The text goes in unescaped, since this caption does not pass through the mark-up parser above.
YComboListItem::YComboListItem(const YString& rowText)
    : YMenuItem(YCaptionRef(rowText, kMenuSingleLineMiddle), 0), text(rowText) {}

}  // namespace veltrane::inline gui
