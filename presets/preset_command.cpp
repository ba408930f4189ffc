/*
 * Raises Destroyed synchronously from the destructor body, while its members still exist.
 */
#include "presets/preset_command.h"

namespace veltrane::inline presets {

PresetCommand::~PresetCommand() {
    YEventArgs24 record;
    record.sender = this;
    Destroyed.ExecuteImmediately(record);
}

}  // namespace veltrane::inline presets
