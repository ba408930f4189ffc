#pragma once
// Pieces the signal generator's tool windows share: values bound to a generator field, knobs
// that chain their change to the window and to the generator's parameter event, and switch
// commands bound to a generator flag. GUI thread.

#include <cstdint>
#include <memory>

#include "core/events/command.h"
#include "gui/control/control.h"

namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline gui {
class YKnob;
class YPanel;
}  // namespace veltrane::inline gui

namespace veltrane::editors {

/// A value of type V bound to the field: range min..max (which clamps the field and derives the
/// increments), default and normalised origin. The caller hands it to a control that owns it.
template <class V>
V* MakeBoundValue(double& field, double min, double max, double defaultValue, double origin) {
    auto value = std::make_unique<V>();
    value->Bind(&field);
    value->defaultValue = defaultValue;
    value->origin = origin;
    value->SetRange(min, max);
    return value.release();
}

struct KnobText {
    const char* name;
    const char* caption;
    const char* help;
};

/// A knob owning the value, labelled, added to the parent's last layout; its change raises
/// windowChange and then, when given, the generator's parameter event.
YKnob* AddBoundKnob(YControl& parent, const KnobText& text, YValue* value, YEvent24& windowChange,
                    YEvent24* parameterEvent);

/// The start of a tool window's preset save: unless quiet, the preset's name and info asked for
/// (false when the user cancels or no name editor is installed).
bool ConfirmPresetSave(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet, const YString& name);

/// A panel with background, a caption of type 2 and help.
YPanel* MakeCaptionedPanel(YControl& parent, const char* name, const char* caption, const char* help);

/// Every value control below the control clamps its bound value into its range again (after a
/// preset wrote the fields from outside).
void ClampBoundValues(YControl& control);

/// A switch command bound to a flag: its state is the flag's.
class BoundSwitch final : public YCommand {
public:
    BoundSwitch(const char* name, const YCaptionRef& caption, bool& field);
    bool* field;
};

/// Registers a BoundSwitch with the control (shown in its caption).
YCommand& AddBoundSwitch(YControl& control, const char* name, const YCaptionRef& caption, bool& field);
/// An OnExecute record of a BoundSwitch: the flag takes the command's state.
void SyncBoundSwitch(YEventArgs32B& args);
/// The command's state follows its flag again (after a load).
void ReadBoundSwitch(YCommand& command);

}  // namespace veltrane::editors
