/*
 * Fills a list box with the file names of one folder, keeps the rows in natural order and lets the
 * user delete or rename the current one. Fill stores the folder and the filters, which every later
 * step reads: they decide the shown names, the full paths and the extension a rename puts back.
 * Rows belong to YFileListRows, which the base list reads as its item source. After the rows
 * change, Actualise has to follow so that the control shows them; SortRows and SelectByName leave
 * that call to their caller.
 */
#include "gui/dialogs/file_list_box.h"

#include <algorithm>
#include <array>
#include <memory>

#include "core/base/array.h"
#include "core/base/exception.h"
#include "core/file_type_filter.h"
#include "core/path.h"
#include "core/text/character_filter.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "gui/caption/caption.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/dialogs/edit_dialog.h"
#include "gui/dialogs/message_box.h"
#include "gui/widgets/basic/button.h"
#include "io/files/file.h"
#include "xml/text/xml_entity_table.h"

namespace veltrane::inline gui {

namespace {

constexpr uint8_t kRowTextLayout = 24;
constexpr int32_t kIconRowHeight = 18;
// Below this many rows the sort's scratch array lives on the stack.
constexpr size_t kStackSortRows = 25600;

/// The first pattern of the first filter that has patterns; empty when none has.
YString FirstPattern(const FileTypeFilterList& filters) {
    // Filters without patterns are skipped, so when the whole list holds a single pattern it is
    // found in whichever filter has it. RenameCurrent relies on this.
    for (int32_t i = 0; i < filters.Count(); ++i) {
        const FileFilter& filter = filters.At(i);
        if (filter.patterns.Count() > 0) return filter.patterns[0];
    }
    return YString();
}

/// A typed file name the rename accepts: not empty, not "." or "..", no separator, no NUL.
bool IsPlainFileName(const YString& name) {
    if (name.IsEmpty() || name == YString(".") || name == YString("..")) return false;
    for (int32_t i = 0; i < name.Length(); ++i) {
        const char16_t c = name[i];
        // A separator would make JoinPath lead to another folder, while a rename is meant to stay
        // in the one shown.
        if (c == u'/' || c == u'\\' || c == 0) return false;
    }
    return true;
}

/// Stable bottom-up merge of the row pointers by display name in natural order.
void MergeSortRows(YFileListItem** rows, YFileListItem** scratch, size_t count) {
    YFileListItem** from = rows;
    YFileListItem** to = scratch;
    // Runs of 1, 2, 4 and so on rows are merged pairwise, each pass from one array into the other.
    // With 5 rows the passes have widths 1, 2 and 4; in the last one the runs are rows 0 to 3 and
    // row 4, because min cuts both bounds at count.
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t left = 0; left < count; left += 2 * width) {
            const size_t middle = std::min(left + width, count);
            const size_t right = std::min(left + 2 * width, count);
            size_t a = left;
            size_t b = middle;
            size_t out = left;
            while (a < middle && b < right) {
                // The earlier row stays first when the names are equal.
                if (CompareNatural(from[b]->displayName, from[a]->displayName) < 0) to[out++] = from[b++];
                else to[out++] = from[a++];
            }
            while (a < middle) to[out++] = from[a++];
            while (b < right) to[out++] = from[b++];
        }
        std::swap(from, to);
    }
    // After an odd number of passes the sorted order lies in the scratch array and is copied back:
    // 5 rows take three passes, so they need the copy, while 4 rows take two and do not.
    if (from != rows) std::copy(from, from + count, rows);
}

}  // namespace

// ---- YFileListItem ----

YFileListItem::YFileListItem(const YString& itemName, const YString& shownName) : name(itemName), displayName(shownName) {}

YFileListItem::~YFileListItem() = default;

int32_t YFileListItem::Measure(YControl& list, int32_t width, bool isCurrent) {
    YCaptionRef shown;
    GetCaption(shown, list, isCurrent ? kStateSelected : 0);
    return MeasureCaptionHeight(list, shown, width);
}

// The cached caption is keyed by the display name alone. The icon or own bitmap must therefore be
// set before the first call, as Fill does, because a later change of the image would not rebuild
// the caption.
void YFileListItem::GetCaption(YCaptionRef& out, YControl& list, uint8_t state) {
    (void)list, (void)state;
    // Built once per name: the list measures every row's caption at each refresh.
    if (caption_.Get() == nullptr || captionName_ != displayName) {
        caption_ = YCaptionRef(displayName, kRowTextLayout);
        const YBitmap* image = icon;
        if (image == nullptr && ownBitmap.Width() > 0 && ownBitmap.Height() > 0) image = &ownBitmap;
        if (image != nullptr) caption_.Detach().SetBitmap(image);
        captionName_ = displayName;
    }
    out = caption_;
}

// This compares the full file name, not the shown one, so a text without the extension does not
// match a row whose extension is merely hidden.
int32_t YFileListItem::CompareText(const YString& text) const { return CompareNatural(name, text); }

// ---- YFileListRows ----

int32_t YFileListRows::IndexOf(const YListItemBase* item) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].get() == item) return static_cast<int32_t>(i);
    }
    return -1;
}

void YFileListRows::RemoveAt(int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    rows_.erase(rows_.begin() + index);
    rows_.shrink_to_fit();
}

void YFileListRows::Clear() {
    rows_.clear();
    rows_.shrink_to_fit();
}

// ---- YFileListBox ----

YFileListBox::YFileListBox(YControl* parent, const YString& name, bool showIcons)
    : YListBox(parent, name), rows_(new YFileListRows), showIcons_(showIcons) {
    // The base class gets the rows as its source and, through ownsItemSource, their ownership.
    // rows_ is only a typed pointer to the same object and must not be deleted here.
    itemSource = rows_;
    ownsItemSource = true;
    styleFlags.upperCase = false;  // file names keep their case
    computeColumnCount = true;
    if (showIcons_) {
        // Heights up to 17 are raised to 18, while a larger height already set is kept.
        if (itemHeight <= kIconRowHeight - 1) itemHeight = kIconRowHeight;
        if (IsVisibleRecursive() && LayoutEnabled()) Actualise();
    }
}

YFileListBox::~YFileListBox() = default;

// Patterns are added up over all filters, so two filters with one pattern each give 2 and the list
// shows full names. Only a total of 1 hides the extension.
int32_t CountFilterPatterns(const FileTypeFilterList* filters) {
    if (filters == nullptr) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < filters->Count(); ++i) count += filters->At(i).patterns.Count();
    return count;
}

void YFileListBox::Fill(const YString& directory, const FileTypeFilterList* filters) {
    rows_->Clear();
    // The folder and filters are stored before any row is made, because GetDisplayName reads
    // filters_ for each new row.
    directory_ = directory;
    filters_ = filters;

    // The files of the folder itself, in natural order; a folder that cannot be listed gives no
    // rows.
    YArray<YString> names;
    YFile::AddToFileList(false, true, directory, directory, false, names, filters);
    rows_->Rows().reserve(static_cast<size_t>(names.Count()));
    for (int32_t i = 0; i < names.Count(); ++i) {
        auto row = std::make_unique<YFileListItem>(names[i], YString());
        row->displayName = GetDisplayName(*row);
        if (showIcons_) row->icon = YFile::GetIcon(JoinPath(directory, names[i]));
        rows_->Add(std::move(row));
    }
    SortRows();
    Actualise();
}

YString YFileListBox::GetDisplayName(const YFileListItem& row) const {
    return CountFilterPatterns(filters_) == 1 ? GetFileNameWithoutExtension(row.name) : row.name;
}

YFileListItem* YFileListBox::CurrentRow() const {
    const int32_t index = currentIndex.Get();
    // The index is checked against the rows because the control's current index can be -1 or,
    // after rows were removed, lie past the end.
    return index >= 0 && index < rows_->GetCount() ? rows_->GetItem(index) : nullptr;
}

YFileListItem* YFileListBox::Row(int32_t index) const { return rows_->GetItem(index); }

YString YFileListBox::GetCurrentPath() const {
    const YFileListItem* row = CurrentRow();
    if (row == nullptr || row->name.IsEmpty()) return YString();
    return JoinPath(directory_, row->name);
}

int32_t YFileListBox::SelectByName(const YString& name) {
    int32_t found = -1;
    // Names that differ only in case are different files here: the exact spelling wins.
    for (int32_t i = 0; i < rows_->GetCount() && found < 0; ++i) {
        if (rows_->GetItem(i)->name == name) found = i;
    }
    // The looser pass runs only when the exact one found nothing. With rows "Kick.wav" and
    // "kick.wav", asking for "kick.wav" gives the second, while "KICK.wav" gives the first.
    for (int32_t i = 0; i < rows_->GetCount() && found < 0; ++i) {
        if (rows_->GetItem(i)->CompareText(name) == 0) found = i;
    }
    if (found >= 0) SelectIndex(found, false);
    return found;
}

void YFileListBox::SortRows() {
    auto& rows = rows_->Rows();
    const size_t count = rows.size();
    if (count < 2) return;
    // Rows usually come in natural order already (the listing sorts by name): then one pass.
    bool sorted = true;
    for (size_t i = 1; i < count && sorted; ++i)
        sorted = CompareNatural(rows[i]->displayName, rows[i - 1]->displayName) >= 0;
    if (sorted) return;
    std::vector<YFileListItem*> order(count);
    // Ownership leaves the unique pointers here, so that the merge moves plain pointers, and
    // returns in the last loop. Row addresses do not change, which lets RenameCurrent go on using
    // its row after a sort.
    for (size_t i = 0; i < count; ++i) order[i] = rows[i].release();
    if (count < kStackSortRows) {
        // At 8 bytes a pointer this array takes 204800 bytes of stack, whatever the number of
        // rows; from 25600 rows on, the heap is used.
        std::array<YFileListItem*, kStackSortRows> scratch;
        MergeSortRows(order.data(), scratch.data(), count);
    } else {
        std::vector<YFileListItem*> scratch(count);
        MergeSortRows(order.data(), scratch.data(), count);
    }
    for (size_t i = 0; i < count; ++i) rows[i].reset(order[i]);
}

void YFileListBox::Clear() {
    rows_->Clear();
    Actualise();
}

void YFileListBox::DeleteCurrent() {
    const YString path = GetCurrentPath();
    // Nothing to delete without a current file; the empty path would name the directory itself.
    if (path.IsEmpty()) return;
    // The index is taken together with the path before the question is asked, so the row named in
    // the question is the row removed.
    const int32_t index = currentIndex.Get();
    YCaptionRef question;
    auto& content = question.Detach();
    if (auto* shown = dynamic_cast<YCaption*>(&content)) {
        shown->SetMarkup(YFormat(YString("Are you sure you want to delete the file?<p><p singleline=1><cred>{0}</cred>"))
                             .AddText(EscapeXmlText(rows_->GetItem(index)->displayName))  // shown as text, not mark-up
                             .text);
    }
    if (!AskQuestion(this, question, false)) return;
    try {
        YFile::Delete(path);
        // The row goes only after the file did: when Delete throws, this line is skipped and the
        // row stays in the list.
        rows_->RemoveAt(index);
    } catch (const YException& error) {
        ShowErrorMessage(this, error.Message());
    }
    Actualise();
}

void YFileListBox::RenameCurrent() {
    const YString oldPath = GetCurrentPath();
    if (oldPath.IsEmpty()) return;
    YFileListItem* row = CurrentRow();
    YString text = row->displayName;
    const YString title = YFormat(YString("Rename file \"{0}\" to")).AddText(text).text;
    if (!EditDialog(this, title, text, true, TheAnyTextFilter(), false)) return;
    text.TrimLeft();
    text.TrimRight();
    YString newName = text;
    // When the list hides the extension, the user edits the bare name and the extension is put
    // back: with the pattern "wav", "take2" becomes "take2.wav". With any other number of patterns
    // the typed text is the full name.
    if (CountFilterPatterns(filters_) == 1) {
        newName.AppendChar(u'.');
        newName.Append(FirstPattern(*filters_));
    }
    const YString newPath = JoinPath(GetDirectoryPart(oldPath), newName);
    try {
        // The typed text is checked before the extension goes on, so "" never becomes ".wav".
        if (!IsPlainFileName(text)) {
            throw YException::FromFormat(
                YString(), YFormat(YString("Could not rename file \"{0}\" to \"{1}\".")).AddText(oldPath).AddText(newPath),
                0);
        }
        YFile::Rename(oldPath, newPath, true);
        // The row changes only after the rename on disk succeeded. The name is set first because
        // GetDisplayName derives the shown name from it, the sort uses that shown name, and the
        // selection is then searched again since the row may have moved.
        row->name = newName;
        row->displayName = GetDisplayName(*row);
        SortRows();
        SelectByName(newName);
        Actualise();
    } catch (const YException& error) {
        ShowErrorMessage(this, error.Message());
    }
}

void YFileListBox::AddFileButtons(YFileListBox& list, YLayout* layout, bool flat) {
    // Without a layout from the caller the buttons get a new one at the bottom of the list itself.
    if (layout == nullptr) layout = &AppendLayout<YSideLayout>(list, YSideLayout::kBottom);
    const auto add = [&](const char* name, const char* caption, void (YFileListBox::*command)(YEventArgs32B&)) {
        auto* button = new YButton(&list, YString(name), YCaptionRef(YString(caption), 24));
        button->clickEvent.Connect(&list, command);
        // The buttons are left out of the Tab order, so Tab does not stop at them.
        button->tabStop = false;
        button->SetShowBackground(!flat);
        layout->AddControl(*button);
    };
    add("rename", "Rename", &YFileListBox::OnRenameClicked);
    add("delete", "Delete", &YFileListBox::OnDeleteClicked);
}

bool YFileListBox::OnDeleteKey(InputEvent& event) {
    (void)event;
    DeleteCurrent();
    // The key counts as handled even when there was no current file or the user declined.
    return true;
}

void YFileListBox::OnRenameClicked(YEventArgs32B& args) {
    (void)args;
    RenameCurrent();
}

void YFileListBox::OnDeleteClicked(YEventArgs32B& args) {
    (void)args;
    DeleteCurrent();
}

}  // namespace veltrane::inline gui
