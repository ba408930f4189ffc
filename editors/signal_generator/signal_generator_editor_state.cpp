// The signal-generator editor's saved state and its "Advanced" button.
#include "audio/generator/signal_generator.h"
#include "editors/signal_generator/signal_generator_editor.h"
#include "xml/dom/xml_exchange.h"
#include "xml/dom/xml_node.h"

namespace veltrane::editors {

void SignalGeneratorEditor::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    if (IsTopWindow() && !saveSubControlState) {
        RaiseStateLoaded();
        return;
    }
    YXmlNode* child = node.GetOrAddSubItem(YString("value"));
    YXmlExchange exchange(*child, 0);
    generator->ExchangeSettings(exchange);
    generator->ApplyPendingSettings();
    generator->Recompute();
    RaiseStateLoaded();
}

void SignalGeneratorEditor::OnAdvancedButton(YEventArgs32B&) {
    // At most one advanced-settings window: later presses hide and show the same one.
    ToggleToolWindow(advancedWindow, GeneratorWindowKind::kAdvancedSettings, true);
}

}  // namespace veltrane::editors
