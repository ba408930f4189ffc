// The XML text reader on arbitrary bytes: loading a tree, and the parser in text mode. A tree
// that loads is written back and read again.

#include <cstddef>
#include <cstdint>

#include "core/base/exception.h"
#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"
#include "xml/text/xml_parser.h"

using namespace veltrane;

namespace {

class Ignore : public YXmlParseCallbacks {
public:
    bool OnElement(const YString&, YXmlAttributeList&, bool) override { return false; }
    bool OnText(const YString&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        YMemoryStream input;
        input.Write(data, static_cast<int64_t>(size));
        input.Seek(0, 0);
        YXmlNode root;
        root.ParseText(input);
        YMemoryStream output;
        root.Save(output, false, (size & 1) != 0);
        output.Seek(0, 0);
        YXmlNode again;
        again.ParseText(output);
    } catch (const YException&) {
    }
    try {
        Ignore callbacks;
        YXmlParser parser(YString::FromLatin1(std::string_view(reinterpret_cast<const char*>(data), size)));
        parser.Parse(callbacks);
    } catch (const YException&) {
    }
    return 0;
}
