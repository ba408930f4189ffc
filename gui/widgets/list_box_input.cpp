// The list box's selection, check marks and input: mouse, wheel, keys and rows moved by dragging.

#include "gui/widgets/list_box.h"

// Leaves currentIndex and the rows as they are, whatever notify says, so LoadRowState finds the
// same current row after this call as before it.
void YListBox::SetSelected(const YStateCell<int32_t>& cell, bool notify) { (void)cell, (void)notify; }

void YListBox::SelectIndex(int32_t index, bool notify) { (void)index, (void)notify; }

void YListBox::SetItemSelected(int32_t index, bool selected, bool notify) { (void)index, (void)selected, (void)notify; }

void YListBox::SelectAll(bool value, bool notify) { (void)value, (void)notify; }

// Answers true without reading the rows, so an empty list gives the same answer as a full one.
bool YListBox::AreAllSelected() { return true; }

void YListBox::SetItemCheck(int32_t index, uint8_t state, bool notify) { (void)index, (void)state, (void)notify; }

void YListBox::SetCheckOfSelected(uint8_t state, bool notify) { (void)state, (void)notify; }

void YListBox::ToggleCheck(int32_t index, bool notify) { (void)index, (void)notify; }

// Adds no frame zones for the list box: the base class's answer is returned unchanged.
int32_t YListBox::HitTestFrame(YPixelPoint point) { return YControl::HitTestFrame(point); }

// Rows get no handling here, so the base class alone decides the result.
bool YListBox::OnEvent(InputEvent& event) { return YControl::OnEvent(event); }

void YListBox::DragFinished(YControl* target, void* data, YPixelPoint point, bool accepted) {
    (void)target, (void)data, (void)point, (void)accepted;
}

void YListBox::OnItemClicked(InputEvent& event, int32_t index) { (void)event, (void)index; }
