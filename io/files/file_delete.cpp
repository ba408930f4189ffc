#include <string>

#include "core/base/exception.h"
#include "core/system_error.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "platform/file_system.h"

namespace veltrane::inline io {

// Linux deletes a file whatever its permission bits (the folder's decide), so there are no
// attributes to clear first; changing them could only leave a file behind that nobody may read.
void YFile::Delete(YString path) {
    const int error = veltrane::platform::RemoveFile(ToNative(path));
    if (error == 0) return;
    ThrowSystemFailure("Could not delete file \"{0}\".", path, error);
}

}  // namespace veltrane::inline io
