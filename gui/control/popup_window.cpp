/*
 * Sizes a popup to its minimum, moves it to the pointer and shows it without blocking; a button
 * handler later ends it with a value that goes to the result event and then to the modal run.
 */
#include "gui/control/popup_window.h"

#include <algorithm>

#include "gui/control/gui_context.h"

namespace veltrane::inline gui {

YPopupWindow::YPopupWindow(YControl* parent, const YString& name) : YControl(parent, name) {
    closeOnDeactivation = true;
    moveToScreenCenter = false;
    saveWindowPos = false;
}

void YPopupWindow::ShowAtCursor() {
    YWindowSystem* system = GuiContext().windowSystem;
    if (system == nullptr) return;
    // Made before the pointer is read, since the position is asked for only when a native window
    // exists.
    if (Native() == nullptr) CreateWindow(nullptr, GetCaption(), 0, 0, 0, 0);
    SetLayoutEnabled(true);
    ComputeMinimalSize();
    SetSize(std::max(MinWidth(), 1), std::max(MinHeight(), 1));
    const YPixelPoint at = Native() != nullptr ? GetCursorScreenPos() : YPixelPoint{0, 0};
    MoveWindowTo(at.x, at.y);  // kept inside that monitor's work area
    ShowModalAsync();
}

void YPopupWindow::EndWith(int32_t value) {
    YControlEventArgs args;
    args.sender = this;
    args.value = value;
    // Listeners hear the value before the modal run ends; the record lives on this stack frame.
    ResultEvent.ExecuteImmediately(args);
    EndModal(value);
}

void YPopupWindow::ValueMenuItemCallback(YEventArgs24& args) {
    auto* sender = static_cast<YControl*>(args.sender);
    // A null sender ends the popup with 0.
    EndWith(sender != nullptr ? static_cast<int32_t>(sender->Attachments().FindValue(0, 0)) : 0);
}

}  // namespace veltrane::inline gui
