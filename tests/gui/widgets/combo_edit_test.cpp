// The combo edit: rows from definitions, the list through the menu service, choosing a row.

#include "gui/widgets/combo_edit.h"

#include <gtest/gtest.h>

#include "core/text/utf8_codec.h"
#include "tests/gui/widgets/edit_fixture.h"
#include "tests/support/text_helpers.h"
#include "xml/dom/xml_node.h"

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
    veltrane::test::ExpectYException([&] { combo->ReadXml(definition); },
                                     "Could not find required attribute (text).", 0);

    YXmlNode help(YString("help"));
    combo->GetHelp(help);
    YString name;
    EXPECT_EQ(help.GetAttributeText(name, YHashedName::FromLiteral("controlname"), YString()), YString("Combo-edit"));
    EXPECT_EQ(help.ChildCount(), 6);
}

TEST_F(EditTest, ComboListChoosesWithoutAChangeEvent) {
    YComboEdit* combo = MakeCombo(window, "");
    ASSERT_NE(combo->DropButton(), nullptr);
    EXPECT_EQ(combo->DropButton()->Name(), YString("Menu"));
    combo->SetItems({YString("alpha"), FromNative("caf\xC3\xA9")});
    ChangeCounter changes(*combo);

    EXPECT_TRUE(Key(*combo, 40));  // Down shows the list
    ASSERT_EQ(menus.opened.size(), 1u);
    ASSERT_EQ(menus.opened[0].items.size(), 2u);
    EXPECT_EQ(menus.opened[0].items[0].caption, YString("alpha"));
    menus.opened[0].chosen(0);
    EXPECT_EQ(Text(*combo), "alpha");
    EXPECT_EQ(Changes(changes), 0);
    menus.opened[0].chosen(-1);  // closed without a choice
    EXPECT_EQ(Text(*combo), "alpha");

    // Space types a blank; typing posts.
    Type(*combo, u" ");
    EXPECT_EQ(menus.opened.size(), 1u);
    EXPECT_EQ(Changes(changes), 1);

    // A row equal but for accents changes nothing.
    combo->SetText(YString("cafe"));
    menus.opened[0].chosen(1);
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
    ASSERT_EQ(menus.opened.size(), 2u);
    menus.opened[1].chosen(0);
    EXPECT_EQ(Text(*combo), "alpha");
}
