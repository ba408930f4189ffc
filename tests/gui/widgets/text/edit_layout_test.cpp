// The edit's line table, cursor line, the character under a point and painting.

#include <gtest/gtest.h>

#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "xml/dom/xml_node.h"
#include "tests/gui/widgets/edit_fixture.h"

using namespace veltrane;

using edittest::EditTest;

namespace {

std::vector<std::pair<int32_t, int32_t>> Pairs(const std::vector<EditLine>& lines) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const EditLine& line : lines) out.emplace_back(line.start, line.length);
    return out;
}

using P = std::vector<std::pair<int32_t, int32_t>>;

}  // namespace

TEST_F(EditTest, LineTables) {
    const YFont& font = window->GetFont();
    const int32_t wide = 1000;
    struct Case {
        const char* text;
        int32_t width;
        bool wrap;
        P lines;
    } cases[] = {
        {"", wide, true, {{0, 0}}},
        {"", wide, false, {{0, 0}}},
        {"ab\n", wide, true, {{0, 2}, {3, 0}}},
        {"ab\n", wide, false, {{0, 2}, {3, 0}}},
        {"ab\ncd", wide, true, {{0, 2}, {3, 2}}},
        {"a\n\nb", wide, false, {{0, 1}, {2, 0}, {3, 1}}},
        // Too narrow for any character: one character a line all the same.
        {"abc", 1, true, {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Pairs(BuildEditLines(font, YString(c.text), c.width, c.wrap, nullptr)), c.lines);
    }
    // Wrapping breaks after the last blank that fits; the blank stays on the first line.
    const int32_t width = Width("one two") + 2;
    EXPECT_EQ(Pairs(BuildEditLines(font, YString("one two three"), width, true, nullptr)), (P{{0, 8}, {8, 5}}));
    int32_t widest = 0;
    BuildEditLines(font, YString("ab\nlonger line\nc"), wide, false, &widest);
    EXPECT_EQ(widest, Width("longer line"));
}

TEST_F(EditTest, MultiLineTableScrollBarsAndCursorLine) {
    YEdit* edit = MakeEdit("", true);
    ASSERT_EQ(edit->Lines().size(), 1u);
    EXPECT_TRUE(edit->VerticalBar()->IsVisible());
    EXPECT_FALSE(edit->HorizontalBar()->IsVisible());

    // A soft break: the cursor at the break belongs to the earlier line; Home goes to its start.
    const int32_t room = edit->ClientRect().right - edit->ClientRect().left;
    std::string words;
    while (Width(words.c_str()) < room * 2) words += "word ";
    edit->SetText(YString::FromLatin1(words));
    ASSERT_GE(edit->Lines().size(), 2u);
    const EditLine second = edit->Lines()[1];
    edit->SetCursor(second.start);
    EXPECT_EQ(edit->GetCursorLine(), 0);
    Key(*edit, 36);  // Home
    EXPECT_EQ(edit->Cursor(), 0);

    // Without wrapping the horizontal bar shows and is as wide as the widest line.
    edit->SetWrapLines(false);
    EXPECT_TRUE(edit->HorizontalBar()->IsVisible());
    EXPECT_EQ(edit->HorizontalBar()->maximum, Width(words.c_str()));
    EXPECT_EQ(edit->Lines().size(), 1u);

    // More lines than fit: the vertical bar follows the cursor.
    std::string many;
    for (int i = 0; i < 40; ++i) many += "line\n";
    edit->SetText(YString::FromLatin1(many));
    EXPECT_EQ(edit->Lines().size(), 41u);
    EXPECT_TRUE(edit->VerticalBar()->IsEnabled());
    Key(*edit, 35, 0x10);  // End moves within the line
    edit->SetCursor(edit->GetText().Length());
    edit->ScrollCursorIntoView();
    EXPECT_EQ(edit->FirstVisibleLine(), 41 - edit->VisibleLineCount());
    EXPECT_EQ(edit->VerticalBar()->position, edit->FirstVisibleLine());

    // The wheel goes to the vertical bar, whose change scrolls the edit; Page Up moves the cursor
    // by the visible lines.
    const int32_t top = edit->FirstVisibleLine();
    InputEvent wheel;
    wheel.kind = InputEvent::kWheel;
    wheel.wheelDelta = 120;
    EXPECT_TRUE(edit->OnEvent(wheel));
    EXPECT_EQ(edit->FirstVisibleLine(), top - 3);
    Key(*edit, 33);  // Page Up
    EXPECT_EQ(edit->GetCursorLine(), 40 - edit->VisibleLineCount());

    // Cutting the text to a maximum, or loading a shorter one, leaves no line reaching past it.
    edit->SetMaxLength(7);
    EXPECT_EQ(Pairs(edit->Lines()), (P{{0, 4}, {5, 2}}));
    YXmlNode state(YString("edit"));
    widgettest::SetAttr(state, "text", "ab");
    edit->LoadState(state);
    EXPECT_EQ(Pairs(edit->Lines()), (P{{0, 2}}));
    EXPECT_EQ(edit->Cursor(), 2);
}

TEST_F(EditTest, CharacterUnderThePoint) {
    YEdit* edit = MakeEdit("hello world");
    const int32_t left = edit->ClientRect().left;
    // Inside a character gives the position before it.
    const int32_t he = Width("he");
    EXPECT_EQ(edit->CharIndexAt(left + he + Width("l") / 2, 5), 2);
    EXPECT_EQ(edit->CharIndexAt(left + he, 5), 2);
    EXPECT_EQ(edit->CharIndexAt(left - 50, 5), 0);
    Mouse(*edit, InputEvent::kLeftDown, left + Width("hello w") + 1, 5);
    EXPECT_EQ(edit->Cursor(), 7);
    EXPECT_TRUE(edit->CaretPhase());

    // Centred text: clicks leave the cursor where it is.
    edit->flags |= YEdit::kCenterText;
    Mouse(*edit, InputEvent::kLeftDown, left + 1, 5);
    EXPECT_EQ(edit->Cursor(), 7);

    YEdit* lines = new YEdit(window, YString("lines"), YString("ab\ncd\nef"), false);
    lines->MakeMultiLine();
    window->SetClientControl(lines);
    window->LayoutWindow();
    EXPECT_EQ(lines->CharIndexAt(lines->ClientRect().left + Width("c") + 1, LineHeight() + 2), 4);
    EXPECT_EQ(lines->CharIndexAt(0, 10000), 6);
}

TEST_F(EditTest, PaintsTextSelectionAndCaret) {
    YEdit* edit = MakeEdit("");
    YBitmap target({300, 120});
    target.Fill(0xFF000000);
    YDrawerToYBitmap drawer(&edit->StyleInstance());
    drawer.SetTarget(&target);
    auto painted = [&] {
        target.Fill(0xFF000000);
        edit->Paint(drawer);
        int32_t n = 0;
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 300; ++x) n += target.Pixel(x, y) != 0xFF000000 ? 1 : 0;
        return n;
    };
    // An empty edit without the focus paints nothing and loses its selection.
    edit->SetSelection(0, 0);
    EXPECT_EQ(painted(), 0);
    EXPECT_FALSE(edit->HasSelection());

    edit->SetText(YString("text"));
    const int32_t text = painted();
    EXPECT_GT(text, 0);
    edit->SetSelection(0, 4);
    const int32_t selected = painted();
    EXPECT_GT(selected, text);
    // An empty selection at the very end shows nothing more than the text.
    edit->SetSelection(4, 4);
    EXPECT_EQ(painted(), text);
}

TEST_F(EditTest, CaretBlinksWhileFocused) {
    YEdit* edit = MakeEdit("x");
    InputEvent focus;
    focus.kind = InputEvent::kFocusGained;
    edit->OnEvent(focus);
    EXPECT_TRUE(edit->CaretPhase());
    EXPECT_TRUE(edit->Running());
    bool phases[3];
    for (bool& phase : phases) {
        headless->AdvanceClock(YEdit::kCaretPeriodMs);
        while (system->PumpMessages() > 0) {
        }
        phase = edit->CaretPhase();
    }
    EXPECT_FALSE(phases[0]);
    EXPECT_TRUE(phases[1]);
    EXPECT_FALSE(phases[2]);
    focus.kind = InputEvent::kFocusLost;
    edit->OnEvent(focus);
    EXPECT_FALSE(edit->CaretPhase());
    EXPECT_FALSE(edit->Running());
}
