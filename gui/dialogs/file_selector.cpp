/*
 * Shows a directory tree beside a file list and keeps the two in step. The directory is not stored
 * here: it is read from the tree whenever it is needed, and Refresh refills the list from it with
 * the borrowed filters. User actions reach the selector as tree and list events, button steps or
 * dropped paths. They end in a queued change event, and those that choose a file also queue
 * FileChosen. The tree exists even when it is hidden, so the methods use both panes without
 * checking for them once the constructor is done.
 */
#include "gui/dialogs/file_selector.h"

#include <string>

#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "core/file_type_filter.h"
#include "core/path.h"
#include "core/random.h"
#include "core/text/utf8_codec.h"
#include "gui/definitions/control_creators.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/occupy_border_layout.h"
#include "gui/definitions/side_layout.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/dialogs/file_list_box.h"
#include "gui/values/standard_name_lists.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/containers/splitter.h"
#include "io/files/file.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

// Key under which a step button carries its signed step; AddStepButtons writes it and OnStep reads
// it back.
constexpr int32_t kStepTag = YAttachmentTable::MakeTag("STEP");
constexpr int32_t kPaneMinimalRows = 4;
constexpr int32_t kSmallCaption = 1;

}  // namespace

YFileSelector::YFileSelector(YControl* parent, const YString& name, const YString& rootPath,
                             const FileTypeFilterList* filters, uint16_t options)
    : YPanel(parent, name, false), filters_(filters), options_(options), rootEmpty_(rootPath.IsEmpty()) {
    // A file dropped on any control of the window reaches the nearest ancestor so marked.
    for (YControl* control = this; control != nullptr; control = control->Parent()) {
        control->acceptsDrops = true;
        // The top window is marked too before the walk stops, so no control above it is touched.
        if (control->IsTopWindow()) break;
    }

    // The panes' parent is the splitter, or the selector itself under kNoTree, in which case
    // splitter_ stays null.
    YControl* panes = this;
    if ((options_ & kNoTree) == 0) {
        splitter_ = new YSplitter(this, YString("splitter"), false);
        splitter_->SetGrid(2, 1);
        splitter_->useParentHelp = true;
        SetClientControl(splitter_);
        panes = splitter_;
    }

    // Built under kNoTree as well, because CurrentDirectory and Refresh take the directory from
    // the tree.
    tree_ = new YDirectoryTree(panes, YString("DirectoryTree"), rootPath, (options_ & kDecoratedTree) != 0);
    if ((options_ & kCaptions) != 0) tree_->SetCaption(YString("Directory tree"), kSmallCaption);
    // One selection change has three effects: the list is refilled, DirectoryChanged passes on the
    // tree's own record, and the selector's change event is queued.
    tree_->SelectionChanged.Connect(this, &YFileSelector::OnTreeSelectionChanged);
    tree_->SelectionChanged.ConnectOnce(&DirectoryChanged, &YEvent24::Raise);
    tree_->SelectionChanged.Connect(this, &YFileSelector::PostChange);
    tree_->useParentHelp = true;
    tree_->minVisibleRows = kPaneMinimalRows;
    if ((options_ & kDirectoryButtons) != 0) tree_->AddButtons();

    bool icons = (options_ & kFileIcons) != 0;
    // This flag only takes icons away. kStandardOptions (0x3E) holds both 0x10 and 0x20, so its
    // icons show unless the filters count exactly one pattern.
    if ((options_ & kNoIconsForOnePattern) != 0 && CountFilterPatterns(filters_) == 1) icons = false;

    list_ = new YFileListBox(panes, YString("FileList"), icons);
    if ((options_ & kCaptions) != 0) list_->SetCaption(YString("Available files"), kSmallCaption);
    list_->useParentHelp = true;
    list_->minVisibleRows = kPaneMinimalRows;
    list_->LeftDoubleClickEvent.Connect(this, &YFileSelector::OnListDoubleClick);
    if ((options_ & kFileButtons) != 0) YFileListBox::AddFileButtons(*list_, nullptr, false);
    list_->LeftClickEvent.Connect(&FileClicked, &YEvent24::Raise);
    list_->OnSelectionChanged.Connect(this, &YFileSelector::PostChange);

    if ((options_ & kStepButtons) != 0) AddStepButtons();

    // Tests the same bit as the splitter's creation above, so the else branch has a splitter to
    // place the panes in.
    if ((options_ & kNoTree) != 0) {
        tree_->SetVisible(false);
        SetClientControl(list_);
    } else {
        splitter_->SetCellControl(0, 0, tree_);
        splitter_->SetCellControl(1, 0, list_);
    }

    const std::string context = "YFileSelector::YFileSelector create root path " + ToNative(rootPath);
    // The folder is created before the first Refresh so that a new root can be listed at once. If
    // creation fails, construction goes on and Refresh disables the list when the directory is not
    // accessible.
    ExceptionGuard(context.c_str(), [&] { YFile::CreatePathRecursive(rootPath); });
    Refresh(YString());
}

YFileSelector::~YFileSelector() = default;

void YFileSelector::AddStepButtons() {
    YLayout& row = AppendLayout<YSideLayout>(*list_, YSideLayout::kTop);
    AppendLayout<YOccupyBorderLayout>(*list_, 0, 5, 0, 0);
    struct Step {
        const char* name;
        const char* icon;
        int32_t step;
        void (YFileSelector::*action)(YEventArgs32B&);
    };
    // One handler serves both directions and tells them apart by the attached step of -1 or 1.
    // Random has step 0, gets no attachment, and its handler reads none.
    const Step steps[] = {{"Previous", "lefttriangle", -1, &YFileSelector::OnStep},
                          {"Random", "randomize", 0, &YFileSelector::OnRandom},
                          {"Next", "righttriangle", 1, &YFileSelector::OnStep}};
    for (const Step& step : steps) {
        auto* button = new YButton(list_, YString(step.name),
                                   YCaptionRef::FromStdIcon(StdIconNames().Find(YString(step.icon)), 0),
                                   YEvent::MakeListener(this, step.action));
        if (step.step != 0) button->Attachments().InsertValue(kStepTag, step.step);
        row.AddControl(*button);
    }
}

void YFileSelector::Arrange() {
    YControl::Arrange();
    // Also runs while the constructor is still adding the panes.
    if (tree_ != nullptr) tree_->SetColorizeColor(ColorizeColor());
    if (list_ != nullptr) list_->SetColorizeColor(ColorizeColor());
}

void YFileSelector::GetHelp(YXmlNode& node) {
    YControl::GetHelp(node);
    widgetxml::SetText(node, "controlname", YString("File selector"));
    widgetxml::SetText(node, "control",
                       YString("File selector contains a directory tree that you use to move across the file system. In "
                               "many cases the range is limited to a sub-tree to maintain better organisation. Next to "
                               "the tree you can see the list of files present in the selected directory. There is a "
                               "splitter between both of them that you can use to change the width of both of the "
                               "lists."));
}

void YFileSelector::NotifyChange(YControl* child) {
    (void)child;
    PostOnChange();
}

bool YFileSelector::AcceptFiles(const std::vector<YString>& files, YPixelPoint point) {
    (void)point;
    bool accepted = false;
    ExceptionGuard("YFileSelector::AcceptFiles", [&] {
        // Leaves only the lambda, so accepted stays false, as it does when something below throws
        // before the last statement.
        if (files.empty() || !IsEffectivelyEnabled()) return;
        // The dropped path only steers the tree and the list; nothing is opened or written.
        SelectFile(files.front());
        PostOnChange();
        PostFileChosen();
        accepted = true;
    });
    return accepted;
}

// Runs the base's LoadState twice on the same node, each time with one pane's enableSaveState
// turned off. The Refresh between the passes gives the second one the rows of the restored folder
// to work on. The tree sits out that pass because a selection change in it would refill the list
// through OnTreeSelectionChanged.
void YFileSelector::LoadState(YXmlNode& node) {
    // The tree first, so the list is filled for the restored folder before its rows are restored.
    list_->enableSaveState = false;
    YControl::LoadState(node);
    list_->enableSaveState = true;
    Refresh(YString());
    tree_->enableSaveState = false;
    YControl::LoadState(node);
    tree_->enableSaveState = true;
}

YString YFileSelector::CurrentDirectory() const { return tree_->CurrentOrRootPath(); }

// Reads the directory afresh, so the tree must already have moved when this is called. filters_ is
// used at every refill, which is why the borrowed list has to stay alive after construction.
void YFileSelector::Refresh(const YString& fileName) {
    const YString directory = CurrentDirectory();
    if (YFile::IsAccessibleDirectory(directory)) {
        list_->SetEnabled(true);
        list_->Fill(directory, filters_);
        if (!fileName.IsEmpty()) list_->SelectByName(fileName);
    } else {
        list_->SetEnabled(false);
        list_->Clear();
    }
}

void YFileSelector::SetRootPath(const YString& path, bool captionFromPath) {
    // Linux paths are case-sensitive: a root spelt differently is another folder.
    if (tree_->RootPath() == path) return;
    tree_->SetRootPath(path, false, captionFromPath);
    Refresh(YString());
}

void YFileSelector::SelectPath(const YString& relativePath, const YString& fileName) {
    const YDirectoryItem* current = tree_->Current();
    // When the tree is already there, only the row selection changes and the list is not read from
    // disk again. A file created since the last fill therefore needs a Refresh to appear.
    if (current != nullptr && GetDirectoryItemRelativePath(*current) == relativePath) {
        list_->SelectByName(fileName);
        return;
    }
    tree_->SelectRelativePath(relativePath, false);
    Refresh(fileName);
}

void YFileSelector::SelectFile(const YString& path) {
    YString directory = path;
    YString fileName;
    // Anything that is not a directory, a missing path included, is split into folder and name.
    // With root /data, the path /data/a/b.txt leads to folder a below the root and the name b.txt.
    if (!YFile::IsDirectory(path)) {
        fileName = GetFileName(path);
        directory = GetDirectoryPart(path);
    }
    SelectPath(YFile::MakeRelativePath(directory, tree_->RootPath()), fileName);
}

void YFileSelector::SetFilter(const FileTypeFilterList* filters) {
    filters_ = filters;
    const YFileListItem* row = list_->CurrentRow();
    // The name goes into a YString of its own before Refresh refills the list, so the selection
    // does not depend on the old row.
    Refresh(row != nullptr ? YString(row->name) : YString());
}

void YFileSelector::GetSelectedFiles(YArray<YString>& files) {
    const YString directory = CurrentDirectory();
    // The array may already hold entries, so the fallback compares with this count instead of
    // testing for empty. With 2 entries on entry and no marked row, the count is still 2 and the
    // current row becomes the third. Without a current row, or with an unnamed one, nothing is
    // added.
    const int32_t before = files.Count();
    for (int32_t i = 0; i < list_->ItemCount(); ++i) {
        const YFileListItem* row = list_->Row(i);
        if ((row->GetState() & YListItemBase::kStateSelected) != 0) files.Append_String(JoinPath(directory, row->name));
    }
    const YFileListItem* current = list_->CurrentRow();
    if (files.Count() == before && current != nullptr && !current->name.IsEmpty()) {
        files.Append_String(JoinPath(directory, current->name));
    }
}

void YFileSelector::OnTreeSelectionChanged(YEventArgs24& args) {
    (void)args;
    Refresh(YString());
}

void YFileSelector::PostChange(YEventArgs24& args) {
    (void)args;
    PostOnChange();
}

void YFileSelector::OnListDoubleClick(YEventArgs24& args) {
    (void)args;
    // Without a current row there is no file to choose, so the double-click posts nothing.
    if (list_->CurrentRow() != nullptr) PostFileChosen();
}

void YFileSelector::OnStep(YEventArgs32B& args) {
    const int32_t count = list_->ItemCount();
    // With fewer than two rows there is nowhere to step, and no event is posted.
    if (count < 2) return;
    auto* button = static_cast<YControl*>(args.sender);
    const int64_t step = button != nullptr ? button->Attachments().FindValue(kStepTag, 0) : 0;
    // The sum is clamped to the list and does not wrap around. With 10 rows, Next on index 9 gives
    // 10, which becomes 9; Previous on index 0 gives -1, which becomes 0. Both events are still
    // posted at the ends, so the same file is chosen again.
    int64_t index = list_->CurrentIndex() + step;
    if (index > count - 1) index = count - 1;
    if (index < 0) index = 0;
    list_->SelectIndex(static_cast<int32_t>(index), false);
    PostOnChange();
    PostFileChosen();
}

void YFileSelector::OnRandom(YEventArgs32B& args) {
    (void)args;
    const int32_t count = list_->ItemCount();
    if (count < 2) return;
    uint32_t value = NextRandom32();
    // Brings the number into 0 to count - 1, which also makes the cast to int32_t below fit. With
    // 5 rows, 12 becomes 2 and 3 stays 3. The current row can come up again, and it is then
    // announced like a new one.
    if (value >= static_cast<uint32_t>(count)) value %= static_cast<uint32_t>(count);
    // With the list's own notification: a new row posts the change event once more through the
    // list's selection listener.
    list_->SelectIndex(static_cast<int32_t>(value), true);
    PostOnChange();
    PostFileChosen();
}

// Shared last step of drops, double-clicks, Previous, Next and Random. The event goes through the
// global queue, and its sender is the selector, not the list or button that started it.
void YFileSelector::PostFileChosen() {
    YEventArgs24 args;
    args.sender = this;
    FileChosen.Post(&GlobalEventQueue(), args);
}

void InstallFileSelectorCreators() {
    SetControlClass(YString("filelistbox"),
                    [](YControl& owner) -> YControl* { return new YFileListBox(&owner, YString(), true); });
    SetControlClass(YString("fileselector"), [](YControl& owner) -> YControl* {
        // The empty root path sets rootEmpty_. The standard options give a visible tree with its
        // buttons, but no captions and no step buttons.
        return new YFileSelector(&owner, YString(), YString(), nullptr, YFileSelector::kStandardOptions);
    });
}

}  // namespace veltrane::inline gui
