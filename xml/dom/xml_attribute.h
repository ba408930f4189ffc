#pragma once
// XML attributes: one attribute from the attribute pool, and a node's ordered attribute list.

#include <cstdint>

#include "core/containers/hashed_name.h"
#include "io/text/variant.h"
#include "xml/dom/xml_attachment.h"

namespace veltrane::inline xml {

/// One attribute. Always lives in the attribute pool: make it with Create, end it with Destroy
/// (or through the list that holds it).
struct YXmlAttribute {
    YXmlAttribute* previous = nullptr;
    YXmlAttribute* next = nullptr;
    YHashedName name;
    YVariant value;

    /// A new unlinked attribute from the pool; the hash is computed from the stored name.
    static YXmlAttribute* Create(const YString& name, const YVariant& value);
    static YXmlAttribute* Create(const YHashedName& name, const YVariant& value);
    /// A new unlinked attribute holding a copy of the name with its hash and an empty value
    /// (what a reader makes before it reads the value in place).
    static YXmlAttribute* CreateNamed(const YHashedName& name);
    /// The same with a text value (what the parser makes).
    static YXmlAttribute* CreateText(const YString& name, const YString& text);
    static YXmlAttribute* CreateText(const char16_t* name, int32_t nameLength, const char16_t* text, int32_t textLength);
    /// The same with a copy of a name already hashed (what the parser makes of a repeated name).
    static YXmlAttribute* CreateText(const YHashedName& name, const char16_t* text, int32_t textLength);
    /// Destroys the attribute and gives its storage back to the pool. Null is ignored.
    static void Destroy(YXmlAttribute* attribute) noexcept;

private:
    YXmlAttribute() = default;
    explicit YXmlAttribute(const YHashedName& n) : name(n) {}
    ~YXmlAttribute() = default;
    template <typename Fill>
    static YXmlAttribute* Make(Fill&& fill);
};

/// Storage for one attribute from the process-wide attribute pool (any thread).
void* AllocAttributeNode();
void FreeAttributeNode(void* storage) noexcept;

/// A doubly linked list of attributes in the order they were added. Owns its attributes.
/// Names need not be unique; look-ups find the first match. One thread at a time.
class YXmlAttributeList {
public:
    YXmlAttributeList() noexcept = default;
    /// Copies every attribute (name, hash and value) in order; the attachment is not copied.
    YXmlAttributeList(const YXmlAttributeList& other);
    YXmlAttributeList& operator=(const YXmlAttributeList&) = delete;
    ~YXmlAttributeList() { Clear(); }

    YXmlAttribute* First() const noexcept { return first_; }
    YXmlAttribute* Last() const noexcept { return last_; }
    int32_t Count() const noexcept { return count_; }

    /// Takes ownership of an unlinked attribute and links it at the end.
    void Append(YXmlAttribute* attribute) noexcept;
    /// Moves every attribute of other, in order, to the end of this list; other ends empty.
    void AppendAll(YXmlAttributeList& other) noexcept;
    /// Unlinks the attribute; unless keep is true it is destroyed. With keep the caller owns it.
    /// The owning node's attribute cache is emptied when it pointed at the attribute.
    void Remove(YXmlAttribute* attribute, bool keep) noexcept;
    /// The first attribute whose name matches (hash first, then the text ignoring case and
    /// accents), or null.
    YXmlAttribute* Find(const YHashedName& name) const noexcept;
    /// Destroys every attribute and releases the attachment; empties the owner's cache.
    void Clear() noexcept;
    /// Clear, then copies of other's attributes in order.
    void Assign(const YXmlAttributeList& other);

private:
    friend class YXmlNode;

    YXmlAttribute* first_ = nullptr;
    YXmlAttribute* last_ = nullptr;
    int32_t count_ = 0;
    YXmlAttachmentSlot attachment_;
    YXmlAttribute** ownerCache_ = nullptr;  // the attribute cache of the node that holds the list
};

/// Empties an array of attribute pointers: unless keep is true each attribute is destroyed;
/// every slot becomes null and the count 0; the storage is freed when asked.
template <typename Array>
void ClearAttributeArray(Array& array, bool keep, bool releaseStorage) {
    for (auto& attribute : array) {
        if (attribute && !keep) YXmlAttribute::Destroy(attribute);
        attribute = nullptr;
    }
    array.clear();
    if (releaseStorage) array.shrink_to_fit();
}

}  // namespace veltrane::inline xml
