#pragma once
// YComboEdit: a single-line edit with a "Menu" button at its right edge that drops down a list
// of predefined texts; choosing a row puts its text into the edit (without a change event), and
// the user can still type anything. The list is a YComboList window of YComboListItem rows,
// owned by the edit while it lives. GUI thread only.

#include <cstdint>
#include <vector>

#include "core/events/caption_ref.h"
#include "gui/widgets/text/edit.h"

namespace veltrane::inline gui {

class YComboList;

class YComboEdit : public YEdit {
public:
    /// The edit with its Key button, then the "Menu" button docked at the right after it.
    YComboEdit(YControl* parent, const YString& name, const YString& text);
    /// Deletes the drop-down list when it is still there.
    ~YComboEdit() override;

    /// Replaces the rows, one per text in order.
    void SetItems(const std::vector<YString>& texts);
    /// The rows' texts in order.
    const std::vector<YString>& Items() const { return items_; }

    /// The edit's settings, then the rows from the "item" children (each needs "text": else
    /// "Could not find required attribute ({0})." names it) of the "items" child. The definition
    /// itself is not changed.
    void ReadXml(YXmlNode& element) override;
    void GetHelp(YXmlNode& node) override;
    /// Up and Down show the list; anything else is the edit's.
    bool OnEvent(InputEvent& event) override;

    /// Shows a new drop-down list of the rows at the mouse position, without a modal loop (the
    /// drop button's handler, Up and Down); the previous list is deleted first.
    void ShowList();
    /// The list closed: a chosen row (index 0 or more) becomes the text through SetText.
    void OnListClosed(int32_t chosen);
    YButton* DropButton() const { return dropButton_; }
    /// The drop-down list last shown; null before the first and once it was deleted.
    YComboList* List() const { return list_; }

private:
    void OnDropButton(YEventArgs32B& args);
    void OnListChosen(YEventArgs24& args);
    void OnListDestroyed(YEventArgs24& args);

    YComboList* list_ = nullptr;

    std::vector<YString> items_;
    YButton* dropButton_ = nullptr;
};

}  // namespace veltrane::inline gui
