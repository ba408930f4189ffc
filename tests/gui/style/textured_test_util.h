#pragma once
// For the textured-style tests: packages the textured style reads whole (fonts and the list
// check-box icons), and their element and image nodes.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/control/control.h"
#include "gui/style/textured_style.h"
#include "tests/gui/style/element_test_util.h"
#include "tests/gui/style/style_test_util.h"

using namespace veltrane;

namespace texturedtest {

using styletest::Package;

/// Fonts, the three "controlcheckbox" icons, and "Resize" when not 1.
Package Minimal(double resize = 1.0);
/// The root's child of that name (added when missing).
YXmlNode& Element(Package& package, const char* name);
/// The node's child of that name (added when missing).
YXmlNode& Child(YXmlNode& node, const char* name);
void Set(YXmlNode& node, const char* name, int32_t value);
void SetText(YXmlNode& node, const char* name, const char* value);
/// An "image" node with the id under the set node's "normal" state (or the state named).
YXmlNode& AddImage(YXmlNode& set, const char* id, const char* state = "normal");
/// A solid TGA resource of the size under the id.
void AddTga(Package& package, const char* id, int32_t width, int32_t height, uint32_t colour = 0xFF808080);
/// Loads the package into the style and reads its definition.
void Load(YBaseStyle& style, const Package& package);

/// Counts its arrangements: a layout that runs reaches it.
class ArrangeCounter : public YPlainControl {
public:
    explicit ArrangeCounter(YControl* parent) : YPlainControl(parent, "counter") {}
    void Arrange() override {
        ++arranged;
        YPlainControl::Arrange();
    }
    int32_t arranged = 0;
};

/// What the error report hook was handed since the last clear; KeepReport is the hook.
std::vector<std::string>& Reports();
void KeepReport(const YString& text);

}  // namespace texturedtest
