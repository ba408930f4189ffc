#pragma once
// CustomShapeEditorWindow: the envelope editor window on the signal generator's custom shape,
// with its own window name, title, help and preset set ("YOscillatorCustomShape"), and a
// horizontal axis of four bars of four beats whose x values read 1.00 (start of bar 1) to 5.00
// (end of bar 4). Edits reach the generator's envelope at once; Cancel puts the envelope back as
// it was when the window was built. GUI thread.

#include "editors/graph/envelope_editor_window.h"
#include "editors/graph/graph_axis.h"

namespace veltrane::audio {
class SignalGenerator;
}

namespace veltrane::editors {

class CustomShapeEditorWindow : public EnvelopeEditorWindow {
public:
    CustomShapeEditorWindow(YControl* owner, audio::SignalGenerator& generator);
    /// The graph editor lets go of the bar axis before it goes.
    ~CustomShapeEditorWindow() override;

    BarBeatAxis barAxis;
};

}  // namespace veltrane::editors
