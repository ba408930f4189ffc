/*
 * Saves a node tree as YBX; reading goes through the node's Load.
 */
#include "xml/archive_definition.h"

#include "xml/xml_node.h"

void SaveArchiveDefinition(const YXmlNode& root, YStream& stream) { root.SaveYbx(stream, true); }

void LoadArchiveDefinition(YXmlNode& root, YStream& stream) { root.Load(stream); }
