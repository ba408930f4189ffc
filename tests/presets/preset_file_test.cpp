/*
 * Checks CompactPresetTree on small trees built in memory: which attributes a packed preset still
 * shows, what its packed value unpacks to, and what becomes of nested folders and of presets
 * without a name. One helper adds a preset with a child so that there is something to pack,
 * another lists attribute names in their stored order, and a third writes the packed value to a
 * stream and loads it back as a tree. The return value is tested as a count of changes, and two of
 * the tests run a second pass that has to return 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "io/streams/memory_stream.h"
#include "presets/preset_file.h"
#include "tests/presets/preset_test_util.h"
#include "tests/support/text_helpers.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using presettest::Attr;
using presettest::Text;
using veltrane::test::Ascii;

namespace {

// The state child gives compaction something to move out of sight. The returned node stays part of
// the parent's tree, so a test can add more attributes to it before compacting and inspect the
// same node afterwards.
YXmlNode* AddPresetWithState(YXmlNode& parent, const char* name) {
    YXmlNode* preset = parent.AddChild(YString("preset"));
    preset->SetAttribute(YHashedName::FromLiteral("name"), Text(name));
    preset->AddChild(YString("state"))->SetAttribute(YHashedName::FromLiteral("gain"), Text("0.5"));
    return preset;
}

// Follows the linked list from First, so the result shows the order of the attributes as well as
// their presence.
std::vector<std::string> AttributeNames(const YXmlNode& node) {
    std::vector<std::string> names;
    for (YXmlAttribute* a = node.Attributes().First(); a != nullptr; a = a->next)
        names.push_back(Ascii(YString(a->name.Name())));
    return names;
}

// What the compressed value holds, loaded back as a tree.
void Expand(const YXmlNode& preset, YXmlNode& out) {
    YMemoryStream bytes;
    preset.WriteValueToStream(bytes, true);
    out.Load(bytes);
}

TEST(CompactPresetTree, CompressedFormKeepsAttributeOrderAndTheWholePreset) {
    YXmlNode root(YString("Echopresets"));
    YXmlNode* preset = AddPresetWithState(root, "Warm");
    preset->SetAttribute(YHashedName::FromLiteral("ExchangeIndex"), Text("7"));
    preset->SetAttribute(YHashedName::FromLiteral("Favourite"), Text("0"));
    preset->SetAttribute(YHashedName::FromLiteral("info"), Text("soft"));

    EXPECT_EQ(CompactPresetTree(root), 1);
    // The attributes were set as name, ExchangeIndex, Favourite, info. The different order here
    // shows that compaction lays them out in an order of its own.
    EXPECT_EQ(AttributeNames(*preset),
              (std::vector<std::string>{"name", "info", "compressed", "Favourite", "ExchangeIndex"}));
    // The outer values are not copies: ExchangeIndex went in as 7 and shows 0, Favourite went in
    // as 0 and shows 1. The values that were set survive only in the packed form, which is
    // unpacked below.
    EXPECT_EQ(Attr(*preset, "ExchangeIndex"), "0");
    EXPECT_EQ(Attr(*preset, "Favourite"), "1");
    EXPECT_EQ(Attr(*preset, "compressed"), "1");
    EXPECT_EQ(preset->ChildCount(), 0);
    EXPECT_TRUE(preset->Value().IsPacked());

    YXmlNode original;
    Expand(*preset, original);
    EXPECT_EQ(original.Name(), YString("preset"));
    EXPECT_EQ(Attr(original, "ExchangeIndex"), "7");
    EXPECT_EQ(Attr(original, "Favourite"), "0");
    // Has to be an ASSERT, because the next line dereferences the same lookup.
    ASSERT_NE(original.FindSubItem(YString("state")), nullptr);
    EXPECT_EQ(Attr(*original.FindSubItem(YString("state")), "gain"), "0.5");

    // The compressed form is left alone by a second pass.
    EXPECT_EQ(CompactPresetTree(root), 0);
    EXPECT_EQ(AttributeNames(*preset).size(), 5u);
}

TEST(CompactPresetTree, EmptyInfoIsDroppedAndMissingFlagsStayMissing) {
    YXmlNode root(YString("Echopresets"));
    YXmlNode* preset = AddPresetWithState(root, "Plain");
    preset->SetAttribute(YHashedName::FromLiteral("info"), Text(""));
    EXPECT_EQ(CompactPresetTree(root), 1);
    // An empty info is not carried over, and no Favourite or ExchangeIndex is made up for a preset
    // that had neither.
    EXPECT_EQ(AttributeNames(*preset), (std::vector<std::string>{"name", "compressed"}));
}

TEST(CompactPresetTree, FlattensTheExchangeFolderAtAnyDepth) {
    YXmlNode root(YString("Echopresets"));
    YXmlNode* exchange = root.AddChild(YString("Directory"));
    exchange->SetAttribute(YHashedName::FromLiteral("Name"), Text("ONLINE EXCHANGE"));
    AddPresetWithState(*exchange, "top");
    YXmlNode* first = exchange->AddChild(YString("Directory"));
    AddPresetWithState(*first, "a1");
    YXmlNode* deep = first->AddChild(YString("Directory"));
    AddPresetWithState(*deep, "deep");
    YXmlNode* second = exchange->AddChild(YString("Directory"));
    AddPresetWithState(*second, "b1");
    AddPresetWithState(*second, "b2");
    // A folder of another name (case counts) keeps its sub-folders.
    YXmlNode* other = root.AddChild(YString("Directory"));
    other->SetAttribute(YHashedName::FromLiteral("Name"), Text("Online Exchange"));
    other->AddChild(YString("Directory"));

    // 1 for the flattening, 1 per preset compressed.
    EXPECT_EQ(CompactPresetTree(root), 1 + 5);
    EXPECT_EQ(exchange->ChildCount(), 5);
    EXPECT_EQ(exchange->CountSubItems(YString("Directory")), 0);
    std::vector<std::string> names;
    for (YXmlNode* c = exchange->FirstChild(); c != nullptr; c = c->NextSibling()) names.push_back(Attr(*c, "name"));
    // The sub-folders are emptied level by level: top was there already, a1 comes from the first
    // folder, b1 and b2 from the second, and deep last because it sat one level lower, although
    // its folder hangs under the first.
    EXPECT_EQ(names, (std::vector<std::string>{"top", "a1", "b1", "b2", "deep"}));
    EXPECT_EQ(other->ChildCount(), 1);
    EXPECT_EQ(CompactPresetTree(root), 0);
}

TEST(CompactPresetTree, NamelessPresets) {
    YXmlNode root(YString("Echopresets"));
    root.AddChild(YString("preset"));                   // empty: removed, not counted
    YXmlNode* kept = root.AddChild(YString("Preset"));  // content without a name: kept as it is
    kept->SetAttribute(YHashedName::FromLiteral("info"), Text("x"));
    AddPresetWithState(root, "after");  // compaction goes on past it

    // The 1 stands for "after" alone; neither the removal of the empty preset nor the kept one
    // adds to it.
    EXPECT_EQ(CompactPresetTree(root), 1);
    ASSERT_EQ(root.ChildCount(), 2);
    // Compares addresses, so the kept preset must be the same node and not a rebuilt copy.
    EXPECT_EQ(root.FirstChild(), kept);
    EXPECT_EQ(AttributeNames(*kept), (std::vector<std::string>{"info"}));
    EXPECT_EQ(Attr(*root.LastChild(), "compressed"), "1");

    YXmlNode onlyEmpty(YString("Echopresets"));
    onlyEmpty.AddChild(YString("preset"));
    // Returns 0 although the tree did lose a child, so a result of 0 does not prove that the tree
    // is unchanged.
    EXPECT_EQ(CompactPresetTree(onlyEmpty), 0);
    EXPECT_EQ(onlyEmpty.ChildCount(), 0);
}

}  // namespace
