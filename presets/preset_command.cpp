#include "presets/preset_command.h"

PresetCommand::~PresetCommand() {
    YEventArgs24 record;
    record.sender = this;
    Destroyed.ExecuteImmediately(record);
}
