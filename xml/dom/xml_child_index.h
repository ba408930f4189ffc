#pragma once
// Children of one node looked up by the text of an attribute in constant time, for readers that
// join two long lists (a catalogue and its settings) where a walk per lookup would grow with the
// square of their length.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/base/ystring.h"

namespace veltrane::inline io {
class YVariant;
}

namespace veltrane::inline xml {

class YXmlNode;

/// The children of `parent` named `name` (compared as XmlNamesEqual does), keyed by their
/// attribute `attributeName` as FindSubItemWithAttribute compares it with a text (ignoring
/// accents): built in one pass, and where several children share a value the first one wins, as
/// with the walk. Borrows the parent; children added through GetOrAdd are indexed, children
/// added or renamed another way are not, and removing an indexed child leaves its entry dangling,
/// so the index lives only as long as the parent's list stays as it was. One thread.
class YXmlChildIndex {
public:
    YXmlChildIndex(YXmlNode& parent, const YString& name, const YString& attributeName);

    /// What parent.FindSubItemWithAttribute(name, attributeName, value) gives for a text value;
    /// the match's attribute is left in its attribute cache the same way.
    YXmlNode* Find(const YVariant& value);
    /// Find, else a new last child with the name and the attribute, indexed from now on (what
    /// GetOrAddSubItemWithAttribute does).
    YXmlNode* GetOrAdd(const YVariant& value);

    /// The key a value is indexed under, for a reader that looks one value up in several
    /// indexes: Find(KeyOf(value)) is Find(value), GetOrAdd(KeyOf(value), value) GetOrAdd(value).
    static std::u16string KeyOf(const YVariant& value);
    /// The same written into `key`, whose storage a reader reuses for every value.
    static void KeyOf(const YVariant& value, std::u16string& key);
    YXmlNode* Find(const std::u16string& key);
    YXmlNode* GetOrAdd(const std::u16string& key, const YVariant& value);

private:
    // One indexed child: the hash of its key, where the key lies in keys_, and the child (null in
    // an empty slot).
    struct Slot {
        size_t hash = 0;
        size_t offset = 0;
        size_t length = 0;
        YXmlNode* child = nullptr;
    };
    YXmlNode* Lookup(std::u16string_view key, size_t hash) const;
    /// Indexes a child under a key not indexed yet.
    void Insert(std::u16string_view key, size_t hash, YXmlNode* child);
    /// Links a slot whose key lies in keys_ already into the table.
    void Place(const Slot& entry);

    YXmlNode& parent_;
    YString name_;
    YHashedName attributeKey_;
    // The keys one after the other and an open-addressed table over them, at most half full: a
    // lookup reads a slot and one run of text, and the index frees two blocks, however long.
    std::u16string keys_;
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

}  // namespace veltrane::inline xml
