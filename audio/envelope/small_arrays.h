#pragma once
// The inline-capacity arrays of the audio code and the stable sort of doubles. Reserve(c) is
// YInlineArray::SetCapacity: c = 0 frees, c above the inline room moves to a heap block, c within
// it moves the first c entries back inline.

#include <cstdint>

#include "core/base/inline_array.h"

namespace veltrane::audio {

/// 48 bytes of a caller's record (the FLAC reader's frame records).
struct Record48 {
    unsigned char bytes[48];
};

template <class T>
using SmallArray8 = YInlineArray<T*, 8>;                 // pointers, 8 inline
using AlignedSmallArray8 = YInlineArray<double, 8, 32>;  // doubles, heap blocks 32-byte aligned
using SmallArray48 = YInlineArray<Record48, 2>;

/// Stable ascending merge sort of the used entries in place; values within 1e-10 keep their
/// order. Scratch on the stack below 25,600 entries, on the heap from there on.
void SortDoubles(AlignedSmallArray8& values);
/// The same on a plain run of values.
void SortDoubles(double* values, int32_t count);

}  // namespace veltrane::audio
