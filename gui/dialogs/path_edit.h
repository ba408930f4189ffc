#pragma once
// YPathEdit: a text field holding a folder path and a "select" button that picks the folder in
// a DirectorySelectionWindow. With a base path the field holds paths relative to it. Its change
// event is posted whenever the field's text changes and after a folder was chosen. GUI thread.

#include "core/base/ystring.h"
#include "gui/widgets/basic/static_texts.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YButton;
class YEdit;

/// Its change notifications are queued (the panel's NotifyChange).
class YPathEdit : public YPanel {
public:
    /// A transparent panel with the field "path" as client and the "select" button (the
    /// "search" icon, 50 wide) docked at the right.
    YPathEdit(YControl* parent, const YString& name, const YString& basePath);
    ~YPathEdit() override;

    /// The control's state (the field's text), then the state-loaded event at once.
    void LoadState(YXmlNode& node) override;

    /// The button's action: a "Select path" window at the field's folder (not the remembered
    /// one); on Ok the field takes the chosen folder (relative to the base path when there is
    /// one) and the change event is posted when the text changed.
    void OnSelect();
    /// The folder the field names, absolute: a relative text joined to a non-empty base path,
    /// else resolved by the window's tree (below its root, never the working folder).
    YString FieldFolder() const;

    YEdit* Field() const { return field_; }
    YButton* SelectButton() const { return select_; }
    const YString& BasePath() const { return basePath_; }

private:
    void OnFieldChanged(YEventArgs24& args);
    void OnSelectClicked(YEventArgs32B& args);

    YEdit* field_ = nullptr;
    YString basePath_;
    YButton* select_ = nullptr;
};

}  // namespace veltrane::inline gui
