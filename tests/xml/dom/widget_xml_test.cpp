#include "xml/dom/widget_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/streams/memory_stream.h"
#include "tests/xml/xml_test_util.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

std::string Text(const YXmlNode& node) {
    YMemoryStream stream;
    node.Save(stream, false, false);
    return std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.GetSize()));
}

// Setting several attributes in one walk leaves the node as setting them one after the other
// does: present ones keep their place (the first of a repeated name takes the value), case is
// ignored as in every lookup, missing ones come last in the order given, and a name given twice
// ends with its last value.
TEST(WidgetXml, SetAttributesInOneWalkIsSetAttributeInTurn) {
    const std::vector<std::vector<std::pair<const char*, const char*>>> starts = {
        {},
        {{"name", "a"}},
        {{"name", "a"}, {"Version", "1"}, {"Download", "1"}},
        {{"install", "0"}, {"name", "a"}, {"INSTALL", "1"}, {"uninstall", "x"}},
        {{"Download", "1"},
         {"Downloaded", "1"},
         {"Install", "1"},
         {"Installed", "1"},
         {"Uninstall", "1"},
         {"Version", "2.0"},
         {"extra", "e"}},
    };
    const YHashedName download = YHashedName::FromLiteral("Download"), install = YHashedName::FromLiteral("Install");
    const YHashedName version = YHashedName::FromLiteral("Version"), uninstall = YHashedName::FromLiteral("Uninstall");
    // With a name given twice, and with distinct names in an order other than the elements'.
    const std::vector<std::vector<const YHashedName*>> nameLists = {{&download, &install, &version, &uninstall, &download},
                                                                    {&version, &uninstall, &download, &install}};
    YVariant values[5];
    values[0].SetInt8(0);
    values[1].SetInt8(1);
    values[2].SetText(YString("3.1"));
    values[3].SetInt32(7);
    values[4].SetInt8(5);
    for (const auto& names : nameLists) {
        const int32_t count = static_cast<int32_t>(names.size());
        for (const auto& start : starts) {
            YXmlNode walked(YString("item")), turned(YString("item"));
            xmltest::AppendTexts(walked, start);
            xmltest::AppendTexts(turned, start);
            widgetxml::SetAttributes(walked, names.data(), values, count);
            for (int32_t i = 0; i < count; ++i) turned.SetAttribute(*names[i], values[i]);
            EXPECT_EQ(Text(walked), Text(turned)) << start.size() << " of " << count;
        }
    }
}

// Only an element that holds every value, as an 8-bit integer or as a text spelling it exactly,
// and the text, under the names' own literal storage, is left alone; setting the values once
// makes it so.
TEST(WidgetXml, HeldValuesAreToldApartFromOnesToStore) {
    const YHashedName download = YHashedName::FromLiteral("Download"), install = YHashedName::FromLiteral("Install");
    const YHashedName version = YHashedName::FromLiteral("Version");
    const YHashedName* const names[] = {&download, &install, &version};
    const int8_t ints[] = {0, 1};
    struct Case {
        const char* what;
        bool literalNames;  // in the literals' storage, as a file read of registered names holds them
        std::vector<std::pair<const char*, const char*>> attributes;  // held as parsed texts
        bool heldAtOnce;
    };
    const Case cases[] = {
        {"none", false, {}, false},
        {"as texts", false, {{"Download", "0"}, {"Install", "1"}, {"Version", "1.2"}}, false},
        {"one missing", false, {{"Download", "0"}, {"Version", "1.2"}}, false},
        {"as read", true, {{"Download", "0"}, {"Install", "1"}, {"Version", "1.2"}}, true},
        {"other digits", true, {{"Download", "00"}, {"Install", "1"}, {"Version", "1.2"}}, false},
        {"a sign", true, {{"Download", "0"}, {"Install", "+1"}, {"Version", "1.2"}}, false},
        {"a blank", true, {{"Download", " 0"}, {"Install", "1"}, {"Version", "1.2"}}, false},
        {"another number", true, {{"Download", "1"}, {"Install", "1"}, {"Version", "1.2"}}, false},
    };
    for (const Case& c : cases) {
        YXmlNode node(YString("item"));
        for (const auto& [name, text] : c.attributes) {
            YVariant value;
            value.SetText(YString(text));
            YXmlAttribute* attribute = nullptr;
            for (const YHashedName* literal : names)
                if (c.literalNames && CompareHashedName(*literal, YHashedName::FromLiteral(name)) == 0)
                    attribute = YXmlAttribute::CreateNamed(*literal);
            // Otherwise the name's own units, as a file read of other names holds them.
            if (attribute == nullptr) attribute = YXmlAttribute::Create(YString::FromLatin1(name), value);
            attribute->value = value;
            node.Attributes().Append(attribute);
        }
        YXmlAttribute* found[3];
        widgetxml::FindAttributes(node, names, 3, found);
        EXPECT_EQ(widgetxml::HoldInt8sAndText(names, found, ints, 2, YString("1.2")), c.heldAtOnce) << c.what;
        YVariant values[3];
        values[0].SetInt8(0);
        values[1].SetInt8(1);
        values[2].SetText(YString("1.2"));
        widgetxml::SetFoundAttributes(node, names, values, 3, found);
        widgetxml::FindAttributes(node, names, 3, found);
        EXPECT_TRUE(widgetxml::HoldInt8sAndText(names, found, ints, 2, YString("1.2"))) << c.what;
        EXPECT_FALSE(widgetxml::HoldInt8sAndText(names, found, ints, 2, YString("1.3"))) << c.what;
        const int8_t other[] = {0, 0};
        EXPECT_FALSE(widgetxml::HoldInt8sAndText(names, found, other, 2, YString("1.2"))) << c.what;
    }
    for (const auto& [text, value] :
         std::vector<std::pair<const char*, int32_t>>{{"0", 0}, {"7", 7}, {"-1", -1}, {"127", 127}, {"-128", -128}})
        EXPECT_TRUE(widgetxml::SpellsInteger(YShortString(text), value)) << text;
    for (const auto& [text, value] :
         std::vector<std::pair<const char*, int32_t>>{{"", 0}, {"-0", 0}, {"1", -1}, {"12", 1}, {"x", 0}})
        EXPECT_FALSE(widgetxml::SpellsInteger(YShortString(text), value)) << text;
}

}  // namespace
