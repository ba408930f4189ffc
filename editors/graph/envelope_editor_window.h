#pragma once
// EnvelopeEditorWindow: a top-level window in which the user edits an envelope that belongs to
// somebody else, with OK and Cancel. Edits go straight into that envelope; Cancel puts back the
// copy taken when the window was built. It holds the envelope editor control's arrangement (a
// graph editor with one envelope graph, two percent axes, a "yenvelope" preset bar) plus the
// clipboard buttons, and a marker graph that its user may add and move. GUI thread.

#include "audio/envelope/envelope.h"
#include "core/base/ystring.h"
#include "editors/graph/envelope_editor.h"
#include "editors/graph/envelope_graph.h"
#include "editors/graph/graph_axis.h"
#include "editors/graph/marker_graph.h"
#include "gui/control/control.h"
#include "presets/preset_manager.h"

namespace veltrane::inline gui {
class YButton;
}

namespace veltrane::editors {

class YGraphEditor;

class EnvelopeEditorWindow : public YPlainControl {
public:
    /// A window of the GUI's root container owned by `owner`'s window, sized by its content,
    /// editing `envelope` (borrowed, never null, must outlive the window). Takes the backup.
    EnvelopeEditorWindow(YControl* owner, const YString& name, const YString& title, audio::YEnvelope* envelope);
    /// Leaves the outside envelope as it is.
    ~EnvelopeEditorWindow() override;

    /// Cancel's click: the envelope becomes the backup again (under its lock, exclusive), then
    /// its change event {0, the envelope graph, 0, -1} (which reaches OnChange once through the
    /// forwarding) and its repaint event are raised.
    void OnCancel();

    audio::YEnvelope* Envelope() { return envelopeGraphPointer->GetEnvelope(); }

    audio::YEnvelope backup;
    GraphAxis xAxis;
    GraphAxis yAxis;
    YMarkerGraph markerGraph;
    YEnvelopeGraph* envelopeGraphPointer = nullptr;  // the member below
    YEnvelopeGraph envelopeGraph;
    YGraphEditor* graphEditor = nullptr;  // child control "EnvelopeEditorGraph", owned by the tree
    YPresetManager presetManager;
    YButton* cancelButton = nullptr;  // owned by the window

private:
    void BuildContent();
    void OnCancelClick(YEventArgs32B& args);

    EnvelopeChangeForwarder changeForwarder_{OnChange};
};

}  // namespace veltrane::editors
