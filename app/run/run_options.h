#pragma once
// The options of one run: what the command line asks for, read once by the run routine
// (ReadCommandLine) and held by the manager's model (ManagerModel::options). Everything below the
// program reads them from the model it works on; no flag of a run is process-wide. A new option
// is a field here and a row of the option reader.
//
// Threads: the run routine fills them before the window is built; the construction may still add
// to SilentPluginList; after the worker starts they are only read.

#include <cstdint>

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline app {

/// What the arguments ask of a run. The fields keep the names the run modes have.
struct RunOptions {
    bool SilentMode = false;          // "/silent": no window, no questions, messages to the log
    bool UninstallMode = false;       // "/uninstall": the start action uninstalls
    bool LaunchedFromPlugin = false;  // "/launchfromplugin": open on the content-pack page
    bool CloudMode = false;           // "/voruvid": no VST folder settings, VST3 only
    bool SilentAllPlugins = false;    // silent with no plug-in list: every plug-in
    /// The plug-in names of a silent run: the fields of the first argument after each "/silent"
    /// that is no option, split at ';' (an empty field is an empty name, an empty last field is
    /// dropped). A silent run without names fills in every plug-in's name when the plug-in page
    /// is built.
    YArray<YString> SilentPluginList;
    /// -1: no help asked for; else the run shows the usage and ends with this code: 3 for
    /// "/help", 0 for "--help" and "-h". Options after the help option are not read.
    int32_t helpExitCode = -1;
};

}  // namespace veltrane::inline app
