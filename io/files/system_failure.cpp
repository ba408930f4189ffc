#include "io/files/system_failure.h"

#include "core/exception.h"
#include "core/text/format.h"
#include "io/files/native_path.h"
#include "platform/file_system.h"

namespace {

YString WithSystemText(YString message, int error) {
    YString text = FromNative(veltrane::platform::ErrorText(error));
    if (!text.IsEmpty()) {
        message.AppendChar(u' ');
        message.Append(text);
    }
    return message;
}

}  // namespace

void ThrowSystemFailure(const char* format, const YString& path, int error) {
    throw YException(WithSystemText(YFormat(format).AddText(path).text, error), YException::kGeneral);
}

void ThrowSystemFailure(const char* format, const YString& first, const YString& second, int error) {
    throw YException(WithSystemText(YFormat(format).AddText(first).AddText(second).text, error), YException::kGeneral);
}
