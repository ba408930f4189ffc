#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace veltrane::platform {

std::string ErrorNumberText(int error) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not live in the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}

int LastErrorNumber() { return errno; }

}  // namespace veltrane::platform
