// The edit control: keys, selection, clipboard commands, filters, read-only and masked edits,
// definitions, state, help and the on-screen keyboard hook.

#include <gtest/gtest.h>

#include "core/text/utf8_codec.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/text/virtual_keyboard.h"
#include "gui/control/clipboard.h"
#include "tests/gui/widgets/edit_fixture.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using edittest::EditTest;
using edittest::Text;
using widgettest::ChangeCounter;
using widgettest::SetAttr;

namespace {

constexpr uint8_t kCtrl = InputEvent::kCtrl;
constexpr uint8_t kShift = InputEvent::kShift;

class EnterCounter : public YEventReceiver {
public:
    explicit EnterCounter(YEdit& edit) { edit.OnEnter.Connect(this, &EnterCounter::Count); }
    void Count(YEventArgs24&) { ++count; }
    int count = 0;
};

}  // namespace

TEST_F(EditTest, KeysEditAndPostChanges) {
    YEdit* edit = MakeEdit("");
    ChangeCounter changes(*edit);
    Type(*edit, u"ab c");
    EXPECT_EQ(Text(*edit), "ab c");
    EXPECT_EQ(Changes(changes), 4);

    // Backspace at 0 and Delete at the end change nothing but still post.
    edit->SetCursor(0);
    EXPECT_TRUE(Key(*edit, 8));
    EXPECT_EQ(Changes(changes), 1);
    edit->SetCursor(4);
    EXPECT_TRUE(Key(*edit, 46));
    EXPECT_EQ(Changes(changes), 1);
    EXPECT_EQ(Text(*edit), "ab c");

    Key(*edit, 8);
    EXPECT_EQ(Text(*edit), "ab ");
    edit->SetCursor(0);
    Key(*edit, 46);
    EXPECT_EQ(Text(*edit), "b ");

    // Ctrl+A: everything, cursor at the end; Shift+Left shrinks; Left collapses to the left side.
    Key(*edit, 65, kCtrl);
    EXPECT_EQ(edit->Cursor(), 2);
    EXPECT_EQ(edit->GetSelectionRange(), std::make_pair(0, 1));
    Key(*edit, 37, kShift);
    EXPECT_EQ(edit->SelectionEnd(), 1);
    Key(*edit, 39);
    EXPECT_EQ(edit->Cursor(), 1);
    EXPECT_FALSE(edit->HasSelection());
    // Ctrl+Tab types a tab, Tab alone is the base's (focus), control characters never land.
    Key(*edit, 9, kCtrl);
    EXPECT_EQ(edit->GetText(), YString::FromUtf16(u"b\t "));
    Type(*edit, u"\x18\x1A");
    EXPECT_EQ(edit->GetText().Length(), 3);
    EXPECT_EQ(Changes(changes), 3);

    // Ctrl+Right and Ctrl+Left jump over words.
    edit->SetText(YString("one two three"));
    edit->SetCursor(0);
    Key(*edit, 39, kCtrl);
    EXPECT_EQ(edit->Cursor(), 3);
    Key(*edit, 39, kCtrl);
    EXPECT_EQ(edit->Cursor(), 7);
    Key(*edit, 37, kCtrl);
    EXPECT_EQ(edit->Cursor(), 4);
    Mouse(*edit, InputEvent::kLeftDoubleClick, edit->ClientRect().left + Width("one tw"), 5);
    EXPECT_EQ(edit->GetSelectionRange(), std::make_pair(4, 6));
}

TEST_F(EditTest, EnterEscapeAndMultiLineKeys) {
    YEdit* edit = MakeEdit("x");
    EXPECT_FALSE(Key(*edit, 13));  // no listeners: the base's
    EnterCounter enter(*edit);
    EXPECT_TRUE(Key(*edit, 13));
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(enter.count, 1);
    InputEvent up;
    up.kind = InputEvent::kKeyUp;
    up.key = 13;
    EXPECT_TRUE(edit->OnEvent(up));
    EXPECT_EQ(Text(*edit), "x");

    YEdit* lines = MakeEdit("ab\ncd", true);
    lines->SetCursor(5);
    Key(*lines, 13);
    EXPECT_EQ(Text(*lines), "ab\ncd\n");
    Key(*lines, 38);  // Up from the empty last line
    EXPECT_EQ(lines->Cursor(), 3);
    Key(*lines, 39);
    Key(*lines, 38);  // Up keeps the width before the cursor
    EXPECT_EQ(lines->Cursor(), 1);
    Key(*lines, 35, kShift);  // End with Shift selects to the line's end
    EXPECT_EQ(lines->GetSelectionRange(), std::make_pair(1, 1));
}

TEST_F(EditTest, ClipboardKeysMenuAndPaste) {
    YEdit* edit = MakeEdit("hello world");
    ChangeCounter changes(*edit);
    edit->SetSelection(0, 5);
    edit->SetCursor(5);
    Key(*edit, 67, kCtrl);
    EXPECT_EQ(Text(*edit), "hello world");
    EXPECT_EQ(veltrane::test::Ascii(YClipboard::GetText()), "hello");
    EXPECT_EQ(Changes(changes), 0);

    // Paste replaces the selection; in a single-line edit line feeds and tabs become blanks.
    YClipboard::SetText(YString::FromUtf16(u"a\tb\r\nc"));
    edit->SetSelection(6, 11);
    edit->SetCursor(11);
    Key(*edit, 86, kCtrl);
    EXPECT_EQ(Text(*edit), "hello a b c");
    EXPECT_EQ(edit->Cursor(), 11);
    EXPECT_EQ(Changes(changes), 1);

    // The menu: rows and their enabled states, then Select all and Cut.
    edit->SetSelection(0, 5);
    Mouse(*edit, InputEvent::kRightUp, 5, 5);
    ASSERT_EQ(menus.opened.size(), 1u);
    const auto& items = menus.opened[0].items;
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(menus.opened[0].name, YString("Menu"));
    const char* captions[] = {"Copy", "Paste", "Cut", "Clear", "Select all"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i].caption, YString(captions[i]));
        EXPECT_EQ(items[i].command, static_cast<int32_t>(i));
        EXPECT_TRUE(items[i].enabled);
    }
    edit->SetCursor(3);
    menus.opened[0].chosen(4);
    EXPECT_EQ(edit->SelectionAnchor(), 0);
    EXPECT_EQ(edit->SelectionEnd(), 2147483647);
    EXPECT_EQ(edit->Cursor(), 3);
    EXPECT_EQ(Changes(changes), 0);
    menus.opened[0].chosen(2);
    EXPECT_EQ(Text(*edit), "");
    EXPECT_EQ(veltrane::test::Ascii(YClipboard::GetText()), "hello a b c");
    EXPECT_EQ(Changes(changes), 1);

    // More than 65,536 characters: only the first ones come in.
    YString big;
    big.AppendRepeated(u'7', 70000);
    YClipboard::SetText(big);
    Key(*edit, 86, kCtrl);
    EXPECT_EQ(edit->GetText().Length(), 65536);
    // A full edit without a selection takes nothing and posts nothing.
    Changes(changes);
    edit->SetMaxLength(10);
    EXPECT_EQ(edit->GetText().Length(), 10);
    Key(*edit, 86, kCtrl);
    EXPECT_EQ(edit->GetText().Length(), 10);
    EXPECT_EQ(Changes(changes), 0);

    // Multi-line edits keep line feeds.
    YEdit* lines = MakeEdit("", true);
    YClipboard::SetText(YString::FromUtf16(u"x\r\ny"));
    Key(*lines, 86, kCtrl);
    EXPECT_EQ(Text(*lines), "x\ny");
}

TEST_F(EditTest, EmptySelectionAtTheEndStaysEmpty) {
    YEdit* edit = MakeEdit("abc");
    edit->SetCursor(3);
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* text;
    } steps[] = {
        {"typing", [&] { Type(*edit, u"x"); }, "abcx"},
        {"backspace", [&] { Key(*edit, 8); }, "abc"},
        {"delete", [&] { Key(*edit, 46); }, "abc"},
        {"cut", [&] { edit->OnMenuCommand(2); }, "abc"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        edit->SetText(YString("abc"));
        edit->SetCursor(3);
        edit->SetSelection(3, 3);
        step.act();
        EXPECT_EQ(Text(*edit), step.text);
    }
    // Copying it puts an empty text there, as for an empty selection anywhere.
    YClipboard::SetText("old");
    edit->SetSelection(3, 3);
    Key(*edit, 67, kCtrl);
    EXPECT_TRUE(YClipboard::GetText().IsEmpty());
}

TEST_F(EditTest, ClipboardFailuresLeaveTheTextAndShowTheMessage) {
    YEdit* edit = MakeEdit("secret words");
    ChangeCounter changes(*edit);
    edit->SetSelection(0, 6);
    headless->SetClipboardFailures(false, true, false);
    edit->OnMenuCommand(2);  // Cut: the copy failed, so nothing is removed
    EXPECT_EQ(Text(*edit), "secret words");
    EXPECT_EQ(Changes(changes), 0);
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_EQ(services.errors[0].first, edit);
    EXPECT_EQ(services.errors[0].second, YString("Error accessing system clipboard. Input/output error"));

    headless->SetClipboardFailures(true, false, false);
    Key(*edit, 86, kCtrl);
    EXPECT_EQ(Text(*edit), "secret words");
    EXPECT_EQ(services.errors.size(), 2u);
    EXPECT_EQ(Changes(changes), 0);
    EXPECT_FALSE(headless->ClipboardIsOpen());
    headless->SetClipboardFailures(false, false, false);
}

TEST_F(EditTest, FiltersFromDefinitionsAndPastes) {
    YEdit* edit = MakeEdit("");
    struct Case {
        const char* filter;
        const char16_t* typed;
        const char* kept;
    } cases[] = {
        {"INT", u"-12.5e3", "-1253"},
        {"float", u"-1,5.2x", "-1,5.2"},
        {"anything", u"a b!", "a b!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        YXmlNode definition(YString("edit"));
        SetAttr(definition, "filter", c.filter);
        SetAttr(definition, "text", "");
        edit->ReadXml(definition);
        edit->SetText(YString());
        Type(*edit, c.typed);
        EXPECT_EQ(Text(*edit), c.kept);
        edit->SetText(YString());
        YClipboard::SetText(YString::FromUtf16(c.typed));
        Key(*edit, 86, kCtrl);
        EXPECT_EQ(Text(*edit), c.kept);
    }
}

TEST_F(EditTest, DefinitionSettingsAndSetters) {
    YEdit* edit = MakeEdit("");
    YXmlNode definition(YString("edit"));
    SetAttr(definition, "text", "0123456789");
    SetAttr(definition, "maxlength", "4");
    SetAttr(definition, "cursorpos", "99");
    SetAttr(definition, "selectionstart", "1");
    SetAttr(definition, "selectionend", "3");
    SetAttr(definition, "showchar", "*");
    SetAttr(definition, "centertext", "1");
    edit->ReadXml(definition);
    // The maximum cuts what was there; the "text" key after it may exceed it.
    EXPECT_EQ(Text(*edit), "0123456789");
    EXPECT_EQ(edit->Cursor(), 10);
    EXPECT_EQ(edit->SelectionAnchor(), 1);
    EXPECT_EQ(edit->SelectionEnd(), 3);
    EXPECT_EQ(Text(*edit).size(), edit->GetDisplayText().Length() + 0u);
    EXPECT_EQ(edit->GetDisplayText()[0], u'*');
    Type(*edit, u"x");  // longer than the maximum: typing does nothing
    EXPECT_EQ(Text(*edit), "0123456789");

    // SetText compares after folding accents, posts nothing and clamps the cursor.
    ChangeCounter changes(*edit);
    edit->SetText(FromNative("caf\xC3\xA9"));
    EXPECT_EQ(edit->Cursor(), 4);
    edit->SetText(YString("cafe"));
    EXPECT_EQ(ToNative(edit->GetText()), "caf\xC3\xA9");
    EXPECT_EQ(Changes(changes), 0);
    EXPECT_FALSE(edit->HasSelection());

    // A mask hides the text from the clipboard and the state file.
    YClipboard::SetText("before");
    Key(*edit, 65, kCtrl);
    Key(*edit, 67, kCtrl);
    EXPECT_EQ(veltrane::test::Ascii(YClipboard::GetText()), "before");
    Mouse(*edit, InputEvent::kRightUp, 1, 1);
    ASSERT_EQ(menus.opened.size(), 1u);
    EXPECT_FALSE(menus.opened[0].items[0].enabled);  // Copy
    EXPECT_FALSE(menus.opened[0].items[2].enabled);  // Cut
    YXmlNode state(YString("edit"));
    edit->SaveState(state);
    EXPECT_FALSE(state.HasAttribute(YHashedName::FromLiteral("text")));
    edit->maskChar = 0;
    edit->SaveState(state);
    YString saved;
    EXPECT_EQ(ToNative(state.GetAttributeText(saved, YHashedName::FromLiteral("text"), YString())), "caf\xC3\xA9");
    SetAttr(state, "text", "loaded");
    edit->LoadState(state);
    EXPECT_EQ(Text(*edit), "loaded");
}

TEST_F(EditTest, ReadOnlyEdits) {
    YEdit* edit = MakeEdit("fixed");
    ChangeCounter changes(*edit);
    ASSERT_NE(edit->KeyButton(), nullptr);
    EXPECT_TRUE(edit->KeyButton()->IsVisible());
    edit->SetReadOnly(true);
    EXPECT_FALSE(edit->KeyButton()->IsVisible());
    Type(*edit, u"x");
    EXPECT_FALSE(Key(*edit, 8));
    EXPECT_FALSE(Key(*edit, 46));
    Key(*edit, 86, kCtrl);
    EXPECT_EQ(Text(*edit), "fixed");
    EXPECT_EQ(Changes(changes), 0);
    Key(*edit, 65, kCtrl);
    Key(*edit, 67, kCtrl);
    EXPECT_EQ(veltrane::test::Ascii(YClipboard::GetText()), "fixed");
    Mouse(*edit, InputEvent::kRightUp, 1, 1);
    ASSERT_EQ(menus.opened.size(), 1u);
    ASSERT_EQ(menus.opened[0].items.size(), 2u);  // Copy and Select all
    EXPECT_EQ(menus.opened[0].items[1].caption, YString("Select all"));
    edit->SetReadOnly(false);
    EXPECT_TRUE(edit->KeyButton()->IsVisible());
}

TEST_F(EditTest, HelpLines) {
    YEdit* edit = MakeEdit("");
    YXmlNode help(YString("help"));
    edit->GetHelp(help);
    YString text;
    EXPECT_EQ(help.GetAttributeText(text, YHashedName::FromLiteral("controlname"), YString()), YString("Edit"));
    EXPECT_EQ(help.ChildCount(), 5);
    EXPECT_EQ(help.FirstChild()->Value().ToString(),
              YString("<control>Shift+arrows/Home/End</control> modifies selection."));
}

TEST_F(EditTest, OnScreenKeyboardThroughTheServices) {
    YEdit* edit = MakeEdit("12");
    edit->SetFilter(TheIntegerFilter());
    YControl* keyboard = edit->CreateKeyboard(window);
    ASSERT_EQ(services.made.size(), 1u);
    EXPECT_EQ(keyboard->Name(), YString("Keyboard"));
    EXPECT_EQ(services.made[0].filter, &TheIntegerFilter());
    EXPECT_FALSE(services.made[0].multiLine);
    EXPECT_EQ(services.made[0].target, edit);

    ChangeCounter changes(*edit);
    EnterCounter enter(*edit);
    YEventArgs32B click;
    edit->OpenKeyboard(click);
    ASSERT_NE(edit->KeyboardEdit(), nullptr);
    EXPECT_EQ(services.placed, edit->KeyboardEdit());
    EXPECT_EQ(Text(*edit->KeyboardEdit()), "12");
    EXPECT_EQ(&edit->KeyboardEdit()->Filter(), &TheIntegerFilter());
    ASSERT_EQ(services.buttons.size(), 1u);
    EXPECT_EQ(services.buttons[0]->modalValue, 2);
    edit->KeyboardEdit()->SetCursor(2);
    Type(*edit->KeyboardEdit(), u"3");
    edit->KeyboardWindow()->CloseWindow();
    GlobalEventQueue().ExecutePending();  // the closed event
    GlobalEventQueue().ExecutePending();  // what it posted
    EXPECT_EQ(Text(*edit), "123");
    EXPECT_GE(changes.count, 1);
    EXPECT_EQ(enter.count, 1);

    // Opening again replaces the window; the edit's end takes it along.
    edit->OpenKeyboard(click);
    edit->OpenKeyboard(click);
    EXPECT_EQ(services.made.size(), 4u);
    delete edit;
    EXPECT_EQ(root->Children().size(), 1u);  // only the test window is left
}

TEST_F(EditTest, TheBuiltInKeyboardTypesIntoTheEdit) {
    SetEditServices(nullptr);
    YEdit* edit = MakeEdit("ab");
    auto* keyboard = dynamic_cast<YVirtualKeyboard*>(edit->CreateKeyboard(window));
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->Target(), edit);
    edit->SetCursor(2);
    std::vector<YControl*> open{keyboard};
    YButton* key = nullptr;
    while (!open.empty() && key == nullptr) {
        YControl* control = open.back();
        open.pop_back();
        auto* button = dynamic_cast<YButton*>(control);
        if (button != nullptr && button->Attachments().FindValue(0, -1) == 'C') key = button;
        for (YControl* child : control->Children()) open.push_back(child);
    }
    ASSERT_NE(key, nullptr);
    key->Click({0, 0});
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(Text(*edit), "abc");
    delete keyboard;
}

// What the user typed and the paths an edit shows keep their case: the style's upper-case
// labels never reach an edit ("<root>/home/.vst/Corvanta" showed as "<ROOT>/HOME/.VST/CORVANTA").
TEST_F(EditTest, AnEditShowsItsTextInItsOwnCase) {
    YEdit* edit = MakeEdit("/home/.vst/Corvanta");
    auto* label = new YPlainControl(window, "label");
    EXPECT_TRUE(label->styleFlags.upperCase);  // labels may take the style's upper case
    EXPECT_FALSE(edit->styleFlags.upperCase);  // the flag the style's font lookup honours
    EXPECT_EQ(edit->GetFont().GlyphCode(u'h'), u'h');
}
