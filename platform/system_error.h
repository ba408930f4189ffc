#pragma once
#include <string>

namespace veltrane::platform {

/// The C runtime's text for an error number, as strerror gives it. Safe from any thread.
std::string ErrorNumberText(int error);

/// The calling thread's last error number (errno).
int LastErrorNumber();

}  // namespace veltrane::platform
