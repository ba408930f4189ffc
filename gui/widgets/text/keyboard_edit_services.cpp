/*
 * Connects edit fields to YVirtualKeyboard. The opener has a keyboard created, then places its
 * display edit and buttons in the keyboard's own layouts; typing goes to the edit handed over
 * last. Error messages go to the installed box function, or to ReportFault while there is none.
 * The service object holds no state: the one shared value is the box pointer.
 */
#include "gui/widgets/text/keyboard_edit_services.h"

#include <atomic>

#include "core/base/exception.h"
#include "gui/control/layout.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/text/edit.h"
#include "gui/widgets/text/virtual_keyboard.h"

namespace veltrane::inline gui {

namespace {

std::atomic<EditErrorBox> g_errorBox{nullptr};

/// Where typing into the edit goes: the first selected character, else the cursor.
KeyboardTargetText ReadEdit(const YEdit& edit) {
    KeyboardTargetText text;
    text.text = edit.GetText();
    text.position = edit.HasSelection() ? edit.GetSelectionRange().first : edit.Cursor();
    return text;
}

// The closure keeps a reference to the edit; the keyboard drops it when its target is destroyed.
void TypeInto(YVirtualKeyboard& keyboard, YEdit& edit) {
    keyboard.SetTarget(&edit, [&edit] { return ReadEdit(edit); });
}

class KeyboardEditServices final : public EditServices {
public:
    YControl* CreateKeyboard(YControl& parent, const YString& name, const CharacterFilter& filter, bool multiLine,
                             YEdit* target) override {
        auto* keyboard = new YVirtualKeyboard(&parent, name, &filter, multiLine);
        if (target != nullptr) TypeInto(*keyboard, *target);
        return keyboard;
    }
    void PlaceEdit(YControl& keyboard, YEdit& edit) override {
        // The cast is unchecked, so the control must come from CreateKeyboard.
        auto& board = static_cast<YVirtualKeyboard&>(keyboard);
        if (board.displayLayout != nullptr) board.displayLayout->AddControl(edit);
        TypeInto(board, edit);
    }
    void AddToButtonRow(YControl& keyboard, YButton& button) override {
        auto& board = static_cast<YVirtualKeyboard&>(keyboard);
        if (board.buttonLayout != nullptr) board.buttonLayout->AddControl(button);
    }
    void ShowErrorMessage(YControl& owner, const YString& message) override {
        // Loaded once, so that the pointer tested is also the one called, even if SetEditErrorBox
        // runs in between.
        if (const EditErrorBox show = g_errorBox.load()) {
            show(&owner, message);
        } else {
            ReportFault("YVirtualKeyboard::ShowErrorMessage", message);
        }
    }
};

}  // namespace

EditServices& BuiltInEditServices() {
    static KeyboardEditServices services;
    return services;
}

void SetEditErrorBox(EditErrorBox show) { g_errorBox.store(show); }

}  // namespace veltrane::inline gui
