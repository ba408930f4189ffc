#pragma once
// For the style tests: packages built in memory (definition attributes and children, TGA, JPEG,
// mask and font resources), a concrete style over the style base with fixed borders and caption
// heights, and a test root whose system font folder holds Roboto.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui/style/plain_style.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace styletest {

YString Y(const std::string& utf8);
std::string U8(const YString& text);

/// A package: the definition root's attributes, its children (built by the caller on `root`)
/// and resources by id.
struct Package {
    Package();
    ~Package();
    Package(Package&&) = default;
    Package& operator=(Package&&) = default;
    YXmlNode& Root() { return *root; }
    /// Adds the seven required fonts (and "large4" when asked), each with the given face.
    void AddFonts(const char* family, double height, bool withLarge4);
    void Set(const char* name, const YString& value);
    void SetInt(const char* name, int32_t value);
    /// The library's bytes.
    std::string Bytes() const;

    std::unique_ptr<YXmlNode> root;
    std::map<std::string, std::string> resources;
};

/// A 32-bit TGA of the size filled with one colour.
std::string Tga(int32_t width, int32_t height, uint32_t colour);
/// A "MASK" stream of the size filled with one value.
std::string Mask(int32_t width, int32_t height, uint8_t value);
std::string Deflate(const std::string& bytes);

/// The plain style with caption heights (10 per caption type) and borders (2, 3 unless set).
class TestStyle : public YPlainStyle {
public:
    int32_t GetCaptionHeight(int32_t, int32_t captionType, bool) override { return 10 * captionType; }
    YPixelPoint GetBorderSize(int32_t contentType, int32_t client) override {
        return borders.count({contentType, client}) ? borders[{contentType, client}] : YPixelPoint{2, 3};
    }

    /// Loads the package and reads the definition.
    void Use(const Package& package);

    std::map<std::pair<int32_t, int32_t>, YPixelPoint> borders;
};

/// Puts back the style image tables that were installed when it was made: a test that installs
/// tables of its own must not leave the process's shared tables blank for the tests after it.
class StyleImageTablesScope {
public:
    StyleImageTablesScope() : previous_(StyleImageTables()) {}
    ~StyleImageTablesScope() { SetStyleImageTables(previous_); }
    StyleImageTablesScope(const StyleImageTablesScope&) = delete;
    StyleImageTablesScope& operator=(const StyleImageTablesScope&) = delete;

private:
    YStyleImageTables previous_;
};

/// Starts the font library with Roboto Regular in the system font folder of a test root of this
/// process's own; ends it after the fixture's styles are gone (their fonts hold faces).
class StyleTest : public ::testing::Test {
protected:
    StyleTest();
    ~StyleTest() override;
};

}  // namespace styletest
