#pragma once
// The program's command-line options. The reader is pure: it only looks at the arguments and
// returns what they ask for (RunOptions); the run routine hands that to the manager window's model. Options are
// compared whole, without regard to ASCII case and accents ("/SILENT" is "/silent"); the Linux
// spellings "--silent", "--uninstall", "--help" and "-h" are read as their "/" forms. Any
// thread.

#include <cstdint>

#include "app/run/run_options.h"
#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

/// The usage text of the help box. The braces belong to the text.
extern const char* const kUsageText;

/// True when the argument is the silent option in any of its spellings.
bool IsSilentOption(const YString& argument);
/// True when any argument is the silent option (the whole list, help or not).
bool AnySilentOption(const YArray<YString>& arguments);

/// Reads the options in argument order. Arguments that are no option are ignored.
RunOptions ReadCommandLine(const YArray<YString>& arguments);

}  // namespace veltrane::inline app
