#pragma once
// Attribute access that the readers of definitions and saved state share: the widgets', the
// catalogue's and the install runs'.

#include <cstdint>

#include "core/base/number_text.h"
#include "core/containers/hashed_name.h"
#include "io/text/variant.h"
#include "xml/dom/xml_attribute.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

namespace widgetxml {

/// The attribute's value, or null when the node has none.
inline YVariant* Find(YXmlNode& node, const YHashedName& name) {
    return node.HasAttribute(name) ? &node.GetAttribute() : nullptr;
}
inline YVariant* Find(YXmlNode& node, const char* name) { return Find(node, YHashedName::FromLiteral(name)); }

// The same by a name hashed once, for readers and writers that touch the same names per record.
inline void SetInt(YXmlNode& node, const YHashedName& name, int32_t value) {
    YVariant v;
    v.SetInt32(value);
    node.SetAttribute(name, v);
}

inline void SetInt8(YXmlNode& node, const YHashedName& name, int8_t value) {
    YVariant v;
    v.SetInt8(value);
    node.SetAttribute(name, v);
}

inline void SetText(YXmlNode& node, const YHashedName& name, const YString& text) {
    YVariant v;
    v.SetText(text);
    node.SetAttribute(name, v);
}

/// Whether `held` is already `value` as an integer: the same integer kind and number (so that
/// assigning it would change nothing).
inline bool SameInteger(const YVariant& held, const YVariant& value) {
    return held.GetKind() == value.GetKind() && held.GetKind() <= YVariant::kInt8 && held.ToInt64() == value.ToInt64();
}

/// The first attribute of each name (null where the node has none) in one walk over the node's
/// attributes, matched as every lookup matches (hash, then the spelling ignoring case and
/// accents); a name given twice finds the same attribute. At most 16 names.
inline void FindAttributes(YXmlNode& node, const YHashedName* const* names, int32_t count, YXmlAttribute** found) {
    constexpr int32_t kMost = 16;
    const int32_t searched = count < kMost ? count : kMost;
    uint32_t hashes[kMost];
    for (int32_t i = 0; i < searched; ++i) {
        hashes[i] = names[i]->Hash();
        found[i] = nullptr;
    }
    int32_t left = searched;
    for (YXmlAttribute* attribute = node.Attributes().First(); attribute && left > 0; attribute = attribute->next) {
        const uint32_t hash = attribute->name.Hash();
        for (int32_t i = 0; i < searched; ++i) {
            if (hashes[i] != hash || found[i] != nullptr) continue;
            // The same literal is the same name; anything else is compared.
            const char* literal = names[i]->Name().BorrowedBytes();
            const bool sameLiteral = literal != nullptr && attribute->name.Name().BorrowedBytes() == literal &&
                                     attribute->name.Name().Length() == names[i]->Name().Length();
            if (!sameLiteral && CompareHashedName(attribute->name, *names[i]) != 0) continue;
            found[i] = attribute;
            --left;
        }
    }
}

/// What SetAttribute(names[i], values[i]) does for each i in turn, in one walk over the node's
/// attributes: the first attribute of each name takes its value (the last given for a name given
/// twice), and the names the node lacks are appended in their order. At most 16 names. An
/// attribute that holds the integer already is left as it is. An attribute whose name is spelled
/// exactly as a given literal name takes that name's storage (the same text, borrowed), so that
/// the next call, the writers and the digest read it without a copy of the units. `found` is
/// what FindAttributes gave for these names, the node unchanged since.
inline void SetFoundAttributes(YXmlNode& node, const YHashedName* const* names, const YVariant* values, int32_t count,
                               YXmlAttribute* const* found) {
    constexpr int32_t kMost = 16;
    for (int32_t i = 0; i < count && i < kMost; ++i) {
        YXmlAttribute* attribute = found[i];
        if (attribute == nullptr) continue;
        if (names[i]->Name().BorrowedBytes() != nullptr && attribute->name.Name().BorrowedBytes() == nullptr &&
            SameSpelling(attribute->name, *names[i]))
            attribute->name = *names[i];
        if (!SameInteger(attribute->value, values[i])) attribute->value = values[i];
    }
    // The walk saw every attribute, so a name not found is appended at once, without the search
    // SetAttribute would make again; a name given twice is set where its first was appended.
    for (int32_t i = 0; i < count; ++i) {
        if (i < kMost && found[i] != nullptr) continue;
        bool repeated = i >= kMost;
        for (int32_t j = 0; j < i && !repeated; ++j) repeated = CompareHashedName(*names[j], *names[i]) == 0;
        if (repeated) {
            node.SetAttribute(*names[i], values[i]);
            continue;
        }
        YXmlAttribute* attribute = YXmlAttribute::CreateNamed(*names[i]);
        try {
            attribute->value = values[i];
        } catch (...) {
            YXmlAttribute::Destroy(attribute);
            throw;
        }
        node.Attributes().Append(attribute);
    }
}

/// SetFoundAttributes after its own FindAttributes.
inline void SetAttributes(YXmlNode& node, const YHashedName* const* names, const YVariant* values, int32_t count) {
    YXmlAttribute* found[16];
    FindAttributes(node, names, count, found);
    SetFoundAttributes(node, names, values, count, found);
}

/// Whether the text is the integer as the writers write it: its decimal digits, a '-' before a
/// negative one, nothing else.
inline bool SpellsInteger(const YShortString& text, int32_t value) {
    if (value >= 0 && value <= 9) {  // one digit, as a flag is
        if (text.Length() != 1) return false;
        const char16_t digit = static_cast<char16_t>(u'0' + value);
        if (const char16_t* units = text.Units()) return units[0] == digit;
        return static_cast<unsigned char>(text.BorrowedBytes()[0]) == digit;
    }
    char16_t digits[kMaxNumberDigits + 2];
    char16_t* end = digits + kMaxNumberDigits + 2;
    const int32_t n = FormatSignedDigits(end, value, 10, 0, u' ');
    return SameUnits(text, end - n, n);
}

/// True when setting these values (SetFoundAttributes) would change nothing that is read or
/// written of the element: each of the first `intCount` holds its integer of `ints`, as an 8-bit
/// integer or as a text that spells it exactly (as a file read holds it), and the one after them
/// holds `text` as text, each found under the name's own storage when that is a literal.
inline bool HoldInt8sAndText(const YHashedName* const* names, YXmlAttribute* const* found, const int8_t* ints,
                             int32_t intCount, const YString& text) {
    for (int32_t i = 0; i <= intCount; ++i) {
        if (found[i] == nullptr) return false;
        const char* literal = names[i]->Name().BorrowedBytes();
        if (literal != nullptr && found[i]->name.Name().BorrowedBytes() != literal) return false;
    }
    for (int32_t i = 0; i < intCount; ++i) {
        const YVariant& held = found[i]->value;
        const bool same = held.GetKind() == YVariant::kInt8
                              ? held.ToInt64() == ints[i]
                              : held.GetKind() == YVariant::kText && SpellsInteger(held.Text(), ints[i]);
        if (!same) return false;
    }
    const YVariant& held = found[intCount]->value;
    return held.GetKind() == YVariant::kText && SameUnits(held.Text(), text);
}

inline void SetInt(YXmlNode& node, const char* name, int32_t value) {
    YVariant v;
    v.SetInt32(value);
    node.SetAttribute(YHashedName::FromLiteral(name), v);
}

inline void SetInt8(YXmlNode& node, const char* name, int8_t value) {
    YVariant v;
    v.SetInt8(value);
    node.SetAttribute(YHashedName::FromLiteral(name), v);
}

inline void SetText(YXmlNode& node, const char* name, const YString& text) {
    YVariant v;
    v.SetText(text);
    node.SetAttribute(YHashedName::FromLiteral(name), v);
}

}  // namespace widgetxml

}  // namespace veltrane::inline xml
