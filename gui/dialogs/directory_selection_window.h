#pragma once
// DirectorySelectionWindow: a modal window around a directory tree with Ok and Cancel that
// remembers its root and its last folder in the window-state file of "Directory_" followed by
// the caller's name. The caller runs it with RunModal; on 1 the chosen folder is
// GetSelectedPath(). GUI thread only.

#include "core/base/ystring.h"
#include "gui/control/control.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YDirectoryTree;
class YPanel;

class DirectorySelectionWindow : public YPlainControl {
public:
    /// A top-level window named "Directory_" + name owned by the owner's window: the tree
    /// "tree" over the root path (decorated, with its buttons, at least 300 x 300) as client,
    /// the transparent panel "custom" above the Ok and Cancel row. Throws what the native
    /// window's creation throws.
    DirectorySelectionWindow(YControl* owner, const YString& name, const YString& title, const YString& rootPath);
    ~DirectorySelectionWindow() override;

    /// The control's state, then "Root" and "Path" (full paths of the tree's root and of its
    /// current item, else the root). Always true.
    bool SaveState(YXmlNode& node) override;
    /// The control's state; then, while the tree's enablesavestate is on, "Root" becomes the
    /// root (an absolute path; another text is ignored) and "Path" is selected (a relative text
    /// below the root, see YDirectoryTree::ResolvePath), which switches enablesavestate off.
    void LoadState(YXmlNode& node) override;

    /// The tree's current folder, else its root's; "" in the drives view's root.
    YString GetSelectedPath() const;

    YDirectoryTree* Tree() const { return tree_; }
    YPanel* CustomPanel() const { return custom_; }

private:
    YDirectoryTree* tree_ = nullptr;
    YPanel* custom_ = nullptr;
};

}  // namespace veltrane::inline gui
