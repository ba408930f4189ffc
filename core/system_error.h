#pragma once
// The one place where a system error number becomes message text. The platform layer returns
// error numbers (or leaves them in errno); everything above turns them into text here.

#include "core/base/ystring.h"

namespace veltrane::inline core {

/// The system's text for an error number, as strerror gives it; empty when it has none.
/// Any thread.
YString SystemErrorText(int error);

/// The system's text for the calling thread's last error (errno), as the system gives it;
/// "No error description available." when it has none. File operations append it to their
/// messages.
YString GetSystemErrorText();

/// Throws YException (code 0) with `format` filled with the path(s), then a space and the
/// system's text for `error` (nothing is appended when the system has no text for it).
[[noreturn]] void ThrowSystemFailure(const char* format, const YString& path, int error);
[[noreturn]] void ThrowSystemFailure(const char* format, const YString& first, const YString& second, int error);

}  // namespace veltrane::inline core
