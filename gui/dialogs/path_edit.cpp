/*
 * Joins a text field and a button into one folder picker. Typing a path and choosing a folder both
 * lead to PostOnChange, so a listener has a single event to follow. OnSelect turns the field's
 * text into a start folder through FieldFolder, runs the selection window modally and writes the
 * choice back in the form the field uses.
 */
#include "gui/dialogs/path_edit.h"

#include "core/path.h"
#include "core/text/text_compare.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/dialogs/directory_selection_window.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/values/standard_name_lists.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/text/edit.h"
#include "io/files/file.h"

namespace veltrane::inline gui {

YPathEdit::YPathEdit(YControl* parent, const YString& name, const YString& basePath)
    : YPanel(parent, name, false), basePath_(basePath) {
    field_ = new YEdit(this, YString("path"), YString(), false);
    field_->useParentHelp = true;
    SetClientControl(field_);
    field_->OnChange.Connect(this, &YPathEdit::OnFieldChanged);

    const int32_t searchIcon = StdIconNames().Find(YString("search"));
    select_ = new YButton(this, YString("select"), YCaptionRef::FromStdIcon(searchIcon, 0));
    select_->useParentHelp = true;
    select_->layoutRatioX = 0;
    select_->minClientSizeX = 50;
    AppendLayout<YSideLayout>(*this, YSideLayout::kRight).AddControl(*select_);
    select_->clickEvent.Connect(this, &YPathEdit::OnSelectClicked);
}

YPathEdit::~YPathEdit() = default;

void YPathEdit::OnFieldChanged(YEventArgs24&) { PostOnChange(); }

void YPathEdit::OnSelectClicked(YEventArgs32B&) { OnSelect(); }

void YPathEdit::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    RaiseStateLoaded();
}

YString YPathEdit::FieldFolder() const {
    YString text = field_->GetText();
    text.TrimLeft();
    text.TrimRight();
    // With base "/data/maps", " town " gives "/data/maps/town", while "/town" and an empty text
    // pass through unjoined. The emptiness test must stay ahead of CharAt(0), which needs a first
    // character.
    if (!basePath_.IsEmpty() && !text.IsEmpty() && text.CharAt(0) != u'/') text = JoinPath(basePath_, text);
    return text;
}

void YPathEdit::OnSelect() {
    DirectorySelectionWindow window(this, Name(), YString("Select path"), basePath_);
    YDirectoryTree& tree = *window.Tree();
    tree.enableSaveState = false;
    tree.GoToPath(tree.ResolvePath(FieldFolder()), false);
    tree.enableSaveState = false;
    // Any result other than 1 leaves the field as it was and posts nothing.
    if (window.RunModal() != 1) return;
    const YString before = field_->GetText();
    // The reverse of FieldFolder: under base "/data/maps" the choice "/data/maps/town" is stored
    // as "town".
    const YString chosen = basePath_.IsEmpty() ? window.GetSelectedPath()
                                               : YFile::MakeRelativePath(window.GetSelectedPath(), basePath_);
    field_->SetText(chosen);
    if (CompareTextNoCase(before, chosen) != 0) PostOnChange();
}

}  // namespace veltrane::inline gui
