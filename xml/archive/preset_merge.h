#pragma once
// The presets merge that extraction asks for. The preset library provides it; until it installs
// its merger, a merge throws the not-implemented error.

#include <cstdint>

#include "core/time/date_time.h"
#include "core/base/ystring.h"

namespace veltrane::inline core {
class YProgressControl;
}
namespace veltrane::inline io {
class YStream;
}

namespace veltrane::inline xml {

/// Merges the presets in the stream (at position 0) into the file at the path, keeping a
/// backup, and sets the saved file's time; returns the number of presets added and appends a
/// report to `report`. The owner asks the user when the existing file cannot be loaded.
using PresetFileMerger = int32_t (*)(YProgressControl& owner, const YString& path, YStream& presets, const YDateTime& time,
                                     YString& report);

/// Installs the merger (null removes it). Call before any extraction runs.
void SetPresetFileMerger(PresetFileMerger merger);
/// The installed merger, or null.
PresetFileMerger GetPresetFileMerger();

/// Calls the installed merger; without one throws YException code 1.
int32_t MergePresetFile(YProgressControl& owner, const YString& path, YStream& presets, const YDateTime& time,
                        YString& report);

}  // namespace veltrane::inline xml
