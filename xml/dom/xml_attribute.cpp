/*
 * Creates attributes in one shared pool and links them into lists that own them. The creators
 * return an attribute with null links, Append hands it to a list, and Remove or Clear takes it out
 * again. Creating can throw but linking cannot, so a failed creation never leaves a half-linked
 * attribute. Remove and Clear also empty the owner's cache, which would otherwise point at an
 * attribute that is gone.
 */
#include "xml/dom/xml_attribute.h"

#include <new>

#include "xml/dom/locked_pool.h"

namespace veltrane::inline xml {

namespace {

LockedPool& AttributePool() {
    // Never destroyed: attributes of static trees may still go back to it during exit.
    static LockedPool* pool = new LockedPool(sizeof(YXmlAttribute), 1048576, 8 * sizeof(YXmlAttribute));
    return *pool;
}

}  // namespace

void* AllocAttributeNode() { return AttributePool().Allocate(); }
void FreeAttributeNode(void* storage) noexcept { AttributePool().Free(storage); }

// A new attribute whose name and value `fill` sets; nothing leaks when that throws.
template <typename Fill>
YXmlAttribute* YXmlAttribute::Make(Fill&& fill) {
    auto* attribute = new (AllocAttributeNode()) YXmlAttribute;  // the members initialise themselves
    try {
        fill(*attribute);
    } catch (...) {
        // The object is fully constructed here, so Destroy may run its destructor before the
        // storage goes back.
        Destroy(attribute);
        throw;
    }
    return attribute;
}

YXmlAttribute* YXmlAttribute::Create(const YString& name, const YVariant& value) {
    return Make([&](YXmlAttribute& a) {
        a.name.Set(name);
        a.value = value;
    });
}

YXmlAttribute* YXmlAttribute::CreateText(const YString& name, const YString& text) {
    return Make([&](YXmlAttribute& a) {
        a.name.Set(name);
        a.value.SetText(text);
    });
}

YXmlAttribute* YXmlAttribute::CreateText(const char16_t* name, int32_t nameLength, const char16_t* text,
                                         int32_t textLength) {
    return Make([&](YXmlAttribute& a) {
        a.name.Set(name, nameLength);
        a.value.SetText(text, textLength);
    });
}

YXmlAttribute* YXmlAttribute::CreateText(const YHashedName& name, const char16_t* text, int32_t textLength) {
    YXmlAttribute* attribute = CreateNamed(name);  // the name copied once, its hash with it
    try {
        attribute->value.SetText(text, textLength);
    } catch (...) {
        Destroy(attribute);
        throw;
    }
    return attribute;
}

YXmlAttribute* YXmlAttribute::Create(const YHashedName& name, const YVariant& value) {
    // Goes through a plain string, so the hash is computed again; CreateNamed copies the name
    // together with its hash.
    return Create(YString(name.Name()), value);
}

YXmlAttribute* YXmlAttribute::CreateNamed(const YHashedName& name) {
    void* storage = AllocAttributeNode();
    try {
        return new (storage) YXmlAttribute(name);
    } catch (...) {
        // The constructor threw, so no object exists: only the raw storage goes back, and no
        // destructor may run on it.
        FreeAttributeNode(storage);
        throw;
    }
}

// Does not unlink: an attribute still in a list must leave it through Remove, or its neighbours
// keep pointers to freed storage.
void YXmlAttribute::Destroy(YXmlAttribute* attribute) noexcept {
    if (!attribute) return;
    attribute->~YXmlAttribute();
    FreeAttributeNode(attribute);
}

YXmlAttributeList::YXmlAttributeList(const YXmlAttributeList& other) {
    try {
        for (const YXmlAttribute* attribute = other.first_; attribute; attribute = attribute->next)
            Append(YXmlAttribute::Create(attribute->name, attribute->value));
    } catch (...) {
        // The destructor does not run for a list whose constructor threw, so the copies made so
        // far are freed here.
        Clear();
        throw;
    }
}

void YXmlAttributeList::Append(YXmlAttribute* attribute) noexcept {
    attribute->previous = last_;
    attribute->next = nullptr;
    if (last_) {
        last_->next = attribute;
    } else {
        first_ = attribute;
    }
    last_ = attribute;
    ++count_;
}

void YXmlAttributeList::AppendAll(YXmlAttributeList& other) noexcept {
    // Appending a list to itself would tie its tail to its own head and then empty it.
    if (&other == this || !other.first_) return;
    other.first_->previous = last_;
    if (last_) {
        last_->next = other.first_;
    } else {
        first_ = other.first_;
    }
    last_ = other.last_;
    // Splices without visiting the attributes: a list of 2 taking one of 3 counts 5. The other
    // list's attachment stays where it is.
    count_ += other.count_;
    other.first_ = other.last_ = nullptr;
    other.count_ = 0;
}

// The attribute must belong to this list, which is not checked; another list's attribute would
// upset the ends and the count.
void YXmlAttributeList::Remove(YXmlAttribute* attribute, bool keep) noexcept {
    if (!attribute) return;
    if (ownerCache_ && *ownerCache_ == attribute) *ownerCache_ = nullptr;
    if (attribute->previous) {
        attribute->previous->next = attribute->next;
    } else {
        first_ = attribute->next;
    }
    if (attribute->next) {
        attribute->next->previous = attribute->previous;
    } else {
        last_ = attribute->previous;
    }
    attribute->previous = attribute->next = nullptr;
    --count_;
    if (!keep) YXmlAttribute::Destroy(attribute);
}

YXmlAttribute* YXmlAttributeList::Find(const YHashedName& name) const noexcept {
    for (YXmlAttribute* attribute = first_; attribute; attribute = attribute->next) {
        if (attribute->name.Hash() == name.Hash() && CompareHashedName(attribute->name, name) == 0) return attribute;
    }
    return nullptr;
}

void YXmlAttributeList::Clear() noexcept {
    if (ownerCache_) *ownerCache_ = nullptr;
    YXmlAttribute* attribute = first_;
    first_ = last_ = nullptr;
    count_ = 0;
    while (attribute) {
        // Read before Destroy, which ends the attribute's lifetime and its links.
        YXmlAttribute* next = attribute->next;
        YXmlAttribute::Destroy(attribute);
        attribute = next;
    }
    attachment_.Release();
}

void YXmlAttributeList::Assign(const YXmlAttributeList& other) {
    // Without this, Clear would destroy the attributes about to be copied. If a later copy throws,
    // the list keeps those already appended, and its former content is gone.
    if (&other == this) return;
    Clear();
    for (const YXmlAttribute* attribute = other.first_; attribute; attribute = attribute->next)
        Append(YXmlAttribute::Create(attribute->name, attribute->value));
}

}  // namespace veltrane::inline xml
