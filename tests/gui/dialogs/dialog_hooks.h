#pragma once
// For dialog tests: the headless GUI with the caption installed, and a modal-run hook that hands
// the test the window being run so that it can inject what a user would do.

#include <functional>
#include <string>
#include <vector>

#include "graphics/font/font_library.h"
#include "gui/widgets/basic/button.h"
#include "gui/window/window_system.h"
#include "platform/display/window_server.h"
#include "tests/gui/widgets/widget_fixture.h"

using namespace veltrane;

namespace dialogtest {

using veltrane::platform::display::ServerEvent;
using veltrane::platform::display::WindowId;

/// A user's act on a window: a key (down and up), a typed text, a click on a button, the close
/// request.
struct Act {
    enum Kind { kKey, kType, kClick, kClose } kind;
    int32_t key = 0;
    const char16_t* text = nullptr;
    std::function<YControl*(YControl&)> target;
};
inline Act Key(int32_t key) { return {Act::kKey, key, nullptr, {}}; }
inline Act Type(const char16_t* text) { return {Act::kType, 0, text, {}}; }
inline Act Click(std::function<YControl*(YControl&)> target) { return {Act::kClick, 0, nullptr, std::move(target)}; }
inline Act CloseRequest() { return {Act::kClose, 0, nullptr, {}}; }

/// The first descendant of the control with the name, depth first.
inline YControl* Named(YControl& control, const char* name) {
    for (YControl* child : control.Children()) {
        if (child->Name() == YString(name)) return child;
        if (YControl* found = Named(*child, name)) return found;
    }
    return nullptr;
}

class DialogTest : public widgettest::WidgetTest {
protected:
    // The style's normal font measures real text, so buttons and texts have their sizes.
    DialogTest() {
        AcquireFontLibrary();
        widgettest::LoadTestFont(root->GetFont());
    }
    ~DialogTest() override {
        system->SetModalRunHook(nullptr);
        root->GetFont().Clear();
        root.reset();
        ReleaseFontLibrary();
    }

    /// Every modal run from now on: `inspect` sees the window, then the acts are injected in order.
    void OnRun(std::vector<Act> acts, std::function<void(YControl&)> inspect = {}) {
        system->SetModalRunHook([this, acts, inspect](WindowId id) {
            auto record = system->Find(id);
            auto* window = record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
            if (window == nullptr) return;
            ++runs;
            if (inspect) inspect(*window);
            for (const Act& act : acts) Inject(*window, id, act);
        });
    }

    void Inject(YControl& window, WindowId id, const Act& act) {
        ServerEvent e;
        e.window = id;
        switch (act.kind) {
            case Act::kKey:
                e.kind = InputEvent::kKeyDown;
                e.key = act.key;
                headless->Inject(e);
                e.kind = InputEvent::kKeyUp;
                headless->Inject(e);
                break;
            case Act::kType:
                for (const char16_t* c = act.text; *c != 0; ++c) {
                    e.kind = InputEvent::kCharacter;
                    e.character = *c;
                    headless->Inject(e);
                }
                break;
            case Act::kClick: {
                // After what came before it, pressed as a click on it would (the test font does not
                // size every button).
                while (system->PumpMessages() > 0) {
                }
                auto* button = dynamic_cast<YButton*>(act.target(window));
                ASSERT_NE(button, nullptr);
                button->Click({button->WindowPosition().x + 1, button->WindowPosition().y + 1});
                break;
            }
            case Act::kClose:
                e.type = ServerEvent::kCloseRequest;
                headless->Inject(e);
                break;
        }
    }

    int runs = 0;
};

}  // namespace dialogtest
