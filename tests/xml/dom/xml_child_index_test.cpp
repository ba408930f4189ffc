#include "xml/dom/xml_child_index.h"

#include <gtest/gtest.h>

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

    YXmlChildIndex index(parent, YString("item"), YString("name"));
    for (const char16_t* probe : {u"Alpha", u"ALPHA", u"cafe", u"CAF\u00C9", u"Beta", u"Gamma", u"Delta", u""}) {
        const YVariant value = Text(probe);
        YXmlNode* walk = parent.FindSubItemWithAttribute(YString("item"), YString("name"), value);
        EXPECT_EQ(index.Find(value), walk) << ToNative(YString::FromUtf16(probe));
        EXPECT_EQ(index.Find(YXmlChildIndex::KeyOf(value)), walk) << ToNative(YString::FromUtf16(probe));
    }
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
