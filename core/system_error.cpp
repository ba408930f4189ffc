#include "core/system_error.h"

#include "platform/system_error.h"

YString GetSystemErrorText() {
    const std::string text = veltrane::platform::ErrorNumberText(veltrane::platform::LastErrorNumber());
    if (text.empty()) return YString("No error description available.");
    return YString::FromLatin1(text);
}
