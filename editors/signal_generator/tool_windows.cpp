// The signal-generator editor's tool windows, installed as its window factory.
#include <memory>

#include "editors/signal_generator/advanced_settings_window.h"
#include "editors/signal_generator/custom_shape_window.h"
#include "editors/signal_generator/harmonics_generator_window.h"
#include "editors/signal_generator/signal_generator_editor.h"

namespace veltrane::editors {

void InstallSignalGeneratorToolWindows() {
    // The lambda captures nothing: generator and editor arrive with each call, and the caller owns
    // the window it gets back.
    SetGeneratorWindowFactory([](GeneratorWindowKind kind, audio::SignalGenerator& generator,
                                 SignalGeneratorEditor& editor) -> std::unique_ptr<YControl> {
        switch (kind) {
            case GeneratorWindowKind::kAdvancedSettings:
                return std::make_unique<OscillatorAdvancedSettings>(generator, editor);
            // This constructor takes the editor first and as a pointer, unlike the other two.
            case GeneratorWindowKind::kCustomShape: return std::make_unique<CustomShapeEditorWindow>(&editor, generator);
            case GeneratorWindowKind::kHarmonicsGenerator:
                return std::make_unique<OscillatorHarmonicsGenerator>(generator, editor);
        }
        // Reached only for a kind that matches no case above; the caller then gets an empty
        // pointer, not a window.
        return nullptr;
    });
}

}  // namespace veltrane::editors
