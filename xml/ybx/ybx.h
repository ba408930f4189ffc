#pragma once
// YBX, the binary form of an XML tree: the magic 00 'Y' 'B' 'X', then one-byte records ('X' an
// element starts, 'A' an attribute, 'V' the value, '/' an element ends, '~' the root ends) with
// names as zero-terminated Latin-1 bytes and values in YVariant's binary form. The readers and
// writers are members of YXmlNode (xml/dom/xml_node.h); this header holds the format's constants and
// the process-wide switch that makes every save write XML text instead.

#include <cstdint>

namespace veltrane::inline xml {

constexpr uint8_t kYbxMagic[4] = {0x00, 'Y', 'B', 'X'};

/// While on, YXmlNode::SaveYbx and YXmlNode::SaveFile write XML text; loading is not affected.
/// Off at start; the window system sets it from its settings. Any thread.
bool DisableYBX() noexcept;
void SetDisableYBX(bool on) noexcept;

}  // namespace veltrane::inline xml
