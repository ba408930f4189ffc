/*
 * Holds the fixed octave table and builds the default sample folder's path anew on each call, from
 * the folder the system lookup returns.
 */
#include "gui/window/window_settings.h"

#include "core/path.h"
#include "io/files/system_folders.h"

namespace veltrane::inline gui {

const OctaveKey kOctaveLayout[12] = {
    {9, 15, 0},  {19, 15, 1}, {27, 31, 0}, {37, 31, 1}, {46, 46, 0},  {55, 62, 0},
    {65, 62, 1}, {73, 78, 0}, {83, 78, 1}, {91, 94, 0}, {101, 94, 1}, {110, 110, 0},
};

YString DefaultSampleRoot() { return JoinPath(GetSystemFolder(kSystemFolderProgramFiles), YString("Samples")); }

}  // namespace veltrane::inline gui
