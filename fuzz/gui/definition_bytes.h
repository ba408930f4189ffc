#pragma once
// GUI definitions from fuzz input: every byte pair (op, arg) opens a child element named from a
// list (op below `openBelow`, up to 12 levels), closes the current element (op below
// `closeBelow`), or sets an attribute named from a list to a value picked by op + arg.

#include <cstddef>
#include <cstdint>

#include "core/containers/hashed_name.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace fuzzdefinition {

template <class T, size_t N>
const T& Pick(const T (&list)[N], uint8_t byte) {
    return list[byte % N];
}

template <size_t N, size_t A, size_t V>
void Build(YXmlNode& root, const uint8_t* data, size_t size, const char* const (&names)[N],
           const char* const (&attributes)[A], const char* const (&values)[V], uint8_t openBelow, uint8_t closeBelow) {
    YXmlNode* current = &root;
    int depth = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        if (op < openBelow && depth < 12) {
            current = current->AddChild(YString(Pick(names, arg)));
            ++depth;
        } else if (op < closeBelow && current->Parent() != nullptr) {
            current = current->Parent();
            --depth;
        } else {
            YVariant value;
            value.SetText(YString(Pick(values, static_cast<uint8_t>(op + arg))));
            current->SetAttribute(YHashedName::FromLiteral(Pick(attributes, arg)), value);
        }
    }
}

}  // namespace fuzzdefinition
