#pragma once
// The framework's sort of text arrays: stable, ascending, ignoring ASCII case and accents.
// No state: any thread, one array at a time.

#include "core/base/array.h"
#include "core/base/ystring.h"

namespace veltrane::inline core {

/// Sorts in place by YString::CompareNoCase; equal texts keep their order. A bottom-up merge
/// sort that moves the texts (never copies their buffers); from 1600 elements its scratch array
/// is on the heap.
void SortStrings(YArray<YString>& strings);

}  // namespace veltrane::inline core
