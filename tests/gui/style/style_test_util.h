#pragma once
// For the style tests: packages built in memory (definition attributes and children, TGA, JPEG,
// mask and font resources), a concrete style over the style base with fixed borders and caption
// heights, and a test root whose system font folder holds Roboto.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gui/style/base_style.h"
#include "xml/dom/xml_node.h"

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

/// The style base with every definition-format operation answered plainly.
class TestStyle : public YBaseStyle {
public:
    void GetServiceInfo(YStyleServiceInfo& info) override { info.name = "TestStyle"; }
    bool PaintBackground(YControl&, YDrawer&) override { return true; }
    double TrackerPositionToValue(YControl&, int32_t) override { return 0; }
    YPixelRect GetTrackerRect(YControl&) override { return {}; }
    YPixelRect GetVTrackerRect(YControl&) override { return {}; }
    bool HandleScrollBarMouse(YControl&, InputEvent&) override { return false; }
    int32_t HitTestScrollBar(YControl&, YPixelPoint) override { return 0; }
    void PaintItemCheckBox(YControl&, YDrawer&, uint32_t, const YPixelRect&) override {}
    void PaintItemBackground(YControl&, YDrawer&, const YPixelRect&, uint32_t) override {}
    void PaintExpandBox(YControl&, YDrawer&, const YPixelRect&, bool) override {}
    void PaintTreeLine(YControl&, YDrawer&, YPixelPoint, YPixelPoint) override {}
    void PaintTab(YControl&, YDrawer&, const YPixelRect&, uint32_t) override {}
    void PaintMenuBarItem(YControl&, YDrawer&, const YPixelRect&, uint32_t, bool) override {}
    void PaintSplitter(YControl&, YDrawer&, const YPixelRect&, uint32_t) override {}
    int32_t GetCaptionHeight(int32_t, int32_t captionType, bool) override { return 10 * captionType; }
    YPixelPoint GetBorderSize(int32_t contentType, int32_t client) override {
        return borders.count({contentType, client}) ? borders[{contentType, client}] : YPixelPoint{2, 3};
    }

    /// Loads the package and reads the definition.
    void Use(const Package& package);

    std::map<std::pair<int32_t, int32_t>, YPixelPoint> borders;
};

/// Starts the font library with Roboto Regular in the system font folder of a test root of this
/// process's own; ends it afterwards.
class StyleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace styletest
