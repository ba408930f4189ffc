/*
 * Creates the controls that the generator windows tie to generator fields and keeps both sides in
 * step. Knobs write their field through the bound value and forward OnChange to one or two events.
 * Switches are synchronised by hand: SyncBoundSwitch copies the command's state into the flag,
 * ReadBoundSwitch copies the flag back into the command.
 */
#include "editors/signal_generator/generator_window_parts.h"

#include <vector>

#include "core/events/caption_ref.h"
#include "gui/control/layout.h"
#include "gui/widgets/values/knob.h"
#include "gui/control/preset_name_editor.h"
#include "gui/values/value.h"
#include "gui/widgets/basic/static_texts.h"
#include "gui/widgets/values/value_control.h"

namespace veltrane::editors {

YKnob* AddBoundKnob(YControl& parent, const KnobText& text, YValue* value, YEvent24& windowChange,
                    YEvent24* parameterEvent) {
    auto* knob = new YKnob(&parent, YString(text.name), value, true);
    knob->SetLabel(YCaptionRef(YString(text.caption), 24));
    knob->SetHelp(YString(text.help));
    // A parent without a layout still gets the knob, but it is placed nowhere, so append the
    // layout first.
    if (!parent.Layouts().empty()) parent.Layouts().back()->AddControl(*knob);
    knob->OnChange.ConnectOnce(&windowChange, &YEvent24::Raise);
    if (parameterEvent != nullptr) knob->OnChange.ConnectOnce(parameterEvent, &YEvent24::Raise);
    return knob;
}

bool ConfirmPresetSave(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet, const YString& name) {
    // Tested before quiet, so a quiet save without an element fails too.
    if (element == nullptr) return false;
    if (quiet) return true;
    YPresetNameEditor* names = GetPresetNameEditor();
    return names != nullptr && names->EditPresetNameAndInfo(*element, presetCount, window, name);
}

YPanel* MakeCaptionedPanel(YControl& parent, const char* name, const char* caption, const char* help) {
    auto* panel = new YPanel(&parent, YString(name), true);
    panel->SetCaption(YString(caption), 2);
    panel->SetHelp(YString(help));
    return panel;
}

void ClampBoundValues(YControl& control) {
    for (YControl* child : control.Children()) {
        if (auto* valueControl = dynamic_cast<YValueControl*>(child); valueControl != nullptr && valueControl->Value())
            valueControl->Value()->Clamp();
        // Descends into every child, value control or not, so knobs nested inside panels are
        // reached.
        ClampBoundValues(*child);
    }
}

// The command keeps the flag's address, so the flag must outlive it.
BoundSwitch::BoundSwitch(const char* name, const YCaptionRef& caption, bool& flag)
    : YCommand(YString(name), caption, false, std::vector<uint8_t>{static_cast<uint8_t>(flag ? 1 : 0)}), field(&flag) {
    flags |= kSwitch;
}

YCommand& AddBoundSwitch(YControl& control, const char* name, const YCaptionRef& caption, bool& field) {
    return control.AddStateItem(std::make_unique<BoundSwitch>(name, caption, field));
}

void SyncBoundSwitch(YEventArgs32B& args) {
    // A command of another kind fails the dynamic cast and is ignored.
    if (auto* command = dynamic_cast<BoundSwitch*>(static_cast<YCommand*>(args.object))) *command->field = command->IsOn();
}

void ReadBoundSwitch(YCommand& command) {
    if (auto* bound = dynamic_cast<BoundSwitch*>(&command)) bound->value.assign(1, *bound->field ? 1 : 0);
}

}  // namespace veltrane::editors
