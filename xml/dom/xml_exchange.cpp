/*
 * Reads and changes the preset mark at the root, so all nodes of a tree share one answer. Each
 * call climbs the parent links.
 */
#include "xml/dom/xml_exchange.h"

namespace veltrane::inline xml {

namespace {
constexpr uint8_t kPresetDocument = 0x01;

const YXmlNode& RootOf(const YXmlNode& node) {
    const YXmlNode* n = &node;
    while (n->Parent()) n = n->Parent();
    return *n;
}
}  // namespace

bool IsPresetDocument(const YXmlNode& node) { return (RootOf(node).Marks() & kPresetDocument) != 0; }

void SetPresetDocument(YXmlNode& node, bool preset) {
    YXmlNode& root = const_cast<YXmlNode&>(RootOf(node));
    const uint8_t marks = root.Marks();
    // Other marks survive: clearing turns 0x05 into 0x04.
    root.SetMarks(static_cast<uint8_t>(preset ? marks | kPresetDocument : marks & ~kPresetDocument));
}

}  // namespace veltrane::inline xml
