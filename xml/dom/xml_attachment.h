#pragma once
// The attachment slots of XML nodes and attribute lists: room for one object that the node may
// own. Nothing in the framework fills them yet; releasing a slot deletes an owned object.

#include <cstdint>
#include <memory>

namespace veltrane::inline xml {

/// Base of an object kept in an attachment slot.
class YXmlAttachment {
public:
    virtual ~YXmlAttachment() = default;
};

struct YXmlAttachmentSlot {
    static constexpr int32_t kHoldsObject = 2;

    int32_t state = 0;
    YXmlAttachment* object = nullptr;       // the held object, owned or borrowed
    std::unique_ptr<YXmlAttachment> owned;  // set when the slot owns the object

    /// Deletes the object when the slot owns one; the slot ends empty.
    void Release() noexcept {
        owned.reset();
        state = 0;
        object = nullptr;
    }
    /// Stores a borrowed object: it must outlive the slot's use, the slot never deletes it.
    void Set(YXmlAttachment* value) noexcept {
        Release();
        state = kHoldsObject;
        object = value;
    }
    /// Stores an object the slot owns from now on and deletes on release.
    void Set(std::unique_ptr<YXmlAttachment> value) noexcept {
        Release();
        state = kHoldsObject;
        object = value.get();
        owned = std::move(value);
    }
};

}  // namespace veltrane::inline xml
