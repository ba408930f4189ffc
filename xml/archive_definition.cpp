#include "xml/archive_definition.h"

#include "xml/xml_node.h"

// zlib-compressed XML text; the loader reads it compressed or plain.
void SaveArchiveDefinition(const YXmlNode& root, YStream& stream) { root.Save(stream, true, true); }

void LoadArchiveDefinition(YXmlNode& root, YStream& stream) { root.LoadText(stream); }
