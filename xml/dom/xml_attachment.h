#pragma once
// The attachment slots of XML nodes and attribute lists: room for one object that the node may
// own. Nothing in the framework fills them yet; releasing a slot deletes an owned object.

#include <cstdint>

/// Base of an object kept in an attachment slot.
class YXmlAttachment {
public:
    virtual ~YXmlAttachment() = default;
};

struct YXmlAttachmentSlot {
    static constexpr int32_t kHoldsObject = 2;

    int32_t state = 0;
    YXmlAttachment* object = nullptr;
    bool owned = false;

    /// Deletes the object when the slot holds and owns one; the slot ends empty.
    void Release() noexcept {
        if (state == kHoldsObject && object && owned) delete object;
        state = 0;
        object = nullptr;
        owned = false;
    }
    /// Stores an object; with owned the slot deletes it on release.
    void Set(YXmlAttachment* value, bool own) noexcept {
        Release();
        state = kHoldsObject;
        object = value;
        owned = own;
    }
};
