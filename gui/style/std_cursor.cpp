/*
 * Keeps values under tags in eight slots, replacing the value when a tag is set again. An owned
 * slot goes through releaser, if one is set, before it is overwritten or cleared.
 */
#include "gui/style/std_cursor.h"

namespace veltrane::inline gui {

YStdCursor::~YStdCursor() { Clear(); }

void YStdCursor::Clear() {
    for (Slot& slot : slots) {
        if (slot.tag != -1 && slot.owned && releaser != nullptr) releaser(slot);
        slot = Slot{};
    }
    bitmap.reset();
}

int32_t YStdCursor::FindSlotFor(int32_t tag) const {
    for (int32_t i = 0; i < 8; ++i) {
        // Searches slots 3 to 7 first, then wraps round to 0 to 2.
        const int32_t index = (3 + i) % 8;
        if (slots[index].tag == -1 || slots[index].tag == tag) return index;
    }
    return -1;
}

bool YStdCursor::SetValue(int32_t tag, int64_t value) {
    const int32_t index = FindSlotFor(tag);
    if (index < 0) return false;
    Slot& slot = slots[index];
    if (slot.tag == tag && slot.owned && releaser != nullptr) releaser(slot);
    slot.tag = tag;
    slot.kind = 1;
    slot.value = value;
    slot.owned = false;
    return true;
}

}  // namespace veltrane::inline gui
