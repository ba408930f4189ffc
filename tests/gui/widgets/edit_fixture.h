#pragma once
// For edit tests: the widget fixture with a real font (DejaVu Sans, 12 px) in the flat style's
// normal font, a window with an edit as its client control, key and mouse helpers, and a
// recording double of the edit's keyboard and error services.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/events/event_queue.h"
#include "graphics/font/font.h"
#include "graphics/font/font_face.h"
#include "graphics/font/font_library.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/text/edit.h"
#include "io/streams/memory_stream.h"
#include "tests/gui/widgets/widget_doubles.h"
#include "tests/support/text_helpers.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace edittest {

class RecordingEditServices : public EditServices {
public:
    YControl* CreateKeyboard(YControl& parent, const YString& name, const CharacterFilter& filter, bool multiLine,
                             YEdit* target) override {
        auto* keyboard = new YPlainControl(&parent, name);
        made.push_back({keyboard, &filter, multiLine, target});
        return keyboard;
    }
    void PlaceEdit(YControl& keyboard, YEdit& edit) override {
        keyboard.SetClientControl(&edit);
        placed = &edit;
    }
    void AddToButtonRow(YControl&, YButton& button) override { buttons.push_back(&button); }
    void ShowErrorMessage(YControl& owner, const YString& message) override { errors.push_back({&owner, message}); }

    struct Keyboard {
        YControl* window;
        const CharacterFilter* filter;
        bool multiLine;
        YEdit* target;
    };
    std::vector<Keyboard> made;
    YEdit* placed = nullptr;
    std::vector<YButton*> buttons;
    std::vector<std::pair<YControl*, YString>> errors;
};

class EditTest : public widgettest::WidgetTest {
protected:
    EditTest() {
        AcquireFontLibrary();
        window = MakeWindow(300, 120);
        widgettest::LoadTestFont(window->GetFont());
        SetWidgetMenuService(&menus);
        SetEditServices(&services);
    }
    ~EditTest() override {
        SetEditServices(nullptr);
        SetWidgetMenuService(nullptr);
        GlobalEventQueue().ExecutePending();
        window->GetFont().Clear();
        root.reset();
        ReleaseFontLibrary();
    }

    /// An edit filling the window, laid out.
    YEdit* MakeEdit(const char* text, bool multiLine = false, bool keyButton = true) {
        auto* edit = new YEdit(window, YString("edit"), YString(text), keyButton);
        if (multiLine) edit->MakeMultiLine();
        window->SetClientControl(edit);
        window->LayoutWindow();
        return edit;
    }

    int32_t LineHeight() { return window->GetFont().Face()->LineHeight(); }
    /// The width of a text on the edit line: the sum of its characters' whole-pixel widths.
    int32_t Width(const char* text) {
        int32_t width = 0;
        for (const char* c = text; *c != 0; ++c) width += window->GetFont().CharWidth(static_cast<unsigned char>(*c));
        return width;
    }

    static bool Key(YEdit& edit, int32_t key, uint8_t modifiers = 0) {
        InputEvent event;
        event.kind = InputEvent::kKeyDown;
        event.key = key;
        event.modifiers = modifiers;
        return edit.OnEvent(event);
    }
    static bool Type(YEdit& edit, const char16_t* characters) {
        bool handled = true;
        for (; *characters != 0; ++characters) {
            InputEvent event;
            event.kind = InputEvent::kCharacter;
            event.character = *characters;
            handled = edit.OnEvent(event) && handled;
        }
        return handled;
    }
    static bool Mouse(YEdit& edit, int32_t kind, int32_t x, int32_t y, uint8_t modifiers = 0) {
        InputEvent event;
        event.kind = kind;
        event.x = edit.WindowPosition().x + x;
        event.y = edit.WindowPosition().y + y;
        event.modifiers = modifiers;
        return edit.OnEvent(event);
    }
    /// Runs the queued events and returns how many change events the counter saw since.
    static int Changes(widgettest::ChangeCounter& counter) {
        GlobalEventQueue().ExecutePending();
        const int n = counter.count;
        counter.count = 0;
        return n;
    }

    YControl* window = nullptr;
    widgettest::RecordingMenus menus;
    RecordingEditServices services;
};

inline std::string Text(const YEdit& edit) { return veltrane::test::Ascii(edit.GetText()); }

}  // namespace edittest
