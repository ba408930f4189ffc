#pragma once
// For the element tests: XML nodes parsed from inline text, 32-bit TGA resources of given
// pixels, and a style whose package holds them at a chosen scale.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/style/element_image.h"
#include "io/streams/memory_stream.h"
#include "tests/gui/style/style_test_util.h"
#include "tests/xml/xml_test_util.h"

using namespace veltrane;

namespace styletest {

/// The node of the inline XML text.
inline std::unique_ptr<YXmlNode> ParseNode(std::string_view text) {
    auto node = std::make_unique<YXmlNode>();
    YMemoryStream stream;
    xmltest::Fill(stream, text);
    node->ParseText(stream);
    return node;
}

/// A 32-bit TGA, top row first, of the pixels (0xAARRGGBB).
inline std::string TgaOf(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    std::string bytes = Tga(width, height, 0);
    bytes.resize(18);
    for (uint32_t p : pixels)
        bytes += std::string{static_cast<char>(p), static_cast<char>(p >> 8), static_cast<char>(p >> 16),
                             static_cast<char>(p >> 24)};
    return bytes;
}

/// A test style at `scale` (1 unless set) over a package with the resources.
struct ElementStyle {
    explicit ElementStyle(Package package = Package(), double scale = 1.0, bool invert = false) {
        package.AddFonts("Roboto", 12, true);
        if (invert) package.SetInt("InvertColors", 1);
        style.instanceScale = scale;
        style.Use(package);
    }
    TestStyle style;
};

}  // namespace styletest
