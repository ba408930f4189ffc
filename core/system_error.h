#pragma once
#include "core/text/ystring.h"

/// The system's text for the calling thread's last error (errno), as the system gives it;
/// "No error description available." when it has none. File operations append it to their
/// messages.
YString GetSystemErrorText();
