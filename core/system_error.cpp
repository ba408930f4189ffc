/*
 * Builds failure messages from system error numbers: SystemErrorText does the lookup, and both
 * ThrowSystemFailure overloads append its result through WithSystemText.
 */
#include "core/system_error.h"

#include "core/base/exception.h"
#include "core/base/format.h"
#include "platform/system_error.h"

namespace veltrane::inline core {

namespace {

// A number without a text leaves the message unchanged, with no trailing space.
YString WithSystemText(YString message, int error) {
    const YString text = SystemErrorText(error);
    if (!text.IsEmpty()) {
        message.AppendChar(u' ');
        message.Append(text);
    }
    return message;
}

}  // namespace

// The system's texts are ASCII in the C locale the program runs in.
YString SystemErrorText(int error) { return YString::FromLatin1(veltrane::platform::ErrorNumberText(error)); }

YString GetSystemErrorText() {
    // Reads the thread's last error, so call this before another system call can overwrite it.
    const YString text = SystemErrorText(veltrane::platform::LastErrorNumber());
    if (text.IsEmpty()) return YString("No error description available.");
    return text;
}

void ThrowSystemFailure(const char* format, const YString& path, int error) {
    throw YException(WithSystemText(YFormat(format).AddText(path).text, error), YException::kGeneral);
}

// The error number comes as an argument, so formatting the two paths cannot change which error is
// reported.
void ThrowSystemFailure(const char* format, const YString& first, const YString& second, int error) {
    throw YException(WithSystemText(YFormat(format).AddText(first).AddText(second).text, error), YException::kGeneral);
}

}  // namespace veltrane::inline core
