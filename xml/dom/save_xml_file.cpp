#include "xml/dom/save_xml_file.h"

#include "io/files/whole_file_writer.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

void SaveXmlFile(const YXmlNode& node, const YString& path, bool compressed) {
    YMemoryStream text;
    node.Save(text, compressed, false);
    WriteWholeFile(path, text.Data(), text.GetSize());
}

}  // namespace veltrane::inline xml
