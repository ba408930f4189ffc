#pragma once
// Start-up values of the window system's settings: the piano keyboard's octave layout and the
// default sample folder.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline gui {

/// One semitone of an octave from C: the key's centre, its white-key boundary and whether it is
/// a black key, in the keyboard picture's units.
struct OctaveKey {
    int32_t centre;
    int32_t whiteBoundary;
    int32_t black;
};
/// The twelve semitones from C; the black keys are entries 1, 3, 6, 8 and 10. Never changes.
extern const OctaveKey kOctaveLayout[12];

/// The name of the sample-root setting and its default: "Samples" in the program-files folder
/// (system folder 5). The settings file writes the setting only when it differs from the default.
inline constexpr const char* kSampleRootSetting = "SampleRoot";
YString DefaultSampleRoot();

}  // namespace veltrane::inline gui
