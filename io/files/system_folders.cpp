#include "io/files/system_folders.h"

#include "core/path.h"
#include "io/files/file.h"
#include "core/text/utf8_codec.h"
#include "platform/folders.h"

namespace veltrane::inline io {

YString GetSystemFolder(int32_t index) {
    if (index == kSystemFolderUserTemp) {
        const YString path = JoinPath(GetSystemFolder(kSystemFolderUserData), YString("!temp"));
        YFile::CreatePathRecursive(path);
        return path;
    }
    YString path = FromNative(veltrane::platform::SystemFolder(index));
    if (path.IsEmpty() && index == 3) return GetSystemFolder(4);
    if (path.IsEmpty() && index == kSystemFolderTemp) return JoinPath(GetSystemFolder(13), YString("temp"));
    return path;
}

}  // namespace veltrane::inline io
