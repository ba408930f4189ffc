/*
 * Builds the on-screen keyboard in a test window, finds its parts by name or by the character
 * attached to a key, and clicks them. A click is followed by a run of the event queue, after which
 * the tests read what arrived at a recording target. The keyboard needs SetTarget before a press
 * can have an effect, and an optional callback given with the target supplies the text and
 * position that decide automatic capitals. Other tests inspect panels, layouts and the drawn
 * symbols directly.
 */
#include "gui/widgets/text/virtual_keyboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/events/event_queue.h"
#include "core/text/character_filter.h"
#include "gui/definitions/layouts.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/containers/collapsible_container.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

using controltest::SolidControl;
using widgettest::CaptionText;

namespace {

using KeyboardTest = widgettest::WidgetTest;

/// Stands in for the edit field: records what reaches its event handler and offers a text.
class TargetDouble : public YControl {
public:
    using YControl::YControl;
    bool OnEvent(InputEvent& event) override {
        // A copy is kept, so the event can still be examined after Press has returned.
        events.push_back(event);
        return true;
    }
    std::vector<InputEvent> events;
};

// Searches depth first: a child is compared before its own descendants, and an earlier child's
// whole subtree before the next child. The starting control itself is not compared. Null means the
// name is absent, which the panel tests use to prove that a panel was not built.
YControl* FindKey(YControl& from, const char* name) {
    for (YControl* child : from.Children()) {
        if (child->Name() == YString(name)) return child;
        if (YControl* found = FindKey(*child, name)) return found;
    }
    return nullptr;
}

/// A key that types the character.
YButton* KeyButton(YControl& keyboard, char16_t character) {
    // An explicit stack replaces recursion here. The last child pushed is visited first, so with
    // two matching buttons the result would not follow child order.
    std::vector<YControl*> open{&keyboard};
    while (!open.empty()) {
        YControl* control = open.back();
        open.pop_back();
        if (auto* button = dynamic_cast<YButton*>(control)) {
            // A char16_t is never negative, so a button that answers -1 cannot match a character.
            if (button->Attachments().FindValue(0, -1) == character) return button;
        }
        for (YControl* child : control->Children()) open.push_back(child);
    }
    return nullptr;
}

void Press(YButton& key) {
    key.Click({0, 0});
    // The callers read the target's events as soon as this returns, so anything the click has
    // queued must be run first.
    GlobalEventQueue().ExecutePending();
}

}  // namespace

TEST_F(KeyboardTest, PanelsFollowTheFilter) {
    struct Case {
        const CharacterFilter* filter;
        bool letters, numbers, rightPanel, capsBoxes, symbolRows;
        // The filter decides these one by one: whole numbers need a minus but no dot, numbers need
        // both, and the alphanumeric filter leaves just the zero enabled.
        bool dot, zero, minus;  // the ".0-" row's keys enabled
    } cases[] = {
        {nullptr, true, true, true, true, true, true, true, true},
        {&TheAnyTextFilter(), true, true, true, true, true, true, true, true},
        {&TheAlphanumericFilter(), true, true, true, true, false, false, true, false},
        {&TheIntegerFilter(), false, true, false, false, false, false, true, true},
        {&TheNumberFilter(), false, true, false, false, false, true, true, true},
    };
    YControl* window = MakeWindow(600, 300);
    for (const Case& c : cases) {
        // The keyboard is destroyed at the end of each pass, so the next one is built without its
        // predecessor in the window.
        auto keyboard = std::make_unique<YVirtualKeyboard>(window, "Keyboard", c.filter, false);
        EXPECT_EQ(FindKey(*keyboard, "Letters") != nullptr, c.letters);
        EXPECT_EQ(FindKey(*keyboard, "Spacebar") != nullptr, c.letters);
        YControl* numbers = FindKey(*keyboard, "Numbers");
        // Stops the test on a missing block, because numbers is dereferenced below without another
        // check.
        ASSERT_EQ(numbers != nullptr, c.numbers);
        // Without letters beside it the number block has to hold a width of its own, 150; next to
        // letters its minimum is 0.
        EXPECT_EQ(numbers->minClientSizeX, c.letters ? 0 : 150);
        EXPECT_EQ(numbers->layoutRatioX, 3);
        // Casting a null result gives null again, so the panel may be cast before its presence is
        // checked.
        auto* right = static_cast<YCollapsibleContainer*>(FindKey(*keyboard, "RightPanel"));
        EXPECT_EQ(right != nullptr, c.rightPanel);
        if (right != nullptr) {
            EXPECT_TRUE(right->IsPanelCollapsed());
            EXPECT_EQ(right->title, YString("Symbols"));
        }
        EXPECT_EQ(FindKey(*keyboard, "SpecKeys1") != nullptr, c.capsBoxes);
        EXPECT_EQ(FindKey(*keyboard, "AutoCapsLock") != nullptr, c.capsBoxes);
        EXPECT_EQ(FindKey(*keyboard, "SpecChar") != nullptr, c.symbolRows);
        // The ".0-" row is the number block's last.
        YControl* row = numbers->Layouts().back()->Controls().back();
        ASSERT_EQ(row->Children().size(), 3u);
        EXPECT_EQ(row->Children()[0]->IsEnabled(), c.dot);
        EXPECT_EQ(row->Children()[1]->IsEnabled(), c.zero);
        EXPECT_EQ(row->Children()[2]->IsEnabled(), c.minus);
        EXPECT_EQ(CaptionText(*static_cast<YButton*>(row->Children()[0])->GetCaptionRef()), YString("."));
    }
}

TEST_F(KeyboardTest, LetterRowsAndKeys) {
    YControl* window = MakeWindow(600, 300);
    YVirtualKeyboard keyboard(window, "Keyboard", nullptr, false);
    YControl* letters = FindKey(keyboard, "Letters");
    ASSERT_NE(letters, nullptr);
    EXPECT_EQ(letters->layoutRatioX, 10);
    const std::vector<YControl*>& rows = letters->Layouts().back()->Controls();
    ASSERT_EQ(rows.size(), 4u);
    const struct {
        const char* keys;
        // The shorter the row, the larger its side margins: ten keys have 0 and 0, nine have 10
        // and 10, seven have 20 and 30.
        int32_t left, right;
    } lines[] = {{"QWERTYUIOP", 0, 0}, {"ASDFGHJKL", 10, 10}, {"ZXCVBNM", 20, 30}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i]->Name(), YString("ButtonLine"));
        // The order of a row's layouts matters here: the first holds the margins and the second
        // the keys.
        auto& border = static_cast<YOccupyBorderLayout&>(*rows[i]->Layouts()[0]);
        EXPECT_EQ(border.x1, lines[i].left);
        EXPECT_EQ(border.x2, lines[i].right);
        const std::vector<YControl*>& keys = rows[i]->Layouts()[1]->Controls();
        ASSERT_EQ(keys.size(), std::strlen(lines[i].keys));
        for (size_t k = 0; k < keys.size(); ++k) {
            auto* key = static_cast<YButton*>(keys[k]);
            // Letter keys carry the capital; whether a small letter is sent instead is settled at
            // the press.
            EXPECT_EQ(key->Attachments().FindValue(0), lines[i].keys[k]);
            EXPECT_EQ(key->FontIndexValue(), 5);
            EXPECT_FALSE(key->tabStop);
        }
    }
    EXPECT_EQ(rows[3]->Name(), YString("SpacebarContainer"));
    auto& border = static_cast<YOccupyBorderLayout&>(*rows[3]->Layouts()[0]);
    EXPECT_EQ(border.x1, 30);
    EXPECT_EQ(border.x2, 40);
    // The space bar is its row's client control, not an entry in a second layout as the letter
    // keys are.
    ASSERT_NE(rows[3]->ClientControl(), nullptr);
    EXPECT_EQ(rows[3]->ClientControl()->Name(), YString("Spacebar"));
    EXPECT_EQ(rows[3]->ClientControl()->Attachments().FindValue(0), 32);
    // The symbol rows.
    YControl* chars = FindKey(keyboard, "SpecChar");
    ASSERT_NE(chars, nullptr);
    // Four rows of six characters; the escaped quote counts as one, so the index k below stays
    // inside each string.
    const char* symbolRows[] = {"+-/*=%", ".,!?:;", "`\"@#$~", "<>()[]"};
    const std::vector<YControl*>& symbolLines = chars->Layouts().back()->Controls();
    ASSERT_EQ(symbolLines.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 6; ++k) EXPECT_EQ(symbolLines[i]->Children()[k]->Attachments().FindValue(0), symbolRows[i][k]);
    }
}

TEST_F(KeyboardTest, EditingKeysSendTheirCodes) {
    YControl* window = MakeWindow(600, 300);
    for (bool multiLine : {false, true}) {
        YVirtualKeyboard keyboard(window, "Keyboard", nullptr, multiLine);
        auto* target = new TargetDouble(window, "target");
        keyboard.SetTarget(target);
        YControl* editing = FindKey(keyboard, "SpecKeys2");
        ASSERT_NE(editing, nullptr);
        const std::vector<YControl*>& keys = editing->Layouts().back()->Controls();
        const struct {
            const char* name;
            int32_t code;
            uint8_t modifiers;
        } expected[] = {{"BackSpace", 8, 0}, {"Delete", 46, 0}, {"Tab", 9, InputEvent::kCtrl}, {"Enter", 13, 0}};
        ASSERT_EQ(keys.size(), multiLine ? 4u : 2u);
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i]->Name(), YString(expected[i].name));
            EXPECT_FALSE(keys[i]->tabStop);
            target->events.clear();
            Press(*static_cast<YButton*>(keys[i]));
            // An editing key sends a down and an up event with the same code and modifiers,
            // whereas a character key sends a single character event.
            ASSERT_EQ(target->events.size(), 2u);
            EXPECT_EQ(target->events[0].kind, InputEvent::kKeyDown);
            EXPECT_EQ(target->events[1].kind, InputEvent::kKeyUp);
            for (const InputEvent& event : target->events) {
                EXPECT_EQ(event.key, expected[i].code);
                EXPECT_EQ(event.modifiers, expected[i].modifiers);
                EXPECT_EQ(event.target, target);
            }
        }
        delete target;
    }
}

TEST_F(KeyboardTest, AutomaticCapitals) {
    struct Case {
        const char* text;
        int32_t position;
        char16_t key;
        // The expected result comes from looking back from the position, skipping blanks, to the
        // nearest other character. A full stop, an exclamation mark or the start of the text gives
        // a capital; a letter or digit gives a small letter. For "End. " at 5, index 4 is a blank
        // and index 3 the stop, so A stays a capital.
        uint32_t typed;
    } cases[] = {
        {"", 0, u'A', 'A'},
        {"End. ", 5, u'A', 'A'},
        {"Wait!", 5, u'A', 'A'},
        {"word", 4, u'A', 'a'},
        {"Hello. Next", 11, u'A', 'a'},
        {"Hello. Next", 5, u'A', 'a'},  // just after the fifth letter, before the full stop
        {"Hello. Next", 7, u'A', 'A'},  // the blank is skipped, the stop begins a sentence
        {"x 42 ", 5, u'Q', 'q'},        // a digit continues the sentence
        {"short", 99, u'A', 'a'},       // a position past the end scans from the last character
        {"Ends. ", 6, u'7', '7'},       // digits and symbols never change
        {"ab", 2, u'-', '-'},
        {"ab", 2, u' ', ' '},
    };
    YControl* window = MakeWindow(600, 300);
    YVirtualKeyboard keyboard(window, "Keyboard", nullptr, false);
    auto* target = new TargetDouble(window, "target");
    KeyboardTargetText state;
    // The lambda captures state by reference, so assigning a new case below changes what the
    // keyboard is told at the next press without setting the target again.
    keyboard.SetTarget(target, [&] { return state; });
    for (const Case& c : cases) {
        state = {YString(c.text), c.position};
        target->events.clear();
        YButton* key = KeyButton(keyboard, c.key);
        ASSERT_NE(key, nullptr) << c.text;
        Press(*key);
        ASSERT_EQ(target->events.size(), 1u) << c.text;
        EXPECT_EQ(target->events[0].kind, InputEvent::kCharacter);
        EXPECT_EQ(target->events[0].character, c.typed) << c.text << " at " << c.position;
    }
}

TEST_F(KeyboardTest, CapitalsModesFromTheCheckBoxes) {
    YControl* window = MakeWindow(600, 300);
    YVirtualKeyboard keyboard(window, "Keyboard", nullptr, false);
    auto* target = new TargetDouble(window, "target");
    // The text ends inside a word, so the automatic mode would send a small letter. A capital in
    // this test can therefore come from the lock alone.
    keyboard.SetTarget(target, [] { return KeyboardTargetText{YString("word"), 4}; });
    auto* autoBox = static_cast<YCheckBox*>(FindKey(keyboard, "AutoCapsLock"));
    auto* lockBox = static_cast<YCheckBox*>(FindKey(keyboard, "CapsLock"));
    auto* noneBox = static_cast<YCheckBox*>(FindKey(keyboard, "NoCapsLock"));
    ASSERT_TRUE(autoBox && lockBox && noneBox);
    EXPECT_EQ(autoBox->State(), 1);
    EXPECT_EQ(lockBox->State(), 0);
    EXPECT_EQ(noneBox->State(), 0);
    EXPECT_EQ(keyboard.capsGroup.members.size(), 3u);

    const auto typed = [&](char16_t c) {
        target->events.clear();
        Press(*KeyButton(keyboard, c));
        // at(0) throws when nothing arrived, so a silent key fails the test instead of reading
        // past the end of the vector.
        return target->events.at(0).character;
    };
    // Switching one box on must switch the other two modes off, since the three boxes share one
    // group.
    lockBox->Toggle();
    EXPECT_EQ(keyboard.autoCaps, 0);
    EXPECT_EQ(keyboard.capsLock, 1);
    EXPECT_EQ(typed(u'M'), uint32_t{'M'});
    EXPECT_EQ(typed(u'5'), uint32_t{'5'});
    noneBox->Toggle();
    EXPECT_EQ(keyboard.capsLock, 0);
    EXPECT_EQ(typed(u'M'), uint32_t{'m'});
    EXPECT_EQ(typed(u'?'), uint32_t{'?'});
    autoBox->Toggle();
    // The small letter checked next would also appear with no capitals at all, so this state is
    // what shows that the mode has really changed.
    EXPECT_EQ(noneBox->State(), 0);
    EXPECT_EQ(typed(u'M'), uint32_t{'m'});  // "word" continues the sentence
}

TEST_F(KeyboardTest, ArrangementBySingleOrMultiLine) {
    for (bool multiLine : {false, true}) {
        YControl* window = MakeWindow(700, 400);
        auto* keyboard = new YVirtualKeyboard(window, "Keyboard", &TheIntegerFilter(), multiLine);
        window->SetClientControl(keyboard);
        auto* display = new SolidControl(keyboard, "Edit");
        display->contentH = 20;
        if (multiLine) display->layoutRatioY = 100;
        keyboard->displayLayout->AddControl(*display);
        YButton* close = YButton::YButton_Standard(keyboard, "Close", 2);
        keyboard->buttonLayout->AddControl(*close);
        // The added controls have no meaningful positions until the window is laid out, so this
        // must come before the comparisons below.
        window->LayoutWindow();
        YControl* numbers = FindKey(*keyboard, "Numbers");
        // The display edit above the key panels, the Close row at the bottom.
        EXPECT_LT(display->WindowPosition().y, numbers->WindowPosition().y) << multiLine;
        EXPECT_LT(numbers->WindowPosition().y, close->WindowPosition().y) << multiLine;
        // The layouts are stored in a different order for each arrangement: display then buttons
        // at 0 and 1 for a single line, but buttons at 0 and display at 2 for several. The order
        // on screen, checked above, is the same in both.
        EXPECT_EQ(keyboard->Layouts()[multiLine ? 2 : 0].get(), keyboard->displayLayout);
        EXPECT_EQ(keyboard->Layouts()[multiLine ? 0 : 1].get(), keyboard->buttonLayout);
        delete window;
    }
}

TEST_F(KeyboardTest, TargetDestroyedOrMissing) {
    YControl* window = MakeWindow(600, 300);
    // The multi-line form is needed because Enter, pressed at the end, does not exist on a
    // single-line keyboard.
    YVirtualKeyboard keyboard(window, "Keyboard", nullptr, true);
    Press(*KeyButton(keyboard, u'Q'));  // no target: nothing happens
    auto* target = new TargetDouble(window, "target");
    keyboard.SetTarget(target);
    Press(*KeyButton(keyboard, u'Q'));
    // A count of one also shows that the earlier press without a target was dropped and not held
    // back for later delivery.
    EXPECT_EQ(target->events.size(), 1u);
    delete target;
    // The keyboard has to forget a deleted target by itself; the presses that follow would
    // otherwise use a dangling pointer.
    EXPECT_EQ(keyboard.Target(), nullptr);
    Press(*KeyButton(keyboard, u'Q'));
    // Enter takes the key-code path, so both ways of sending are tried without a target.
    Press(*static_cast<YButton*>(FindKey(keyboard, "Enter")));
}

TEST_F(KeyboardTest, DrawnSymbols) {
    const struct {
        KeyboardSymbol symbol;
        int32_t width, height;
    } cases[] = {{KeyboardSymbol::kEnter, 24, 12},
                 {KeyboardSymbol::kBackspace, 20, 5},
                 {KeyboardSymbol::kKeyButton, 19, 11}};
    for (const auto& c : cases) {
        const std::span<const uint8_t> block = KeyboardSymbolBlock(c.symbol);
        // A block is 20 bytes longer than one byte per pixel: the 24 by 12 symbol takes 20 + 288 =
        // 308.
        ASSERT_EQ(block.size(), 20u + static_cast<size_t>(c.width * c.height));
        YAlphaMask mask;
        mask.LoadFromMemory(block.data(), static_cast<int64_t>(block.size()), false);
        EXPECT_EQ(mask.Width(), c.width);
        EXPECT_EQ(mask.Height(), c.height);
        int32_t covered = 0;
        // The comparison adds 1 for each pixel that is not zero, whatever its strength.
        for (int32_t i = 0; i < c.width * c.height; ++i) covered += mask.Bytes()[i] != 0;
        EXPECT_GT(covered, c.width);  // a drawn symbol, not an empty block
    }
    EXPECT_EQ(KeyboardSymbolBlock(KeyboardSymbol::kKeyButton).size(), 229u);
    YControl* window = MakeWindow(600, 300);
    YVirtualKeyboard keyboard(window, "Keyboard", nullptr, true);
    // These masks are filled by the constructor, as nothing has been painted yet.
    EXPECT_EQ(keyboard.enterMask.Width(), 24);
    EXPECT_EQ(keyboard.backspaceMask.Height(), 5);
    const YCaption* backspace = AsCaption(*static_cast<YButton*>(FindKey(keyboard, "BackSpace"))->GetCaptionRef());
    ASSERT_NE(backspace, nullptr);
    EXPECT_EQ(backspace->Text(), YString("Backspace"));
}
