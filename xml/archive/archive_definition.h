#pragma once
// How the definition document of an archive is stored: kept in one place, so that the document's
// form can change without touching the container code.

namespace veltrane::inline io {
class YStream;
}

namespace veltrane::inline xml {

class YXmlNode;

/// Writes the document (compressed) at the stream's position.
void SaveArchiveDefinition(const YXmlNode& root, YStream& stream);
/// Replaces the node's content with the document at the stream's position; throws YException.
void LoadArchiveDefinition(YXmlNode& root, YStream& stream);

}  // namespace veltrane::inline xml
