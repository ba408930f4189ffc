// The combo edit: rows from definitions, the drop-down list, choosing a row.

#include "gui/widgets/text/combo_edit.h"

#include <gtest/gtest.h>

#include "core/events/event_queue.h"
#include "core/text/utf8_codec.h"
#include "gui/widgets/lists/popup_list.h"
#include "tests/gui/widgets/edit_fixture.h"
#include "tests/support/text_helpers.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using edittest::EditTest;
using edittest::Text;
using widgettest::ChangeCounter;
using widgettest::SetAttr;

namespace {

YComboEdit* MakeCombo(YControl* window, const char* text) {
    auto* combo = new YComboEdit(window, YString("combo"), YString(text));
    window->SetClientControl(combo);
    window->LayoutWindow();
    return combo;
}

}  // namespace

TEST_F(EditTest, ComboRowsFromTheDefinition) {
    YComboEdit* combo = MakeCombo(window, "");
    YXmlNode definition(YString("comboedit"));
    SetAttr(definition, "text", "start");
    YXmlNode* items = definition.AddChild(YString("items"));
    SetAttr(*items->AddChild(YString("item")), "text", "one");
    SetAttr(*items->AddChild(YString("ITEM")), "text", "two");
    items->AddChild(YString("other"));
    combo->ReadXml(definition);
    ASSERT_EQ(combo->Items().size(), 2u);
    EXPECT_EQ(combo->Items()[0], YString("one"));
    EXPECT_EQ(Text(*combo), "start");

    // Without "items" the list stays as it is and the definition gets no child.
    YXmlNode bare(YString("comboedit"));
    combo->ReadXml(bare);
    EXPECT_EQ(bare.ChildCount(), 0);
    EXPECT_EQ(combo->Items().size(), 2u);

    // An "item" without "text" fails by name.
    SetAttr(*items->AddChild(YString("item")), "caption", "x");
    veltrane::test::ExpectYException([&] { combo->ReadXml(definition); }, "Could not find required attribute (text).", 0);

    YXmlNode help(YString("help"));
    combo->GetHelp(help);
    YString name;
    EXPECT_EQ(help.GetAttributeText(name, YHashedName::FromLiteral("controlname"), YString()), YString("Combo-edit"));
    EXPECT_EQ(help.ChildCount(), 6);
}

namespace {

/// Makes the row current and presses Enter in the list, then runs what the choice posted.
void ChooseInList(YComboList& list, int32_t row) {
    list.currentIndex.Set(row);
    InputEvent enter;
    enter.kind = InputEvent::kKeyDown;
    enter.key = VKey::kEnter;
    EXPECT_TRUE(list.OnEvent(enter));
    GlobalEventQueue().ExecutePending();
}

}  // namespace

TEST_F(EditTest, ComboListChoosesWithoutAChangeEvent) {
    YComboEdit* combo = MakeCombo(window, "");
    ASSERT_NE(combo->DropButton(), nullptr);
    EXPECT_EQ(combo->DropButton()->Name(), YString("Menu"));
    combo->SetItems({YString("alpha"), FromNative("caf\xC3\xA9")});
    ChangeCounter changes(*combo);

    EXPECT_TRUE(Key(*combo, 40));  // Down shows the list
    YComboList* list = combo->List();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(headless->IsVisible(list->Native()->handle));
    EXPECT_EQ(list->OwnerWindow(), window);
    ASSERT_EQ(list->Items().GetCount(), 2);
    auto* first = dynamic_cast<YComboListItem*>(list->ItemAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, YString("alpha"));
    ChooseInList(*list, 0);
    EXPECT_EQ(Text(*combo), "alpha");
    EXPECT_EQ(list->modalResult, 1);
    EXPECT_EQ(Changes(changes), 0);

    // Closed without a choice: a new list replaces the old one; the text stays.
    EXPECT_TRUE(Key(*combo, 40));
    list = combo->List();
    InputEvent escape;
    escape.kind = InputEvent::kKeyDown;
    escape.key = VKey::kEscape;
    EXPECT_TRUE(list->OnEvent(escape));
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(list->modalResult, 2);
    EXPECT_EQ(list->chosenValue, -1);
    EXPECT_EQ(Text(*combo), "alpha");

    // Space types a blank; typing posts.
    Type(*combo, u" ");
    EXPECT_EQ(combo->List(), list);
    EXPECT_EQ(Changes(changes), 1);

    // A row equal but for accents changes nothing.
    combo->SetText(YString("cafe"));
    Key(*combo, 40);
    ChooseInList(*combo->List(), 1);
    EXPECT_EQ(Text(*combo), "cafe");

    // Read-only: the Key button hides, the Menu button stays and the list still takes its row.
    combo->SetReadOnly(true);
    EXPECT_FALSE(combo->KeyButton()->IsVisible());
    EXPECT_TRUE(combo->DropButton()->IsVisible());
    InputEvent up;
    up.kind = InputEvent::kKeyUp;
    up.key = 38;
    EXPECT_TRUE(combo->OnEvent(up));
    Key(*combo, 38);
    ChooseInList(*combo->List(), 0);
    EXPECT_EQ(Text(*combo), "alpha");
}
