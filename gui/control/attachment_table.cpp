/*
 * Keeps a control's attachments in parallel arrays, where one index names the tag, kind and
 * payload of a slot. Both kinds of insertion take their index from FreeSlot and throw when there
 * is none. Removal and lookup by tag go through Find, and ClearSlot does the freeing for Remove,
 * Clear and the destructor.
 */
#include "gui/control/attachment_table.h"

#include "core/base/exception.h"

namespace veltrane::inline gui {

namespace {
[[noreturn]] void ThrowFull() { throw YException("The attachment table of the control is full.", YException::kGeneral); }
}  // namespace

YAttachmentTable::~YAttachmentTable() { Clear(); }

void YAttachmentTable::Clear() {
    for (int32_t slot = 0; slot < kSlots; ++slot) ClearSlot(slot);
}

void YAttachmentTable::ClearSlot(int32_t index) {
    Slot& slot = slots_[index];
    // A borrowed object has a null deleter and is left alone. The deleter must run before the
    // reset below wipes the pointer it needs.
    if (slot.deleter != nullptr && slot.object != nullptr) slot.deleter(slot.object);
    slot = Slot();
    tags_[index] = -1;
    kinds_[index] = kFree;
}

int32_t YAttachmentTable::FreeSlot() const {
    for (int32_t i = 0; i < kSlots; ++i) {
        // With 16 slots and a start of 5, i = 10 gives slot 15 and i = 11 wraps to slot 0, so
        // slots 0 to 4 are taken last.
        const int32_t slot = (kFirstGenericSlot + i) % kSlots;
        if (tags_[slot] == -1) return slot;
    }
    return -1;
}

int32_t YAttachmentTable::InsertValue(int32_t tag, int64_t value) {
    const int32_t slot = FreeSlot();
    if (slot < 0) ThrowFull();
    tags_[slot] = tag;
    kinds_[slot] = kValue;
    slots_[slot].value = value;
    return slot;
}

int32_t YAttachmentTable::Insert(int32_t tag, int32_t kind, void* object, Deleter deleter) {
    const int32_t slot = FreeSlot();
    if (slot < 0) {
        if (deleter != nullptr && object != nullptr) deleter(object);
        ThrowFull();
    }
    tags_[slot] = tag;
    kinds_[slot] = kind;
    slots_[slot].object = object;
    // The address doubles as the value, so FindValue on an object's tag returns the address, not
    // the fallback.
    slots_[slot].value = static_cast<int64_t>(reinterpret_cast<intptr_t>(object));
    slots_[slot].deleter = deleter;
    return slot;
}

int32_t YAttachmentTable::Find(int32_t tag) const {
    for (int32_t i = 0; i < kSlots; ++i) {
        if (tags_[i] == tag && kinds_[i] != kFree) return i;
    }
    return -1;
}

int64_t YAttachmentTable::FindValue(int32_t tag, int64_t fallback) const {
    const int32_t slot = Find(tag);
    return slot < 0 ? fallback : slots_[slot].value;
}

bool YAttachmentTable::Remove(int32_t tag) {
    const int32_t slot = Find(tag);
    if (slot < 0) return false;
    ClearSlot(slot);
    return true;
}

int32_t YAttachmentTable::Count() const {
    int32_t count = 0;
    for (const int32_t tag : tags_) count += tag != -1 ? 1 : 0;
    return count;
}

}  // namespace veltrane::inline gui
