#pragma once
// The "Presets" command of a preset bar: a command that knows its preset manager and tells, as
// it is destroyed with its window, that the bar goes away. GUI thread.

#include "core/events/command.h"
#include "core/events/event.h"

namespace veltrane::inline presets {

class YPresetManager;

class PresetCommand : public YCommand {
public:
    PresetCommand(YPresetManager* manager, const YString& name, const YCaptionRef& caption)
        : YCommand(name, caption, false), manager(manager) {}
    /// Raises Destroyed at once (sender: this command, value 0) before anything goes.
    ~PresetCommand() override;

    void ApplyValue() override {}

    YPresetManager* manager;  // the manager the bar serves; not owned
    YEvent24 Destroyed;
};

}  // namespace veltrane::inline presets
