#pragma once
// WavetableView: the wave display of the signal-generator editor ("Viewer"). It paints one cycle
// of the generator's current table (rendered from the edited, not yet applied settings) as a
// filled curve around a centre line, with the playing position and the custom-sample depth, and
// edits one double by mouse: a horizontal drag (the pointer held in place), the wheel and a
// double click (back to 0). The editor points that drag target at the generator's phase and
// listens to OnChange, which runs after every edit. GUI thread only.

#include <cstdint>

#include "audio/generator/shape_tables.h"
#include "gui/control/control.h"
#include "graphics/bitmap/point_arrays.h"

namespace veltrane::audio {
class SignalGenerator;
}

namespace veltrane::editors {

class WavetableView : public YControl {
public:
    /// Cursor codes of HitTestFrame.
    enum Cursor : int32_t { kCursorArrowLeftRight = 12, kCursorHidden = 13 };
    static constexpr int32_t kMinimumClientHeight = 170;

    /// A child of parent showing the generator (borrowed; it must outlive the view). No tab stop,
    /// no background of its own; repaints whenever the generator posts ChangedEvent.
    WavetableView(YControl* parent, const YString& name, audio::SignalGenerator* generator);
    ~WavetableView() override;

    /// Width 1, height 92 at the window's GUI scale.
    void GetContentSize(int32_t& width, int32_t& height) override;
    uint8_t GetPlasticAxes() override { return 3; }
    /// Renders the generator's table (RenderPreview, no lock) and paints it
    /// (wavetable_view_paint.cpp).
    void Paint(YDrawer& drawer) override;
    bool OnEvent(InputEvent& event) override;
    /// 13 (hidden) while dragging, 12 (left-right arrows) with a drag target, else the base's.
    int32_t HitTestFrame(YPixelPoint point) override;

    /// The value that dragging, the wheel and a double click edit, kept within -1..1; borrowed,
    /// null switches editing off.
    void SetDragTarget(double* target) { dragTarget_ = target; }
    double* DragTarget() const { return dragTarget_; }
    audio::SignalGenerator* Generator() const { return generator_; }
    bool Dragging() const { return dragging_; }
    /// The curve of the last paint (one point per pixel column).
    const SmallArray16& Points() const { return points_; }

private:
    void SetTarget(double value);

    const float* tableContext_;          // sample 0 of table_: the kernels' table argument
    audio::SignalGenerator* generator_;  // borrowed
    YPixelPoint anchor_{0, 0};           // where a drag measures from, relative to the control
    bool dragging_ = false;
    SmallArray16 points_;
    double* dragTarget_ = nullptr;               // borrowed
    float table_[audio::kCycleLength + 3] = {};  // guard, 8192 samples, two guards
};

/// Samples the table (the address of a pointer to sample 0 of a guarded 8192-sample cycle) into
/// count floats from the start phase by the phase step (cycles), linearly or with cubic
/// interpolation, through the dispatched oscillator kernel. Returns the phase after the last.
double SampleWavetable(const float* const* table, float* out, double startPhase, double phaseStep, int32_t count,
                       bool cubic);

}  // namespace veltrane::editors
