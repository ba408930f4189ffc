// Drag-and-drop between controls: one drag at a time, on the GUI thread.

#include "gui/control/control.h"

namespace veltrane::inline gui {

namespace {

// The running drag; it forgets its source when the source is destroyed.
class DragWatch final : public YEventReceiver {
public:
    DragWatch(YControl& from, void* payload) : source(&from), data(payload) {
        from.OnDestroy.Connect(this, &DragWatch::SourceGone);
    }
    void SourceGone(YEventArgs24&) { source = nullptr; }

    YControl* source;
    void* data;
    YPixelPoint lastPoint;  // the pointer in the source's coordinates
};

DragWatch* g_drag = nullptr;

// Ends the drag and hands back what it carried.
DragWatch* TakeDrag() {
    DragWatch* drag = g_drag;
    g_drag = nullptr;
    return drag;
}

void Cancel() {
    DragWatch* drag = TakeDrag();
    if (drag == nullptr) return;
    YControl* source = drag->source;
    void* data = drag->data;
    const YPixelPoint point = drag->lastPoint;
    delete drag;
    if (source != nullptr) source->DragFinished(nullptr, data, point, false);
}

}  // namespace

void YControl::StartDragDrop(void* data) {
    Cancel();
    g_drag = new DragWatch(*this, data);
}

YControl* YControl::DragSource() { return g_drag != nullptr ? g_drag->source : nullptr; }

void YControl::FinishDragDrop(YControl* target, YPixelPoint point) {
    DragWatch* drag = TakeDrag();
    if (drag == nullptr) return;
    YControl* source = drag->source;
    void* data = drag->data;
    delete drag;
    if (source == nullptr) return;
    const bool accepted = target != nullptr && target->Drop(source, data, point);
    source->DragFinished(target, data, point, accepted);
}

bool YControl::DragInput(InputEvent& event) {
    if (g_drag == nullptr) return false;
    YControl* source = g_drag->source;
    if (source == nullptr) {
        delete TakeDrag();
        return false;
    }
    if (event.kind == InputEvent::kKeyDown && event.key == VKey::kEscape) {
        Cancel();
        return true;
    }
    if (event.kind != InputEvent::kMove && event.kind != InputEvent::kLeftUp) return false;
    if (source->TopWindow() == this) {
        const YPixelPoint origin = source->WindowPosition();
        g_drag->lastPoint = {event.x - origin.x, event.y - origin.y};
    }
    // The control under the pointer, else the nearest ancestor, that would take the drop.
    const YPixelPoint at{event.x, event.y};
    YControl* target = nullptr;
    YPixelPoint local;
    YControl* hit = HitControl(at);
    for (YControl* c = hit != nullptr ? hit : this; c != nullptr; c = c->parent_) {
        const YPixelPoint origin = c->WindowPosition();
        local = {at.x - origin.x, at.y - origin.y};
        if (c->DragOver(source, g_drag->data, local)) {
            target = c;
            break;
        }
        if (c == this) break;
    }
    if (event.kind == InputEvent::kMove) return false;  // the controls still see the pointer
    // The release ends the drag; the press that started it is over.
    if (capture_ == source) capture_ = nullptr;
    source->pressedLeft = false;
    FinishDragDrop(target, local);
    return true;
}

}  // namespace veltrane::inline gui
