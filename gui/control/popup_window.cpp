#include "gui/control/popup_window.h"

#include <algorithm>

#include "gui/control/gui_context.h"
#include "gui/window/window_system.h"

YPopupWindow::YPopupWindow(YControl* parent, const YString& name) : YControl(parent, name) {
    closeOnDeactivation = true;
    moveToScreenCenter = false;
    saveWindowPos = false;
}

void YPopupWindow::ShowAtCursor() {
    YWindowSystem* system = GuiContext().windowSystem;
    if (system == nullptr) return;
    if (Native() == nullptr) CreateWindow(nullptr, GetCaption(), 0, 0, 0, 0);
    SetLayoutEnabled(true);
    ComputeMinimalSize();
    SetSize(std::max(MinWidth(), 1), std::max(MinHeight(), 1));
    YPixelPoint at{0, 0};
    if (Native() != nullptr) at = GetCursorScreenPos();
    const auto area = system->GetWorkArea(at.x, at.y);
    at.x = std::max(std::min(at.x, area.right - Width() + 1), area.left);
    at.y = std::max(std::min(at.y, area.bottom - Height() + 1), area.top);
    if (Native() != nullptr) system->MoveWindow(Native()->handle, at.x, at.y);
    ShowModalAsync();
}

void YPopupWindow::EndWith(int32_t value) {
    YControlEventArgs args;
    args.sender = this;
    args.value = value;
    ResultEvent.ExecuteImmediately(args);
    EndModal(value);
}

void YPopupWindow::ValueMenuItemCallback(YEventArgs24& args) {
    auto* sender = static_cast<YControl*>(args.sender);
    EndWith(sender != nullptr ? static_cast<int32_t>(sender->Attachments().FindValue(0, 0)) : 0);
}
