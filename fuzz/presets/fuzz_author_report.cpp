// The author report over random information texts: the input is cut at zero bytes into the
// "info" of presets, the first byte of each piece choosing how deep in sub-folders it lies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/containers/hashed_name.h"
#include "core/text/utf8_codec.h"
#include "io/text/variant.h"
#include "presets/window/author_report.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YXmlNode root(YString("Synthpresets"));
    std::vector<YXmlNode*> path{&root};
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < input.size();) {
        size_t end = input.find('\0', start);
        if (end == std::string::npos) end = input.size();
        const std::string piece = input.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        const size_t depth = static_cast<unsigned char>(piece[0]) % 4;
        path.resize(std::min(path.size(), depth + 1));
        while (path.size() < depth + 1) path.push_back(path.back()->AddChild(YString("Directory")));
        YXmlNode* preset = path.back()->AddChild(YString(piece[0] & 0x10 ? "PRESET" : "preset"));
        YVariant info;
        info.SetText(FromNative(piece.substr(1)));
        preset->SetAttribute(YHashedName::FromLiteral("info"), info);
    }
    (void)MakeAuthorReport(root);
    return 0;
}
