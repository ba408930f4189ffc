/*
 * Adds a drop-down list of preset texts to a single-line edit. The drop button and the Up and Down
 * keys all lead to ShowList, which builds a fresh list window from items_ and returns without
 * waiting for a choice; the choice comes back later through OnListChosen, which sets the edit's
 * text. The handlers share list_, which OnListDestroyed sets to null once the window is gone.
 */
#include "gui/widgets/text/combo_edit.h"

#include "gui/definitions/layouts.h"
#include "gui/values/standard_name_lists.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/lists/popup_list.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

YComboEdit::YComboEdit(YControl* parent, const YString& name, const YString& text) : YEdit(parent, name, text, true) {
    dropButton_ = new YButton(this, YString("Menu"),
                              YCaptionRef::FromStdIcon(StdIconNames().Find(YString("downtriangle")), 0));
    dropButton_->clickEvent.Connect(this, &YComboEdit::OnDropButton);
    dropButton_->layoutRatioX = 0;
    AppendLayout<YSideLayout>(*this, 1).AddControl(*dropButton_);
}

YComboEdit::~YComboEdit() { delete list_; }

void YComboEdit::SetItems(const std::vector<YString>& texts) { items_ = texts; }

void YComboEdit::ReadXml(YXmlNode& element) {
    YEdit::ReadXml(element);
    // Read without adding an "items" child: a definition is not changed by being read.
    const YXmlNode* list = element.FindSubItem(YString("items"));
    // Without an "items" child the present rows stay; an "items" child with no rows in it empties
    // the list.
    if (list == nullptr) return;
    std::vector<YString> texts;
    const YString itemName("item");
    for (YXmlNode* child = list->FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->Name().CompareNoCase(0, itemName, 0, 0x7fffffff) != 0) continue;
        // The rows gather in a local vector, so items_ still holds the old rows when a missing
        // "text" attribute throws here.
        texts.push_back(child->GetRequiredAttribute(YHashedName::FromLiteral("text")).ToString());
    }
    SetItems(texts);
}

void YComboEdit::GetHelp(YXmlNode& node) {
    YEdit::GetHelp(node);
    widgetxml::SetText(node, "controlname", YString("Combo-edit"));
    widgetxml::SetText(node, "control",
                       YString("Combo-edit control is editable like a normal editor, however you can use button "
                               "located on the right-hand side to show a menu containing the predefined values."));
    node.AddChild(YString("controlitem"))
        ->Value()
        .SetText(YString("<control>Up, Down or Space key</control> or a click on the button shows the menu."));
}

bool YComboEdit::OnEvent(InputEvent& event) {
    const bool upDown = event.key == VKey::kUp || event.key == VKey::kDown;
    if (event.kind == InputEvent::kKeyDown && upDown) {
        ShowList();
        return true;
    }
    // The release is taken too, so that YEdit does not pass on the second half of a key stroke
    // whose press was used here.
    if (event.kind == InputEvent::kKeyUp && upDown) return true;
    return YEdit::OnEvent(event);
}

void YComboEdit::OnDropButton(YEventArgs32B&) { ShowList(); }

void YComboEdit::ShowList() {
    delete list_;
    list_ = new YComboList(this, YString("ComboList"));
    // Connected before the list is shown: a list deleted elsewhere clears list_, so neither the
    // destructor nor the next ShowList deletes it a second time.
    list_->OnDestroy.Connect(this, &YComboEdit::OnListDestroyed);
    list_->OnItemChosen.Connect(this, &YComboEdit::OnListChosen);
    for (const YString& text : items_) list_->AddItem(new YComboListItem(text));
    list_->ShowAt(nullptr);
    list_->ShowModalAsync();
}

void YComboEdit::OnListChosen(YEventArgs24&) {
    if (list_ == nullptr) return;
    if (const YComboListItem* row = list_->ChosenRow()) SetText(row->text);
}

void YComboEdit::OnListDestroyed(YEventArgs24&) { list_ = nullptr; }

void YComboEdit::OnListClosed(int32_t chosen) {
    if (chosen < 0 || chosen >= static_cast<int32_t>(items_.size())) return;
    SetText(items_[static_cast<size_t>(chosen)]);
}

}  // namespace veltrane::inline gui
