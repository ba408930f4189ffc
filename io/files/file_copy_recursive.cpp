#include "core/base/array.h"
#include "core/path.h"
#include "io/files/file.h"
#include "core/text/utf8_codec.h"
#include "platform/file_system.h"

namespace veltrane::inline io {

void YFile::CopyRecursive(YString source, YString target) {
    if (!veltrane::platform::QueryPath(ToNative(source)).directory) {
        Copy(source, target);
        return;
    }
    CreatePathRecursive(target);
    YArray<YString> entries;
    AddToFileList(true, true, source, source, false, entries, nullptr);
    for (const YString& entry : entries) CopyRecursive(JoinPath(source, entry), JoinPath(target, entry));
}

}  // namespace veltrane::inline io
