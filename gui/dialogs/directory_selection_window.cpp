/*
 * Builds a window from a folder tree, a spare panel and an Ok and Cancel row, and carries the
 * tree's root and selection through the saved window state. SaveState writes both as full paths.
 * LoadState restores the root first, because "Path" is then resolved and searched from it.
 * Restoring a "Path" clears the tree's enableSaveState, so a later LoadState leaves root and
 * selection alone.
 */
#include "gui/dialogs/directory_selection_window.h"

#include "gui/control/gui_context.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/dialogs/directory_tree.h"
#include "gui/widgets/basic/static_texts.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

YString WindowName(const YString& name) {
    YString text("Directory_");
    text.Append(name);
    return text;
}

}  // namespace

DirectorySelectionWindow::DirectorySelectionWindow(YControl* owner, const YString& name, const YString& title,
                                                   const YString& rootPath)
    : YPlainControl(GuiContext().rootContainer, WindowName(name)) {
    CreateWindow(owner, title, 0, 0, 0, 0);
    tree_ = new YDirectoryTree(this, YString("tree"), rootPath, true);
    tree_->minClientSizeX = 300;
    tree_->minClientSizeY = 300;
    tree_->AddButtons();
    SetClientControl(tree_);
    custom_ = new YPanel(this, YString("custom"), false);
    AddOkCancelButtons();
    AppendLayout<YSideLayout>(*this, YSideLayout::kBottom).AddControl(*custom_);
}

DirectorySelectionWindow::~DirectorySelectionWindow() = default;

YString DirectorySelectionWindow::GetSelectedPath() const { return tree_->CurrentOrRootPath(); }

namespace {

void SetSelectionAttribute(YXmlNode& node, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral(name), value);
}

}  // namespace

bool DirectorySelectionWindow::SaveState(YXmlNode& node) {
    YPlainControl::SaveState(node);
    SetSelectionAttribute(node, "Root", tree_->RootPath());
    SetSelectionAttribute(node, "Path", tree_->CurrentOrRootPath());
    return true;
}

void DirectorySelectionWindow::LoadState(YXmlNode& node) {
    YPlainControl::LoadState(node);
    if (!tree_->enableSaveState) return;
    YString path;
    // HasAttribute also picks the attribute that GetAttribute, which takes no name, then returns;
    // no other lookup may come between the two.
    if (node.HasAttribute(YHashedName::FromLiteral("Root"))) {
        path = node.GetAttribute().ToString();
        // A root is a full path (or the drives view); anything else would be read against the
        // working folder.
        if (path.IsEmpty() || path.CharAt(0) == u'/') tree_->SetRootPath(path, false, false);
    }
    if (node.HasAttribute(YHashedName::FromLiteral("Path"))) {
        // GoToPath settles for the nearest folder found: with "/data/x/gone" saved and "gone"
        // deleted since, "x" is selected. The false keeps the restore from posting a selection
        // event.
        tree_->GoToPath(tree_->ResolvePath(node.GetAttribute().ToString()), false);
        tree_->enableSaveState = false;
    }
}

}  // namespace veltrane::inline gui
