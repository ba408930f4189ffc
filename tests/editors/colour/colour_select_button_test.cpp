// The colour select button runs the colour editor modally: the modal-run hook changes the colour
// in the editor and then presses Ok, Cancel or Escape, or closes the window.

#include "editors/colour/colour_select_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/events/event_queue.h"
#include "editors/colour/colour_editor.h"
#include "gui/widgets/basic/color_rect.h"
#include "gui/widgets/text/edit.h"
#include "tests/gui/dialogs/dialog_hooks.h"

using namespace veltrane;

using dialogtest::Act;
using dialogtest::Named;

namespace {

constexpr int32_t kEscape = 27;

/// Records the button's colour at each change event it hears.
class ColourLog : public YEventReceiver {
public:
    explicit ColourLog(YColorButton& button) : button_(button) { button.OnChange.Connect(this, &ColourLog::Heard); }
    void Heard(YEventArgs24&) { seen.push_back(button_.Colour()); }
    std::vector<uint32_t> seen;

private:
    YColorButton& button_;
};

class ColourSelectButtonTest : public dialogtest::DialogTest {
protected:
    ColourSelectButtonTest() {
        window = MakeWindow(300, 200);
        button = new editors::YColorSelectButton(window, "pick", YValueRecord<uint32_t>::Bound(&owned));
    }

    /// In the editor: types the hex text and presses Enter there, as the user would.
    static void TypeHex(YControl& editorWindow, const char* text) {
        auto& editor = dynamic_cast<editors::YColorEditor&>(editorWindow);
        editor.hex->SetText(YString(text));
        YEventArgs24 enter;
        enter.sender = editor.hex;
        editor.hex->OnEnter.ExecuteImmediately(enter);
        // The editor's change event, then the button's that it posts.
        GlobalEventQueue().ExecutePending();
        GlobalEventQueue().ExecutePending();
    }

    uint32_t owned = 0xFF112233;
    YControl* window = nullptr;
    editors::YColorSelectButton* button = nullptr;
};

}  // namespace

TEST_F(ColourSelectButtonTest, OkKeepsTheEditedColour) {
    ColourLog log(*button);
    uint32_t previousShown = 0;
    OnRun({Act{Act::kClick, 0, nullptr, [](YControl& w) { return Named(w, "Ok"); }}}, [&](YControl& w) {
        auto& editor = dynamic_cast<editors::YColorEditor&>(w);
        EXPECT_EQ(w.Name(), YString("ColorEditor"));
        EXPECT_EQ(editor.Colour(), 0xFF112233u);
        previousShown = editor.previous->Colour();
        TypeHex(w, "44556677");
        EXPECT_EQ(owned, 0x77445566u);  // followed live
    });
    button->Click({button->WindowPosition().x + 1, button->WindowPosition().y + 1});
    GlobalEventQueue().ExecutePending();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(previousShown, 0xFF112233u);
    EXPECT_EQ(owned, 0x77445566u);
    EXPECT_EQ(button->OpenEditor(), nullptr);
    ASSERT_GE(log.seen.size(), 2u);
    EXPECT_EQ(log.seen.back(), 0x77445566u);
    for (YControl* child : GuiContext().rootContainer->Children()) EXPECT_NE(child->Name(), YString("ColorEditor"));
}

TEST_F(ColourSelectButtonTest, CancelEscapeAndCloseRestoreAndPostOneMoreChange) {
    const std::vector<Act> endings[] = {
        {Act{Act::kClick, 0, nullptr, [](YControl& w) { return Named(w, "Cancel"); }}},
        {dialogtest::Key(kEscape)},
        {dialogtest::CloseRequest()},
    };
    for (const auto& ending : endings) {
        owned = 0xFF112233;
        ColourLog log(*button);
        OnRun(ending, [&](YControl& w) {
            TypeHex(w, "ABCDEF");
            TypeHex(w, "00000080");
        });
        button->Click({button->WindowPosition().x + 1, button->WindowPosition().y + 1});
        GlobalEventQueue().ExecutePending();
        EXPECT_EQ(owned, 0xFF112233u);
        // The click's own change, both edits as they happened, then the restored colour.
        ASSERT_EQ(log.seen.size(), 4u);
        EXPECT_EQ(log.seen[1], 0xFFABCDEFu);
        EXPECT_EQ(log.seen[2], 0x80000000u);
        EXPECT_EQ(log.seen[3], 0xFF112233u);
    }
}
