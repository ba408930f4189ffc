#pragma once
// Failures of platform calls, reported with the system's own text for the error number.

#include "core/text/ystring.h"

/// Throws YException (code 0) with `format` filled with the path(s), then a space and the
/// system's text for `error` (nothing is appended when the system has no text for it).
[[noreturn]] void ThrowSystemFailure(const char* format, const YString& path, int error);
[[noreturn]] void ThrowSystemFailure(const char* format, const YString& first, const YString& second, int error);
