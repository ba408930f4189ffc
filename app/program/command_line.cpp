#include "app/program/command_line.h"

#include <algorithm>

#include "core/text/text_compare.h"

namespace veltrane::inline app {

const char* const kUsageText =
    "Usage: {yveltrane} [/silent {list_of_plugins}] [/uninstall]<p>If list_of_plugins is empty, all will be "
    "(un)installed ";

namespace {

enum class Option { kNone, kHelp, kLinuxHelp, kSilent, kUninstall, kLaunchFromPlugin, kCloudHost };

bool Is(const YString& argument, const char* option) { return CompareTextNoCase(argument, YString(option)) == 0; }

Option Classify(const YString& argument) {
    if (Is(argument, "/help")) return Option::kHelp;
    if (Is(argument, "--help") || Is(argument, "-h")) return Option::kLinuxHelp;
    if (IsSilentOption(argument)) return Option::kSilent;
    if (Is(argument, "/uninstall") || Is(argument, "--uninstall")) return Option::kUninstall;
    if (Is(argument, "/launchfromplugin")) return Option::kLaunchFromPlugin;
    if (Is(argument, "/voruvid")) return Option::kCloudHost;
    return Option::kNone;
}

}  // namespace

bool IsSilentOption(const YString& argument) { return Is(argument, "/silent") || Is(argument, "--silent"); }

bool AnySilentOption(const YArray<YString>& arguments) {
    for (const YString& argument : arguments) {
        if (IsSilentOption(argument)) return true;
    }
    return false;
}

RunOptions ReadCommandLine(const YArray<YString>& arguments) {
    RunOptions options;
    const int32_t count = arguments.Count();
    int32_t listIndex = -1;
    for (int32_t i = 0; i < count; ++i) {
        switch (Classify(arguments[i])) {
            case Option::kHelp: options.helpExitCode = 3; break;
            case Option::kLinuxHelp: options.helpExitCode = 0; break;
            case Option::kSilent:
                options.SilentMode = true;
                // The plug-in list is the first argument after it that is no option: options are
                // options wherever they stand ("/silent /voruvid A;B" lists A and B), and the
                // next turns read them as such.
                for (int32_t next = std::max(i + 1, listIndex + 1); next < count; ++next) {
                    if (Classify(arguments[next]) != Option::kNone) continue;
                    arguments[next].Split(u';', options.SilentPluginList, YString());
                    listIndex = next;  // a second "/silent" before it reads it once
                    break;
                }
                // Nothing but options to the end: a later "/silent" need not look again.
                if (listIndex < i) listIndex = count;
                break;
            case Option::kUninstall: options.UninstallMode = true; break;
            case Option::kLaunchFromPlugin: options.LaunchedFromPlugin = true; break;
            case Option::kCloudHost: options.CloudMode = true; break;
            case Option::kNone: break;
        }
        if (options.helpExitCode >= 0) break;
    }
    options.SilentAllPlugins = options.SilentMode && options.SilentPluginList.Count() == 0;
    return options;
}

}  // namespace veltrane::inline app
