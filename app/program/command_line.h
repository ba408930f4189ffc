#pragma once
// The program's command-line options. The reader is pure: it only looks at the arguments and
// returns what they ask for; the run routine turns that into the process-wide flags. Options are
// compared whole, without regard to ASCII case and accents ("/SILENT" is "/silent"); the Linux
// spellings "--silent", "--uninstall", "--help" and "-h" are read as their "/" forms. Any
// thread.

#include <cstdint>

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

/// What the arguments ask of a run.
struct CommandLineOptions {
    bool silent = false;              // "/silent": no window, no questions, messages to the log
    bool uninstall = false;           // "/uninstall": the start action uninstalls
    bool launchedFromPlugin = false;  // "/launchfromplugin": open on the content-pack page
    bool cloudHost = false;           // "/voruvid": no VST folder settings, VST3 only
    bool silentAllPlugins = false;    // silent with no plug-in list: every plug-in
    /// The fields of the first argument after each "/silent" that is no option, split at
    /// ';' (an empty field is an empty name, an empty last field is dropped).
    YArray<YString> silentPluginList;
    /// -1: no help asked for; else the run shows the usage and ends with this code: 3 for
    /// "/help", 0 for "--help" and "-h". Options after the help option are not read.
    int32_t helpExitCode = -1;
};

/// The usage text of the help box. The braces belong to the text.
extern const char* const kUsageText;

/// True when the argument is the silent option in any of its spellings.
bool IsSilentOption(const YString& argument);
/// True when any argument is the silent option (the whole list, help or not).
bool AnySilentOption(const YArray<YString>& arguments);

/// Reads the options in argument order. Arguments that are no option are ignored.
CommandLineOptions ReadCommandLine(const YArray<YString>& arguments);

}  // namespace veltrane::inline app
