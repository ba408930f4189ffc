/*
 * Keeps the folded attribute values of matching children in one text store and finds the children
 * through a hash table with linear probing. The constructor fills both in one pass; a look-up
 * folds its value the same way, hashes it and probes. Slots hold offsets into the store rather
 * than pointers, so the store may reallocate as it grows. Entries are not updated when the tree
 * changes elsewhere.
 */
#include "xml/dom/xml_child_index.h"

#include <cstring>

#include "core/text/text_compare.h"
#include "io/text/variant.h"
#include "xml/dom/xml_names.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

namespace {

// The table's own hash of a key (never stored): four units a step, each step mixed down.
size_t HashOf(std::u16string_view key) {
    // The length seeds the hash. A key of 6 units takes one step of four units, then two single
    // steps.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
    size_t i = 0;
    for (; i + 4 <= key.size(); i += 4) {
        uint64_t w;
        // Copied rather than read through a cast pointer, since the text need not be aligned for
        // 64-bit access.
        std::memcpy(&w, key.data() + i, sizeof w);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    for (; i < key.size(); ++i) h = (h ^ key[i]) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<size_t>(h ^ (h >> 32));
}

// Appends the key of a value: a text's own units are folded where they lie.
void AppendKey(const YVariant& value, std::u16string& out) {
    if (value.GetKind() == YVariant::kText) return AppendTextNoAccentKey(value.Text(), out);
    AppendTextNoAccentKey(value.ToString(), out);
}

// A power of two at least twice `count`.
size_t TableSize(size_t count) {
    // The power of two lets a mask replace the modulo. 8 children give 16 slots, 9 give 32, 100
    // give 256.
    size_t size = 16;
    while (size < count * 2) size *= 2;
    return size;
}

}  // namespace

YXmlChildIndex::YXmlChildIndex(YXmlNode& parent, const YString& name, const YString& attributeName)
    : parent_(parent), name_(name) {
    attributeKey_.Set(attributeName);
    // Sized for every child, matching or not, so the pass below never has to grow the table.
    slots_.resize(TableSize(static_cast<size_t>(parent.ChildCount())));
    for (YXmlNode* child = parent.FirstChild(); child; child = child->NextSibling()) {
        ++g_xmlChildrenVisited;
        if (!XmlNamesEqual(child->ShortName(), name)) continue;
        const YXmlAttribute* attribute = child->Attributes().Find(attributeKey_);
        if (attribute == nullptr) continue;
        // The key is folded straight into the key store and taken back when a child before
        // holds the same value: a later child stays behind the first, as it does for the walk.
        const size_t offset = keys_.size();
        AppendKey(attribute->value, keys_);
        const std::u16string_view key = std::u16string_view(keys_).substr(offset);
        const size_t hash = HashOf(key);
        if (Lookup(key, hash) == nullptr) {
            Place(Slot{hash, offset, key.size(), child});
        } else {
            keys_.resize(offset);
        }
    }
}

YXmlNode* YXmlChildIndex::Lookup(std::u16string_view key, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    // Ends because the table is at most half full, so probing always reaches an empty slot.
    // Entries are never removed singly, so an empty slot proves the key absent.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.child == nullptr) return nullptr;
        if (slot.hash == hash && std::u16string_view(keys_).substr(slot.offset, slot.length) == key) return slot.child;
    }
}

void YXmlChildIndex::Insert(std::u16string_view key, size_t hash, YXmlNode* child) {
    const size_t offset = keys_.size();
    keys_.append(key);
    Place(Slot{hash, offset, key.size(), child});
}

void YXmlChildIndex::Place(const Slot& entry) {
    // With 16 slots the eighth entry still fits; the ninth gives 18 > 16 and doubles the table to
    // 32.
    if ((count_ + 1) * 2 > slots_.size()) {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.child == nullptr) continue;
            // The mask has changed, so each entry is placed anew from its stored hash. Keys are
            // distinct, so no text is compared.
            size_t i = slot.hash & mask;
            while (slots_[i].child != nullptr) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }
    const size_t mask = slots_.size() - 1;
    size_t i = entry.hash & mask;
    while (slots_[i].child != nullptr) i = (i + 1) & mask;
    slots_[i] = entry;
    ++count_;
}

std::u16string YXmlChildIndex::KeyOf(const YVariant& value) { return TextNoAccentKey(value.ToString()); }

void YXmlChildIndex::KeyOf(const YVariant& value, std::u16string& key) {
    key.clear();
    AppendKey(value, key);
}

YXmlNode* YXmlChildIndex::Find(const YVariant& value) { return Find(KeyOf(value)); }

YXmlNode* YXmlChildIndex::Find(const std::u16string& key) {
    YXmlNode* child = Lookup(key, HashOf(key));
    // Called for its effect on the child's attribute cache; the result is not needed.
    if (child != nullptr) child->HasAttribute(attributeKey_);
    return child;
}

YXmlNode* YXmlChildIndex::GetOrAdd(const YVariant& value) { return GetOrAdd(KeyOf(value), value); }

// The key must be KeyOf(value): the child is stored with the value but indexed under the key, and
// nothing here compares the two.
YXmlNode* YXmlChildIndex::GetOrAdd(const std::u16string& key, const YVariant& value) {
    if (YXmlNode* child = Find(key)) return child;
    YXmlNode* child = parent_.AddChild(name_);
    child->SetAttribute(attributeKey_, value);
    Insert(key, HashOf(key), child);
    return child;
}

}  // namespace veltrane::inline xml
