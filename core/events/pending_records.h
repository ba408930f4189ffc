#pragma once
// The pending argument records of an event whose records own texts (the edit dialogs' text
// results): room for one record inside the event, a heap block beyond it. Records move by byte
// copy, so a record must hold no pointer into itself (YString qualifies). No locking: the event
// guards it with the global lock.

#include <cstdint>

#include "core/base/inline_array.h"

namespace veltrane::inline core {

template <class Record>
class YPendingRecords {
public:
    int32_t Count() const { return records_.Count(); }
    int32_t Capacity() const { return records_.Capacity(); }
    /// True when the records live in the inline slot.
    bool IsInline() const { return records_.IsInline(); }
    Record& operator[](int32_t i) { return records_[i]; }
    const Record& operator[](int32_t i) const { return records_[i]; }

    void Append(const Record& record) { records_.Append(record); }

    /// Removes the record at the index and moves the later ones down; a bad index throws
    /// YException "Index out of range." (code 0) and changes nothing. With shrink the storage
    /// becomes the count when it is 0, 1 or 2, else the next power of two at or above it.
    void RemovePendingAt(int32_t index, bool shrink) {
        records_.RemoveAt(index, false);
        if (!shrink) return;
        const int32_t count = records_.Count();
        const int32_t wanted = count <= 2 ? count : detail::CeilPowerOfTwo(count);
        if (wanted != records_.Capacity()) SetPendingCapacity(wanted);
    }

    /// 0 frees the storage, 1 keeps the first record in the inline slot, more allocates or
    /// resizes the heap block. The count is left alone: callers lower it first.
    void SetPendingCapacity(int32_t capacity) { records_.SetCapacity(capacity); }

    void Clear() { records_.Clear(); }

private:
    YInlineArray<Record, 1> records_;
};

}  // namespace veltrane::inline core
