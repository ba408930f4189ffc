/*
 * Saving and loading both delegate to the node itself, so the container code never handles the
 * document's form.
 */
#include "xml/archive/archive_definition.h"

#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

void SaveArchiveDefinition(const YXmlNode& root, YStream& stream) { root.SaveYbx(stream, true); }

void LoadArchiveDefinition(YXmlNode& root, YStream& stream) { root.Load(stream); }

}  // namespace veltrane::inline xml
