#include "xml/dom/xml_child_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf8_codec.h"
#include "io/text/variant.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

YVariant Text(const char16_t* text) {
    YVariant value;
    value.SetText(YString::FromUtf16(text));
    return value;
}

// The index answers as the walk does, by value and by a key made once: accents as the walk
// compares them, the first of equal entries, other element names ignored, and an added child
// found from then on under either form.
TEST(XmlChildIndex, AnswersAsTheWalkByValueAndByKey) {
    YXmlNode parent(YString("settings"));
    const char16_t* names[] = {u"Alpha", u"caf\u00E9", u"cafe", u"Beta", u"alpha"};
    for (const char16_t* name : names)
        widgetxml::SetText(*parent.AddChild(YString("item")), "name", YString::FromUtf16(name));
    widgetxml::SetText(*parent.AddChild(YString("other")), "name", YString("Gamma"));
    widgetxml::SetInt(*parent.AddChild(YString("item")), "name", 7);  // a number is keyed by its text

    YXmlChildIndex index(parent, YString("item"), YString("name"));
    std::u16string key = u"left from before";  // one buffer for every key
    for (const char16_t* probe :
         {u"Alpha", u"ALPHA", u"cafe", u"CAF\u00C9", u"Beta", u"Gamma", u"Delta", u"", u"7", u"07"}) {
        const YVariant value = Text(probe);
        YXmlNode* walk = parent.FindSubItemWithAttribute(YString("item"), YString("name"), value);
        EXPECT_EQ(index.Find(value), walk) << ToNative(YString::FromUtf16(probe));
        EXPECT_EQ(index.Find(YXmlChildIndex::KeyOf(value)), walk) << ToNative(YString::FromUtf16(probe));
        YXmlChildIndex::KeyOf(value, key);
        EXPECT_EQ(key, YXmlChildIndex::KeyOf(value));
    }
    YVariant seven;
    seven.SetInt32(7);
    EXPECT_EQ(index.Find(seven), parent.LastChild());
    EXPECT_EQ(index.Find(Text(u"cafe")), parent.FirstChild()->NextSibling());  // "café", the first

    const YVariant added = Text(u"Delta");
    const int32_t before = parent.ChildCount();
    YXmlNode* child = index.GetOrAdd(YXmlChildIndex::KeyOf(added), added);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(parent.ChildCount(), before + 1);
    EXPECT_EQ(child, parent.LastChild());
    EXPECT_EQ(child->Name(), YString("item"));
    EXPECT_EQ(widgetxml::Find(*child, "name")->ToString(), YString("Delta"));
    EXPECT_EQ(index.Find(Text(u"D\u00E9lta")), child);
    EXPECT_EQ(index.GetOrAdd(Text(u"Delta")), child);
    EXPECT_EQ(index.GetOrAdd(YXmlChildIndex::KeyOf(Text(u"alpha")), Text(u"alpha")),
              parent.FindSubItemWithAttribute(YString("item"), YString("name"), Text(u"alpha")));
    EXPECT_EQ(parent.ChildCount(), before + 1);
}

}  // namespace

// Children added through the index past its first size stay found, and so do the ones it was
// built with; a key is the whole text, so no prefix of another matches.
TEST(XmlChildIndex, GrowsWithTheChildrenAddedThroughIt) {
    YXmlNode parent(YString("settings"));
    for (int32_t i = 0; i < 40; ++i)
        widgetxml::SetText(*parent.AddChild(YString("item")), "name", YString::FromLatin1("Built" + std::to_string(i)));
    YXmlChildIndex index(parent, YString("item"), YString("name"));
    std::vector<YXmlNode*> added;
    for (int32_t i = 0; i < 1000; ++i) {
        YVariant value;
        value.SetText(YString::FromLatin1("Added" + std::to_string(i)));
        added.push_back(index.GetOrAdd(value));
    }
    EXPECT_EQ(parent.ChildCount(), 1040);
    for (int32_t i = 0; i < 1000; ++i) {
        YVariant value;
        value.SetText(YString::FromLatin1("Added" + std::to_string(i)));
        ASSERT_EQ(index.Find(value), added[static_cast<size_t>(i)]) << i;
    }
    YXmlNode* child = parent.FirstChild();
    for (int32_t i = 0; i < 40; ++i, child = child->NextSibling()) {
        YVariant value;
        value.SetText(YString::FromLatin1("Built" + std::to_string(i)));
        ASSERT_EQ(index.Find(value), child) << i;
    }
    for (const char* missing : {"Built", "Added", "Added10000", "Built4 ", ""}) {
        YVariant value;
        value.SetText(YString(missing));
        EXPECT_EQ(index.Find(value), nullptr) << missing;
    }
}
