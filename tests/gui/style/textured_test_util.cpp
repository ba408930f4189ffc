/*
 * Builds style packages in memory for tests and feeds them to a style. Minimal makes the base
 * package, the node helpers edit its definition tree, and AddTga adds pictures beside it. Load
 * then turns the package into bytes and has the style read those, so an edit made after Load does
 * not reach the style. Reports holds state that outlives a single test.
 */
#include "tests/gui/style/textured_test_util.h"

#include "core/containers/hashed_name.h"
#include "io/streams/memory_stream.h"
#include "io/text/variant.h"

using namespace veltrane;

namespace texturedtest {
namespace {

YHashedName Name(const char* text) {
    YHashedName name;
    name.Set(YString(text));
    return name;
}

}  // namespace

Package Minimal(double resize) {
    Package package;
    package.AddFonts("Roboto", 12, true);
    YXmlNode& icons = Element(package, "controlcheckbox");
    const char* names[3][2] = {{"iconon", "checkon"}, {"iconoff", "checkoff"}, {"icongrayed", "checkgrayed"}};
    for (auto& [attribute, id] : names) {
        SetText(icons, attribute, id);
        package.resources[id] = styletest::Mask(13, 13, 200);
    }
    // At 1.0 no "Resize" attribute is written at all, so the default package leaves the style to
    // its own scale.
    if (resize != 1.0) {
        YVariant v;
        v.SetDouble(resize);
        package.Root().SetAttribute(Name("Resize"), v);
    }
    return package;
}

YXmlNode& Element(Package& package, const char* name) { return *package.Root().GetOrAddSubItem(name); }

YXmlNode& Child(YXmlNode& node, const char* name) { return *node.GetOrAddSubItem(name); }

void Set(YXmlNode& node, const char* name, int32_t value) {
    YVariant v;
    v.SetInt32(value);
    node.SetAttribute(Name(name), v);
}

void SetText(YXmlNode& node, const char* name, const char* value) {
    YVariant v;
    v.SetText(YString(value));
    node.SetAttribute(Name(name), v);
}

YXmlNode& AddImage(YXmlNode& set, const char* id, const char* state) {
    // Child reuses a state node already there, so images added for the same state gather under one
    // node.
    YXmlNode* image = Child(set, state).AddChild("image");
    SetText(*image, "id", id);
    return *image;
}

void AddTga(Package& package, const char* id, int32_t width, int32_t height, uint32_t colour) {
    package.resources[id] = styletest::Tga(width, height, colour);
}

void Load(YBaseStyle& style, const Package& package) {
    const std::string bytes = package.Bytes();
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position behind the last byte; without the rewind LoadResources would
    // start reading at the end.
    stream.Seek(0, 0);
    style.LoadResources(stream);
    style.ReadDefinition(nullptr);
}

std::vector<std::string>& Reports() {
    // Built on the first call and kept until the program ends, so reports of an earlier test
    // remain until a caller clears them.
    static std::vector<std::string> reports;
    return reports;
}

void KeepReport(const YString& text) { Reports().push_back(styletest::U8(text)); }

}  // namespace texturedtest
