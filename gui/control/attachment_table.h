#pragma once
// The tagged attachment table of a control: 16 slots {tag (-1 free), kind, 64-bit value, owned}.
// A tag is four characters with the first letter in the lowest byte (MakeTag("YBCP")); tag 0
// holds a plain value such as a key's character or an entry index. Owned objects are deleted
// with the table. Lookups find the first slot with the tag; an insertion takes the first free
// slot from slot 5 upward, then from slot 0. The owner's thread (the control's lock guards it
// where other threads reach it).

#include <cstdint>
#include <memory>

namespace veltrane::inline gui {

class YAttachmentTable {
public:
    static constexpr int32_t kSlots = 16;
    static constexpr int32_t kFirstGenericSlot = 5;
    enum Kind : int32_t { kFree = 0, kValue = 1, kObject = 2 };

    static constexpr int32_t MakeTag(const char (&name)[5]) {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(name[0])) |
                                    static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 8 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 16 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(name[3])) << 24);
    }

    YAttachmentTable() = default;
    YAttachmentTable(const YAttachmentTable&) = delete;
    YAttachmentTable& operator=(const YAttachmentTable&) = delete;
    /// Deletes the owned objects.
    ~YAttachmentTable();
    /// Frees every slot, deleting the owned objects.
    void Clear();

    /// Stores a plain value; returns the slot. Throws YException ("The attachment table of the
    /// control is full.") when no slot is free, changing nothing.
    int32_t InsertValue(int32_t tag, int64_t value);
    /// Stores an object pointer, owned or borrowed; throws as InsertValue (an owned object is
    /// deleted then, so it never leaks).
    template <class T>
    int32_t InsertObject(int32_t tag, std::unique_ptr<T> object) {
        return Insert(tag, kObject, object.release(), [](void* p) { delete static_cast<T*>(p); });
    }
    int32_t InsertBorrowed(int32_t tag, void* object) { return Insert(tag, kObject, object, nullptr); }

    /// The first slot with the tag, or -1.
    int32_t Find(int32_t tag) const;
    /// The object of the first slot with the tag, or null.
    template <class T>
    T* FindObject(int32_t tag) const {
        const int32_t slot = Find(tag);
        return slot < 0 || kinds_[slot] != kObject ? nullptr : static_cast<T*>(slots_[slot].object);
    }
    /// The value of the first slot with the tag; `fallback` when there is none.
    int64_t FindValue(int32_t tag, int64_t fallback = 0) const;
    /// Frees the first slot with the tag, deleting an owned object; false when none.
    bool Remove(int32_t tag);
    int32_t Count() const;
    int32_t TagAt(int32_t slot) const { return tags_[slot]; }

private:
    using Deleter = void (*)(void*);
    struct Slot {
        int64_t value = 0;
        void* object = nullptr;
        Deleter deleter = nullptr;  // set: owned
    };
    int32_t Insert(int32_t tag, int32_t kind, void* object, Deleter deleter);
    int32_t FreeSlot() const;
    void ClearSlot(int32_t slot);

    // The tags and kinds apart from the rest: a lookup, which every arrangement of a control
    // makes, reads one cache line of tags.
    int32_t tags_[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t kinds_[kSlots] = {};
    Slot slots_[kSlots];
};

}  // namespace veltrane::inline gui
