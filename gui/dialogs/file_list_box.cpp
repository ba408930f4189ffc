#include "gui/dialogs/file_list_box.h"

#include "core/exception.h"

YFileListItem::YFileListItem(const YString& name_, const YString& displayName_) : name(name_), displayName(displayName_) {}
YFileListItem::~YFileListItem() = default;
int32_t YFileListItem::Measure(YControl& list, int32_t width, bool isCurrent) { return (void)list, (void)width, (void)isCurrent, 0; }
void YFileListItem::GetCaption(YCaptionRef& out, YControl& list, uint8_t state) { (void)out, (void)list, (void)state; }
int32_t YFileListItem::CompareText(const YString& text) const { return (void)text, 1; }

int32_t YFileListRows::IndexOf(const YListItemBase* item) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == item) return static_cast<int32_t>(i);
    return -1;
}
void YFileListRows::RemoveAt(int32_t index) { (void)index; }
void YFileListRows::Clear() { rows_.clear(); }

YFileListBox::YFileListBox(YControl* parent, const YString& name, bool showIcons)
    : YListBox(parent, name), rows_(new YFileListRows), showIcons_(showIcons) {
    itemSource = rows_;
}
YFileListBox::~YFileListBox() = default;
void YFileListBox::Fill(const YString& directory, const FileTypeFilterList* filters) { directory_ = directory, filters_ = filters; }
YString YFileListBox::GetDisplayName(const YFileListItem& row) const { return row.name; }
YString YFileListBox::GetCurrentPath() const { return YString(); }
YFileListItem* YFileListBox::CurrentRow() const { return nullptr; }
YFileListItem* YFileListBox::Row(int32_t index) const { return rows_->GetItem(index); }
int32_t YFileListBox::SelectByName(const YString& name) { return (void)name, -1; }
void YFileListBox::DeleteCurrent() {}
void YFileListBox::RenameCurrent() {}
void YFileListBox::AddFileButtons(YFileListBox& list, YLayout* layout, bool flat) { (void)list, (void)layout, (void)flat; }
void YFileListBox::Clear() { rows_->Clear(); }
void YFileListBox::SortRows() {}
bool YFileListBox::OnDeleteKey(InputEvent& event) { return (void)event, true; }

int32_t CountFilterPatterns(const FileTypeFilterList* filters) { return (void)filters, 0; }
