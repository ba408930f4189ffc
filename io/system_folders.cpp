/*
 * Fetches the platform layer's path for the index and converts it with FromNative.
 */
#include "io/system_folders.h"

#include "io/native_path.h"
#include "platform/folders.h"

YString GetSystemFolder(int32_t index) { return FromNative(veltrane::platform::SystemFolder(index)); }
