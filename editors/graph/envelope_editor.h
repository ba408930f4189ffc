#pragma once
// EnvelopeEditorGraph: the control that edits one envelope as a curve of control points (what a
// GUI definition's "grapheditor" builds). Its client area is a graph editor showing one envelope
// graph with two percent axes, and it carries a preset bar of "yenvelope" presets. It edits an
// envelope that belongs to somebody else, or without one an envelope its graph owns. GUI thread.

#include <cstdint>

#include "core/base/ystring.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/graph_axis.h"
#include "gui/control/control.h"
#include "presets/preset_manager.h"

namespace veltrane::audio {
class YEnvelope;
}

namespace veltrane::editors {

class YGraphEditor;

/// The preset set every envelope editor shares.
inline constexpr const char* kEnvelopePresetSet = "yenvelope";

/// Binds the preset manager to the envelope graph's preset operations, preset set "yenvelope",
/// with `control` as the editor the manager lays out and reports from.
void SetupEnvelopePresets(YPresetManager& presetManager, YEnvelopeGraph& envelopeGraph, YControl* control);

/// The axis marks of a range end in whole percent (lround(100 x value)); a value beyond the
/// int32 range (or not finite) is clamped (NaN reads as 0).
int32_t PercentOf(double value);

/// Forwards the change events of the envelope it follows to a control's change event (the
/// record's queue, sender and value), so every edit reaches the control's listeners.
class EnvelopeChangeForwarder : public YEventReceiver {
public:
    explicit EnvelopeChangeForwarder(YEvent24& target) : target_(target) {}
    /// Stops forwarding the envelope followed so far and follows this one (null: none).
    void Follow(audio::YEnvelope* envelope);
    audio::YEnvelope* Followed() const { return followed_; }

private:
    void Forward(YEventArgs32& args);

    YEvent24& target_;
    audio::YEnvelope* followed_ = nullptr;
};

class EnvelopeEditorGraph : public YPlainControl {
public:
    /// With an envelope (borrowed; it must outlive the control): enabled, percent axes of its
    /// ranges shown, every change of the envelope forwarded to OnChange. Without one (null): the
    /// graph's own envelope, disabled, no axes. A non-empty caption is set as a small caption;
    /// minimumSize > 0 sets the graph editor's minimum client size to it in both directions;
    /// presetNameOnButton (>= 1) makes the "Presets" button show the current preset's name.
    EnvelopeEditorGraph(YControl* parent, const YString& name, audio::YEnvelope* envelope, const YString& caption,
                        int32_t minimumSize, int32_t presetNameOnButton);
    /// The GUI definitions' construction: no envelope, no minimum size, icon-only preset button,
    /// then enabled and the own envelope reset to a straight line from 0 to 1.
    EnvelopeEditorGraph(YControl* parent, const YString& name, const YString& caption);
    ~EnvelopeEditorGraph() override;

    /// Edits another envelope (borrowed), or with null a fresh envelope of the graph's own (an
    /// own envelope edited before is deleted). Nothing happens for the envelope edited now. The
    /// graph editor's repaint and the change forwarding move to the new envelope; the control is
    /// enabled exactly while it edits an outside envelope. The axes stay as built.
    void SetEnvelope(audio::YEnvelope* envelope);
    /// The envelope edited now (never null).
    audio::YEnvelope* Envelope();
    /// The edited envelope becomes the line (MinX, 0) to (MaxX, 1) (under its lock); no event.
    void ResetOwnEnvelopeToLine();

    YEnvelopeGraph envelopeGraph;
    YGraphEditor* graphEditor = nullptr;  // child control "EnvelopeEditorGraph", owned by the tree
    YPresetManager presetManager;
    GraphAxis xAxis;
    GraphAxis yAxis;

    /// Follows the outside envelope edited now; none while the own envelope is edited.
    EnvelopeChangeForwarder changeForwarder{OnChange};
};

/// Installs EnvelopeEditorGraph as the GUI definitions' "grapheditor" class and the envelope
/// graph's context menu. Start-up.
void InstallEnvelopeEditorCreator();

}  // namespace veltrane::editors
