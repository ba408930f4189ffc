#pragma once
#include "core/base/ystring.h"

namespace veltrane::inline xml {

class YXmlNode;

/// Writes the node as an XML text file with the UTF-8 declaration (zlib-compressed when asked)
/// through the whole-file writer: the old file stays whole until the new one is complete.
/// Throws YException.
void SaveXmlFile(const YXmlNode& node, const YString& path, bool compressed);

}  // namespace veltrane::inline xml
