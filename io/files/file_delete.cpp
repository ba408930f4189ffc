#include <string>

#include "core/containers/byte_buffer.h"
#include "core/exception.h"
#include "core/text/format.h"
#include "core/text/utf8_codec.h"
#include "io/files/file.h"
#include "platform/file_system.h"
#include "platform/system_error.h"

// Linux deletes a file whatever its permission bits (the folder's decide), so there are no
// attributes to clear first; changing them could only leave a file behind that nobody may read.
void YFile::Delete(YString path) {
    YByteBuffer bytes = YUtf8Codec::Encode(path, false);
    const std::string native(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.size));
    const int error = veltrane::platform::RemoveFile(native);
    if (error == 0) return;
    YFormat format{YString("Could not delete file \"{0}\".")};
    format.AddText(path);
    YString message = format.text;
    const std::string text = veltrane::platform::ErrorNumberText(error);
    if (!text.empty()) {
        message.Append(" ");
        message.Append(YString::FromLatin1(text));
    }
    throw YException(message, YException::kGeneral);
}
