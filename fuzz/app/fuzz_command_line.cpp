// Arbitrary bytes as a command line: NUL bytes separate the arguments, each read as UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/program/command_line.h"
#include "core/text/utf8_codec.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YArray<YString> arguments;
    std::string current;
    for (size_t i = 0; i < size && arguments.Count() < 64; ++i) {
        if (data[i] == 0) {
            arguments.Append_String(FromNative(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    arguments.Append_String(FromNative(current));
    const RunOptions options = ReadCommandLine(arguments);
    // The plug-in list comes only from silent runs, and "all plug-ins" only without one.
    if (!options.SilentMode && options.SilentPluginList.Count() != 0) __builtin_trap();
    if (options.SilentAllPlugins != (options.SilentMode && options.SilentPluginList.Count() == 0)) __builtin_trap();
    if (options.helpExitCode != -1 && options.helpExitCode != 0 && options.helpExitCode != 3) __builtin_trap();
    return 0;
}
