/*
 * Checks YXmlNode through its public calls: attributes, children, lookup caches, copying, moving,
 * removal, values and the iterators. The HasAttribute and HasSubItem families remember their last
 * hit in the node, and GetAttribute and GetSubItem read that memory, so many tests run a lookup,
 * change the tree and then see whether the remembered item is still offered. AttributeLines and
 * ChildNames flatten a node into strings in list order, which lets one comparison cover content
 * and order together. Errors are compared by their full text through MessageOf. Where a call can
 * either destroy an item or hand it over, the tests delete what they were handed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/xml/xml_test_util.h"
#include "xml/dom/xml_names.h"
#include "xml/dom/xml_node.h"
#include "xml/dom/xml_tree_iterator.h"

using namespace veltrane;

namespace {

using xmltest::MessageOf;
using xmltest::Text;
using xmltest::Utf8;
using xmltest::V;

// Two routes to a name: from a literal and, below, from text at run time through Set. The hash
// test mixes them, so both must give the same hash for the same spelling.
YHashedName Key(const char* literal) { return YHashedName::FromLiteral(literal); }
YHashedName Key(const YString& text) {
    YHashedName name;
    name.Set(text);
    return name;
}

// Prints the stored spelling of the name, not the one used in the lookup, so a test can see which
// spelling survived a replacement.
std::vector<std::string> AttributeLines(const YXmlNode& node) {
    std::vector<std::string> lines;
    for (const YXmlAttribute* a = node.Attributes().First(); a; a = a->next)
        lines.push_back(Utf8(YString(a->name.Name())) + "=" + Utf8(a->value.ToString()));
    return lines;
}

// Lists direct children alone; a test that cares about grandchildren calls it again on the child.
std::vector<std::string> ChildNames(const YXmlNode& node) {
    std::vector<std::string> names;
    for (const YXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
        names.push_back(Utf8(child->Name()));
    return names;
}

// The two messages differ in the noun, so a comparison also tells which of the two caches was
// found empty.
const char kNoAttributeInCache[] =
    "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.";
const char kNoSubItemInCache[] = "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.";

TEST(XmlAttributeHash, MatchesTheFixedValues) {
    // The numbers are fixed on purpose: a changed hash function would still agree with itself in
    // lookups, and would be noticed here.
    EXPECT_EQ(Key("size").Hash(), 0xC052DEA7u);
    EXPECT_EQ(Key("offset").Hash(), 0xA13C79EFu);
    EXPECT_EQ(Key("collapsed").Hash(), 0x1E4FE920u);
    EXPECT_EQ(Key("id").Hash(), 0x1B60404Du);
    // Same value as "id" above, so the hash folds ASCII case.
    EXPECT_EQ(Key("ID").Hash(), 0x1B60404Du);
    // A stored attribute's hash is computed from its stored name.
    YXmlNode node;
    // Stored with a capital C through the run-time route, yet the hash must equal that of the
    // literal "collapsed" above.
    node.SetAttribute(Key(YString("Collapsed")), V(YString("1")));
    EXPECT_EQ(node.Attributes().First()->name.Hash(), 0x1E4FE920u);
}

TEST(XmlNode, SetAttributeReplacesTheFirstMatchIgnoringAsciiCase) {
    YXmlNode node;
    node.SetAttribute(Key("Size"), V(YString("1")));
    node.SetAttribute(Key("other"), V(YString("2")));
    node.SetAttribute(Key("SIZE"), V(YString("3")));            // keeps its place and name text
    node.SetAttribute(Key(Text("\xC3\x84")), V(YString("4")));  // capital A with diaeresis
    node.SetAttribute(Key(Text("\xC3\xA4")), V(YString("5")));  // small: another attribute
    // Five calls leave four attributes: "SIZE" overwrote the value of "Size" in first place, while
    // the two accented letters stayed apart because attribute names fold ASCII letters alone.
    EXPECT_EQ(AttributeLines(node), (std::vector<std::string>{"Size=3", "other=2", "\xC3\x84=4", "\xC3\xA4=5"}));
}

TEST(XmlNode, AttributeCacheFollowsTheLastLookup) {
    YXmlNode node;
    // A new node starts with an empty cache, so asking before any lookup is an error too.
    EXPECT_EQ(MessageOf([&] { node.GetAttribute(); }), kNoAttributeInCache);
    node.SetAttribute(Key("a"), V(YString("1")));
    node.SetAttribute(Key("b"), V(YString("2")));
    // "B" finds the attribute stored as "b", and this hit is what the argumentless GetAttribute
    // below returns.
    ASSERT_TRUE(node.HasAttribute(Key("B")));
    EXPECT_EQ(Utf8(node.GetAttribute().ToString()), "2");
    // GetAttribute returns a reference to the stored value, so the assignment changes the
    // attribute itself; the next line proves it by reading through the name.
    node.GetAttribute() = V(YString("changed"));  // modifiable in place
    EXPECT_EQ(Utf8(node.GetRequiredAttribute(Key("b")).ToString()), "changed");
    // GetRequiredAttribute and GetAttributeText leave the cache alone.
    YString out;
    EXPECT_EQ(Utf8(node.GetAttributeText(out, Key("a"), YString("d"))), "1");
    // With no attribute "zz" the call yields the fallback "d" instead of throwing.
    EXPECT_EQ(Utf8(node.GetAttributeText(out, Key("zz"), YString("d"))), "d");
    // Still "b", although "a" and "zz" were looked up in between.
    EXPECT_EQ(Utf8(node.GetAttribute().ToString()), "changed");
    // A failed lookup empties the cache even after an earlier success.
    EXPECT_FALSE(node.HasAttribute(Key("missing")));
    EXPECT_EQ(MessageOf([&] { node.GetAttribute(); }), kNoAttributeInCache);
    // The message carries the name that was asked for.
    EXPECT_EQ(MessageOf([&] { node.GetRequiredAttribute(Key("missing")); }),
              "Could not find required attribute (missing).");
    // Each node has its own cache.
    YXmlNode other;
    other.SetAttribute(Key("a"), V(YString("x")));
    ASSERT_TRUE(other.HasAttribute(Key("a")));
    // The hit in the second node must not refill the first one's cache, which the failed lookup
    // emptied.
    EXPECT_EQ(MessageOf([&] { node.GetAttribute(); }), kNoAttributeInCache);
    // Clear empties it too.
    other.Clear();
    EXPECT_EQ(MessageOf([&] { other.GetAttribute(); }), kNoAttributeInCache);
}

TEST(XmlNode, RemovingTheCachedItemEmptiesTheCache) {
    YXmlNode node;
    node.SetAttribute(Key("a"), V(YString("1")));
    node.SetAttribute(Key("b"), V(YString("2")));
    ASSERT_TRUE(node.HasAttribute(Key("a")));
    node.RemoveAttribute(Key("b"));  // another attribute: the cache stays
    EXPECT_EQ(Utf8(node.GetAttribute().ToString()), "1");
    // Removal by name ignores ASCII case as well, so this takes out the cached "a".
    node.RemoveAttribute(Key("A"));
    EXPECT_EQ(MessageOf([&] { node.GetAttribute(); }), kNoAttributeInCache);
    EXPECT_EQ(node.Attributes().Count(), 0);
    // The same through the list itself.
    node.SetAttribute(Key("c"), V("3"));
    ASSERT_TRUE(node.HasAttribute(Key("c")));
    // The removal goes past the node's own RemoveAttribute, yet the cache must still be emptied,
    // or GetAttribute would refer to an attribute that is no longer in the list.
    node.Attributes().Remove(node.Attributes().First(), false);
    EXPECT_EQ(MessageOf([&] { node.GetAttribute(); }), kNoAttributeInCache);

    // The sub-item cache may point below a removed child.
    YXmlNode root(YString("root"));
    YXmlNode* branch = root.AddChild(YString("branch"));
    branch->AddChild(YString("leaf"));
    root.AddChild(YString("other"));
    // The hit lies two levels down, so root now remembers a node that is not its direct child.
    ASSERT_TRUE(root.HasSubItemRecursive(YString("leaf")));
    // Taking away an unrelated branch must not disturb the remembered "leaf".
    root.RemoveChild(root.FindSubItem(YString("other")), false);
    EXPECT_EQ(Utf8(root.GetSubItem()->Name()), "leaf");
    // "leaf" is destroyed along with its parent, so root has to notice that its remembered node
    // was somewhere below the removed child, not just compare it with that child.
    root.RemoveChild(branch, false);
    EXPECT_EQ(MessageOf([&] { root.GetSubItem(); }), kNoSubItemInCache);

    root.AddChild(YString("x"));
    ASSERT_TRUE(root.HasSubItem(YString("X")));
    root.RemoveAllSubItems();
    EXPECT_EQ(MessageOf([&] { root.GetSubItem(); }), kNoSubItemInCache);
}

// Names compare alike whether each side borrows 8-bit bytes or holds units, stored as a short
// text or not: the same spelling (bytes from 0x80 up included) passes without folding, another
// is folded.
TEST(XmlNames, EqualIgnoringCaseAndAccentsWhateverTheStorage) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Bytes are read as Latin-1: 0xE9 and 0xE8 are e with acute and grave accents, so both fold to
    // "e" and equal each other and a plain "E", but not "f". "items" covers a name that merely
    // begins with the other, and the empty pair covers zero length.
    const Case cases[] = {
        {"item", "item", true},       {"item", "ITEM", true},   {"caf\xE9", "caf\xE9", true}, {"caf\xE9", "CAFE", true},
        {"caf\xE9", "caf\xE8", true}, {"item", "items", false}, {"item", "itex", false},      {"", "", true},
        {"\xFF", "\xFF", true},       {"\xE9", "f", false},
    };
    for (const Case& c : cases) {
        // The same text in two storage forms. Ten cases, two forms on either side and three
        // comparisons make 120 checks.
        const YString forms[] = {YString(c.a), YString::FromLatin1(c.a)};
        const YString others[] = {YString(c.b), YString::FromLatin1(c.b)};
        for (const YString& a : forms) {
            for (const YString& b : others) {
                EXPECT_EQ(XmlNamesEqual(a, b), c.equal) << c.a << " / " << c.b;
                EXPECT_EQ(XmlNamesEqual(YShortString(a), b), c.equal) << c.a << " / " << c.b;
                // Swapped operands: the answer must not depend on which side has which storage.
                EXPECT_EQ(XmlNamesEqual(b, a), c.equal) << c.b << " / " << c.a;
            }
        }
    }
}

TEST(XmlNode, SubItemsByNameIgnoreCaseAndAccents) {
    YXmlNode root(YString("root"));
    // C++ leaves open which argument is evaluated first. Either way one call adds the element and
    // the other finds it, so the pointers match, but the stored spelling is not fixed and is not
    // tested.
    EXPECT_EQ(root.GetOrAddSubItem(YString("Resource")), root.GetOrAddSubItem(YString("RESOURCE")));
    EXPECT_EQ(root.ChildCount(), 1);
    // Unlike attribute names, element names also ignore accents, so plain "ELEVE" finds this one.
    YXmlNode* accented = root.AddChild(Text("\xC3\xA9l\xC3\xA8ve"));
    EXPECT_EQ(root.FindSubItem(YString("ELEVE")), accented);
    EXPECT_EQ(MessageOf([&] { root.GetRequiredSubItem(YString("none")); }), "Could not find required subitem (none).");
    // A failed HasSubItem must leave nothing for GetSubItem to return.
    EXPECT_FALSE(root.HasSubItem(YString("none")));
    EXPECT_EQ(MessageOf([&] { root.GetSubItem(); }), kNoSubItemInCache);
}

TEST(XmlNode, FindSubItemWithAttributeLeavesTheMatchCached) {
    YXmlNode root(YString("root"));
    for (const char* id : {"1", "2", "3"}) {
        YXmlNode* item = root.AddChild(YString("item"));
        // Comes before "id" so that the matching attribute is not the first one; a search that
        // cached the first attribute would give "x" below.
        item->SetAttribute(Key("other"), V(YString("x")));
        item->SetAttribute(Key("id"), V(YString(id)));
    }
    YXmlNode* found = root.FindSubItemWithAttribute(YString("ITEM"), YString("Id"), V(YString("2")));
    ASSERT_NE(found, nullptr);
    // No HasAttribute call was made on the found node: the search itself left "id" in that node's
    // attribute cache.
    EXPECT_EQ(Utf8(found->GetAttribute().ToString()), "2");
    EXPECT_EQ(root.FindSubItemWithAttribute(YString("item"), YString("id"), V(YString("9"))), nullptr);
    // No item has id 9, so a fourth child is added, and it gets the searched attribute and nothing
    // else.
    YXmlNode* added = root.GetOrAddSubItemWithAttribute(YString("item"), YString("id"), V(YString("9")));
    EXPECT_EQ(root.ChildCount(), 4);
    EXPECT_EQ(AttributeLines(*added), std::vector<std::string>{"id=9"});
    YXmlNode* byValue = root.AddChild(YString("item"));
    byValue->Value() = V(YString("v"));
    // The four earlier items share the name but have no value "v", so the match must come from the
    // value.
    EXPECT_EQ(root.FindSubItemWithValue(YString("item"), YString("v")), byValue);
}

TEST(XmlNode, RecursiveSearchCachesThePathDownToTheHit) {
    // The tree is root > a > a1 > target, with a second "target" under b that must lose to the
    // first.
    YXmlNode root(YString("root"));
    YXmlNode* a = root.AddChild(YString("a"));
    YXmlNode* a1 = a->AddChild(YString("a1"));
    YXmlNode* target = a1->AddChild(YString("target"));
    YXmlNode* b = root.AddChild(YString("b"));
    b->AddChild(YString("target"));
    ASSERT_TRUE(root.HasSubItemRecursive(YString("TARGET")));
    EXPECT_EQ(root.GetSubItem(), target);  // depth first: the first hit in document order
    // Nodes along the way remember the hit too, not just the node where the search began.
    EXPECT_EQ(a->GetSubItem(), target);
    EXPECT_EQ(a1->GetSubItem(), target);
    EXPECT_FALSE(root.HasSubItemRecursive(YString("nothing")));
    // The failed search passed through a1 and emptied its cache on the way, so no stale "target"
    // remains below root.
    EXPECT_EQ(MessageOf([&] { a1->GetSubItem(); }), kNoSubItemInCache);
}

TEST(XmlNode, CopyAndMergeKeepOrderAndNeverMergeChildren) {
    YXmlNode source(YString("settings"));
    source.Value() = V(YString("v"));
    source.SetAttribute(Key("a"), V(YString("1")));
    source.SetAttribute(Key("b"), V(YString("2")));
    YXmlNode* child = source.AddChild(YString("child"));
    child->SetAttribute(Key("c"), V(YString("3")));
    child->AddChild(YString("grandchild"));

    YXmlNode copy(YString("old"));
    // The old name, child and marks are there to show that Assign replaces what was in the node
    // instead of adding to it.
    copy.AddChild(YString("gone"));
    copy.SetMarks(3);
    copy.Assign(source);
    EXPECT_EQ(Utf8(copy.Name()), "settings");
    EXPECT_EQ(Utf8(copy.Value().ToString()), "v");
    EXPECT_EQ(copy.Marks(), 0);
    EXPECT_EQ(AttributeLines(copy), (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(ChildNames(copy), std::vector<std::string>{"child"});
    EXPECT_EQ(AttributeLines(*copy.FirstChild()), std::vector<std::string>{"c=3"});
    EXPECT_EQ(ChildNames(*copy.FirstChild()), std::vector<std::string>{"grandchild"});
    // Different addresses: the child was duplicated, so the two trees share no nodes.
    EXPECT_NE(copy.FirstChild(), child);

    YXmlNode target(YString("target"));
    target.Value() = V(YString("kept"));
    target.SetAttribute(Key("B"), V(YString("old")));
    target.SetAttribute(Key("z"), V(YString("9")));
    target.Merge(source);
    // Merged twice to show the difference: attributes are matched by name and so settle, while
    // children are appended again on each merge.
    target.Merge(source);
    EXPECT_EQ(Utf8(target.Value().ToString()), "kept");
    // "B" keeps its spelling and place but takes the value 2, "z" is untouched, and "a" is new and
    // goes to the end.
    EXPECT_EQ(AttributeLines(target), (std::vector<std::string>{"B=2", "z=9", "a=1"}));
    EXPECT_EQ(ChildNames(target), (std::vector<std::string>{"child", "child"}));

    // A node may copy its own children (or an ancestor's) without copying the copies.
    source.AppendChildCopies(source);
    // One child became two, not an endless list: children appended during the call are not copied
    // in turn.
    EXPECT_EQ(ChildNames(source), (std::vector<std::string>{"child", "child"}));
    // The target is itself one of the children being copied. It has "grandchild" and gains a copy
    // of each of source's two children, which makes three.
    child->AppendChildCopies(source);
    EXPECT_EQ(ChildNames(*child), (std::vector<std::string>{"grandchild", "child", "child"}));
    // Assigning a descendant to its ancestor works on a snapshot.
    source.Assign(*child);
    // The old children of source, with the node that child pointed to, are replaced by the
    // assignment, so that pointer must not be used after it.
    EXPECT_EQ(ChildNames(source), (std::vector<std::string>{"grandchild", "child", "child"}));
}

// Taking a tree moves its nodes and attributes, copies nothing, and leaves the source empty.
TEST(XmlNode, TakeContentMovesTheWholeTree) {
    YXmlNode source(YString("settings"));
    source.Value() = V(YString("v"));
    source.SetAttribute(Key("a"), V(YString("1")));
    YXmlNode* child = source.AddChild(YString("child"));
    // Remembered addresses tell a move from a copy: after the move, the target must hold these
    // very objects.
    const YXmlAttribute* attribute = source.Attributes().First();
    YXmlNode target(YString("old"));
    target.AddChild(YString("gone"));
    target.SetAttribute(Key("z"), V(YString("9")));
    target.SetMarks(3);
    target.TakeContent(source);
    EXPECT_EQ(Utf8(target.Name()), "settings");
    EXPECT_EQ(Utf8(target.Value().ToString()), "v");
    EXPECT_EQ(target.Marks(), 0);
    EXPECT_EQ(AttributeLines(target), std::vector<std::string>{"a=1"});
    EXPECT_EQ(target.Attributes().First(), attribute);
    EXPECT_EQ(target.FirstChild(), child);
    // A moved child has to point to its new parent, or walking upwards would lead back into the
    // source.
    EXPECT_EQ(child->Parent(), &target);
    // The name is copied rather than moved away: the source keeps it while losing its value,
    // attributes and children.
    EXPECT_EQ(Utf8(source.Name()), "settings");
    EXPECT_EQ(source.ChildCount(), 0);
    EXPECT_EQ(source.Attributes().First(), nullptr);
    EXPECT_TRUE(source.Value().IsEmpty());
}

// Deep chains: destruction has no limit and uses no recursion; copying refuses past the limit.
TEST(XmlNode, DeepTreesNeverExhaustTheStack) {
    {
        // The inner block makes the deep chain be destroyed within the test, so a recursive
        // destructor would show up here.
        YXmlNode root(YString("root"));
        YXmlNode* node = &root;
        for (int i = 0; i < 200000; ++i) node = node->AddChild(YString("n"));
        YXmlNode copy;
        EXPECT_EQ(MessageOf([&] { copy.Assign(root); }), "XML elements are nested too deeply.");
        EXPECT_EQ(MessageOf([&] { copy.Merge(root); }), "XML elements are nested too deeply.");
        // Both refused calls left no partial chain behind.
        EXPECT_EQ(copy.ChildCount(), 0);
        // Searching has no depth limit: it must go through all 200000 levels and come back with a
        // plain false.
        EXPECT_FALSE(root.HasSubItemRecursive(YString("none")));
    }
    YXmlNode root(YString("root"));
    YXmlNode* node = &root;
    // Starts at 1 because root counts as a level: kMaxXmlDepth - 1 added nodes give a tree of
    // exactly kMaxXmlDepth levels.
    for (int i = 1; i < kMaxXmlDepth; ++i) node = node->AddChild(YString("n"));
    YXmlNode copy;
    copy.Assign(root);  // exactly at the limit
    int depth = 1;
    for (const YXmlNode* n = &copy; n->FirstChild(); n = n->FirstChild()) ++depth;
    EXPECT_EQ(depth, kMaxXmlDepth);
}

TEST(XmlNode, RemoveChildWithKeepHandsTheChildOver) {
    YXmlNode root(YString("root"));
    YXmlNode* a = root.AddChild(YString("a"));
    YXmlNode* b = root.AddChild(YString("b"));
    YXmlNode* c = root.AddChild(YString("c"));
    // With keep set, b is unlinked but stays alive, and the caller owns it until AppendChild gives
    // it back to a parent.
    root.RemoveChild(b, true);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(a->NextSibling(), c);
    // Both directions of the sibling links must close over the gap.
    EXPECT_EQ(c->PreviousSibling(), a);
    EXPECT_EQ(b->Parent(), nullptr);
    root.AppendChild(b);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "c", "b"}));
    root.DeleteChildList(true);
    EXPECT_EQ(root.ChildCount(), 0);
    // DeleteChildList(true) emptied the list without destroying anything, so the three nodes now
    // belong to the test.
    for (YXmlNode* kept : {a, b, c}) YXmlNode::Delete(kept);
}

// ClearAttributes(true) only unlinks: the attributes live on, owned by the caller; without keep
// they are destroyed. Either way the list and the attribute cache end empty.
TEST(XmlNode, ClearAttributesKeepsOrDestroys) {
    for (const bool keep : {true, false}) {
        YXmlNode node(YString("n"));
        node.SetAttribute(Key("a"), V(YString("1")));
        node.SetAttribute(Key("b"), V(YString("2")));
        // Taken before the clearing, since afterwards the list offers no way to reach them.
        YXmlAttribute* a = node.Attributes().First();
        YXmlAttribute* b = node.Attributes().Last();
        ASSERT_TRUE(node.HasAttribute(Key("b")));
        node.ClearAttributes(keep);
        EXPECT_EQ(node.Attributes().Count(), 0) << keep;
        EXPECT_EQ(node.Attributes().First(), nullptr);
        EXPECT_EQ(node.Attributes().Last(), nullptr);
        EXPECT_THROW(node.GetAttribute(), YException);
        // Without keep both pointers are dangling by now, so they may be read in this branch
        // alone.
        if (keep) {
            // The released attributes must not point at each other any more; otherwise destroying
            // one would leave a stale link in the other.
            EXPECT_EQ(a->next, nullptr);
            EXPECT_EQ(b->previous, nullptr);
            EXPECT_EQ(Utf8(b->value.ToString()), "2");
            YXmlAttribute::Destroy(a);
            YXmlAttribute::Destroy(b);
        }
        // A cleared list must be usable again, starting from empty ends.
        node.SetAttribute(Key("c"), V(YString("3")));
        EXPECT_EQ(AttributeLines(node), (std::vector<std::string>{"c=3"}));
    }
}

// Counts destructions in an int owned by the test. It holds a reference, so the int has to outlive
// the attachments.
class CountedAttachment : public YXmlAttachment {
public:
    explicit CountedAttachment(int& deleted) : deleted_(deleted) {}
    ~CountedAttachment() override { ++deleted_; }

private:
    int& deleted_;
};

TEST(XmlNode, DestroyingANodeDeletesOwnedAttachments) {
    int deleted = 0;
    // Declared after the counter, so it is destroyed first, and outside the block below, so its
    // own destruction falls after the check.
    CountedAttachment borrowed(deleted);
    {
        YXmlNode root(YString("root"));
        // Passing a unique_ptr gives the attachment to the node; passing a plain pointer, as for
        // slot 1, merely lends it.
        root.Attachment(0).Set(std::make_unique<CountedAttachment>(deleted));
        root.AddChild(YString("c"))->Attachment(2).Set(std::make_unique<CountedAttachment>(deleted));
        root.Attachment(1).Set(&borrowed);
    }
    // Root's slot 0 and the child's slot 2 make two; a third would mean that the borrowed
    // attachment was deleted as well.
    EXPECT_EQ(deleted, 2);
}

TEST(XmlNode, ValueBytes) {
    YXmlNode node;
    // A length of zero gives an empty value even though the pointer is valid.
    node.SetValueBuffer("abc", 0, false);
    EXPECT_TRUE(node.Value().IsEmpty());

    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Packing affects storage alone: the reads below must give the same results either way.
    for (bool packed : {false, true}) {
        node.SetValueBuffer(ten, 10, packed);
        uint8_t buffer[16];
        // The 0xEE filler reveals which bytes a read leaves untouched.
        std::memset(buffer, 0xEE, sizeof(buffer));
        // Mode 0 demands an exact fit, so 10 stored bytes are refused for a 16-byte buffer, though
        // they would fit.
        EXPECT_EQ(MessageOf([&] { node.ReadValueBytes(buffer, 16, true, 0); }), "Value doesn't have correct format.");
        std::memset(buffer, 0xEE, sizeof(buffer));
        // Mode 1 accepts the shorter value, returns its length and leaves bytes 10 to 15 as they
        // were.
        EXPECT_EQ(node.ReadValueBytes(buffer, 16, true, 1), 10);
        EXPECT_EQ(std::memcmp(buffer, ten, 10), 0);
        EXPECT_EQ(buffer[10], 0xEE);
        EXPECT_EQ(buffer[15], 0xEE);
        // Mode 2 accepts it as well but fills the rest with zeros.
        EXPECT_EQ(node.ReadValueBytes(buffer, 16, true, 2), 10);
        EXPECT_EQ(buffer[10], 0);
        EXPECT_EQ(buffer[15], 0);
        uint8_t exact[10];
        EXPECT_EQ(node.ReadValueBytes(exact, 10, true, 0), 10);
        EXPECT_EQ(std::memcmp(exact, ten, 10), 0);

        YMemoryStream stream;
        node.WriteValueToStream(stream, true);
        // The stream stands at its start after writing, although ten bytes went in.
        EXPECT_EQ(stream.GetPosition(), 0);
        EXPECT_EQ(xmltest::Contents(stream), std::string(reinterpret_cast<const char*>(ten), 10));
    }

    // A number is not bytes: strict mode passes the error on, the others zero the buffer.
    node.Value() = V(int32_t{5});
    uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_NE(MessageOf([&] { node.ReadValueBytes(buffer, 4, false, 0); }), "");
    // The count is 0 and the old 9s are gone, so a caller never works on leftover bytes.
    EXPECT_EQ(node.ReadValueBytes(buffer, 4, false, 2), 0);
    EXPECT_EQ(buffer[0], 0);
    // Text values hold "$" and base64, or hexadecimal pairs.
    node.Value() = V(YString("$YWJj"));
    uint8_t abc[3];
    // Strict mode compares with the decoded length: four base64 characters give three bytes, which
    // fills the buffer exactly.
    EXPECT_EQ(node.ReadValueBytes(abc, 3, false, 0), 3);
    EXPECT_EQ(std::memcmp(abc, "abc", 3), 0);
    // Without the "$" the text is read as pairs: 61, 62 and 63 are the codes of a, b and c.
    node.Value() = V(YString("616263"));
    EXPECT_EQ(node.ReadValueBytes(abc, 3, false, 0), 3);
    EXPECT_EQ(std::memcmp(abc, "abc", 3), 0);
}

TEST(XmlIterators, ChildAndTreeWalks) {
    YXmlNode root(YString("root"));
    YXmlNode* resource = root.AddChild(YString("resource"));
    root.AddChild(YString("other"));
    YXmlNode* resources = root.AddChild(YString("Resources"));
    resource->AddChild(YString("inner"));

    YXmlChildIterator exact;
    // Next compares whole names, ignoring case, so "Resources" is passed over.
    exact.InitNamed(root, YString("RESOURCE"));
    std::vector<YXmlNode*> visited;
    while (exact.Next()) visited.push_back(exact.Current());
    EXPECT_EQ(visited, std::vector<YXmlNode*>{resource});

    YXmlChildIterator prefixed;
    prefixed.InitNamed(root, YString("resource"));
    visited.clear();
    while (prefixed.NextPrefixed()) visited.push_back(prefixed.Current());
    // The prefix walk also accepts the exact name, and skips "other" in between.
    EXPECT_EQ(visited, (std::vector<YXmlNode*>{resource, resources}));

    YXmlTreeIterator walk;
    walk.Start(root);
    std::vector<std::string> order;
    while (walk.Next()) order.push_back(Utf8(walk.Current()->Name()));
    // The starting node comes first, then each child followed by its own subtree before the next
    // sibling.
    EXPECT_EQ(order, (std::vector<std::string>{"root", "resource", "inner", "other", "Resources"}));
    EXPECT_EQ(walk.Current(), nullptr);

    YXmlNode single(YString("single"));
    // Restarts the finished iterator on a node without children: it is visited once and the walk
    // ends.
    walk.Start(single);
    EXPECT_TRUE(walk.Next());
    EXPECT_FALSE(walk.Next());
    walk.Destroy();
}

}  // namespace
