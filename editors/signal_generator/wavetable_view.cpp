/*
 * Turns mouse input into edits of one borrowed double and picks the matching cursor. OnEvent works
 * in coordinates relative to the control and sends its edits through SetTarget, which clamps the
 * value and then notifies the listener. A left press sets the drag flag and the anchor that later
 * moves and HitTestFrame rely on. Events that are not handled, or that arrive while no target is
 * set, go to the base class.
 */
#include "editors/signal_generator/wavetable_view.h"

#include <algorithm>

#include "audio/generator/signal_generator.h"
#include "gui/control/style_services.h"
#include "gui/window/input_event.h"

namespace veltrane::editors {

WavetableView::WavetableView(YControl* parent, const YString& name, audio::SignalGenerator* generator)
    : YControl(parent, name), tableContext_(table_ + 1), generator_(generator) {
    appearance = 0;
    tabStop = false;
    SetContentType(kNoBackground);
    minClientSizeY = kMinimumClientHeight;
    if (generator_ != nullptr)
        generator_->ChangedEvent.ConnectOnce(static_cast<YControl*>(this), &YControl::CallActualise);
}

WavetableView::~WavetableView() = default;

void WavetableView::GetContentSize(int32_t& width, int32_t& height) {
    width = 1;
    height = StyleInstance().ScaleSize(92);
}

// Needs a non-null dragTarget_, which OnEvent checks before each call. The change handler runs
// even when clamping leaves the value as it was.
void WavetableView::SetTarget(double value) {
    *dragTarget_ = std::max(std::min(value, 1.0), -1.0);
    ExecuteOnChange();
}

bool WavetableView::OnEvent(InputEvent& event) {
    const YPixelPoint p{event.x - WindowPosition().x, event.y - WindowPosition().y};
    switch (event.kind) {
        case InputEvent::kLeftDown:
            dragging_ = false;
            if (dragTarget_ == nullptr) return YControl::OnEvent(event);
            dragging_ = true;
            anchor_ = p;
            return true;
        case InputEvent::kLeftUp:
            if (dragTarget_ == nullptr) return YControl::OnEvent(event);
            dragging_ = false;
            return true;
        case InputEvent::kLeftDoubleClick:
            if (dragTarget_ == nullptr) return YControl::OnEvent(event);
            SetTarget(0.0);
            return true;
        case InputEvent::kMove: {
            if (!dragging_ || dragTarget_ == nullptr) return YControl::OnEvent(event);
            const YPixelRect own = OwnRect();
            const int32_t width = own.right - own.left + 1;
            // Dragging across the full width adds 1.0, so 10 pixels in a 200-pixel view add 0.05.
            // The distance counts from the anchor, which must be renewed after each move or the
            // same pixels would be added again.
            SetTarget(*dragTarget_ + (p.x - anchor_.x) * (1.0 / width));
            if (p.x != anchor_.x || p.y != anchor_.y) anchor_ = SetCursorPos(anchor_, p, event.pointer > 0);
            return true;
        }
        case InputEvent::kWheel: {
            constexpr uint8_t kModifiers = InputEvent::kCtrl | InputEvent::kAlt | InputEvent::kShift;
            if ((event.modifiers & kModifiers) != 0 || dragTarget_ == nullptr) return YControl::OnEvent(event);
            const int32_t d = event.wheelDelta;
            // Whole notches count by 120, and a smaller non-zero delta still gives one step: 240
            // gives 2, -30 gives -1, 0 gives 0.
            const int32_t steps = (d > 119 || d < -119) ? d / 120 : (d > 0) - (d < 0);
            SetTarget(*dragTarget_ + steps * 0.01);
            return true;
        }
        default: return YControl::OnEvent(event);
    }
}

int32_t WavetableView::HitTestFrame(YPixelPoint point) {
    if (dragging_) return kCursorHidden;
    if (dragTarget_ != nullptr) return kCursorArrowLeftRight;
    return YControl::HitTestFrame(point);
}

}  // namespace veltrane::editors
