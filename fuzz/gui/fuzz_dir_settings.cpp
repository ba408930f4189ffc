// A folder's ".dirsettings" file from the input: any form the XML loader reads. Only YException
// may come out of the reader, a failed read leaves the settings as they were, and a good one
// gives a font of -1 .. 7 and a priority of 0 or 1.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/base/exception.h"
#include "gui/dialogs/directory_settings.h"
#include "io/streams/memory_stream.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(kMaxDirectorySettingsSize)) return 0;
    YMemoryStream stream;
    if (size > 0) stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0, 0);
    DirectorySettings settings;
    settings.font = 3;
    settings.priority = 1;
    try {
        ReadDirectorySettings(stream, settings);
    } catch (const YException&) {
        if (settings.font != 3 || settings.priority != 1) std::abort();
        return 0;
    }
    if (settings.font < -1 || settings.font > 7 || (settings.priority != 0 && settings.priority != 1)) std::abort();
    return 0;
}
