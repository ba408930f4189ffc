/*
 * Checks the orders used for preset lists: folders by name, files in natural order, XML nodes by
 * element name or "Name" attribute, and list rows by their own comparison. The sorts rearrange
 * pointers or links and not the objects, so most tests compare addresses, which also tells equal
 * names apart. Stability matters throughout: items that compare equal must stay in the order they
 * came in.
 */
#include "presets/sorting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/containers/hashed_name.h"
#include "gui/widgets/lists/list_box.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

// SortByName needs no more of its element type than a `name` member, as Entry below needs just
// `fileName` for SortByFileName.
struct Folder {
    YString name;
};
struct Entry {
    YString fileName;
};

TEST(Sorting, FolderNamesIgnoreCaseAndKeepEqualNamesInOrder) {
    Folder b{YString("b")}, upper{YString("A")}, lower{YString("a")};
    std::vector<Folder*> items{&b, &upper, &lower};
    SortByName(items.data(), 3);
    // "A" and "a" compare equal, so the upper-case one comes first merely because it stood first
    // in the input.
    EXPECT_EQ(items, (std::vector<Folder*>{&upper, &lower, &b}));
}

// The framework's natural order compares digit runs by value at the start of a text, after a
// blank and right after another run; digits inside a word compare as characters.
TEST(Sorting, FileNamesInNaturalOrderIgnoringCase) {
    const struct {
        const char* names[3];
        // Indexes into names in sorted order. In the last row the digits belong to the word, so
        // '1' < '2' < '9' puts "Item10" first and "Item9" last.
        int order[3];
    } cases[] = {
        {{"Item 10.item", "Item 9.item", "item 2.item"}, {2, 1, 0}},
        {{"10 pad.item", "9 pad.item", "2 Pad.item"}, {2, 1, 0}},
        {{"Item10.item", "Item9.item", "item2.item"}, {0, 2, 1}},
    };
    for (const auto& c : cases) {
        Entry entries[3] = {{YString(c.names[0])}, {YString(c.names[1])}, {YString(c.names[2])}};
        std::vector<Entry*> items{&entries[0], &entries[1], &entries[2]};
        SortByFileName(items.data(), 3);
        EXPECT_EQ(items, (std::vector<Entry*>{&entries[c.order[0]], &entries[c.order[1]], &entries[c.order[2]]}))
            << c.names[0];
    }
}

// Both the stack scratch area and the heap one (from 25,600 elements) keep equal keys in order.
TEST(Sorting, MergeSortIsStableOnStackAndHeapPaths) {
    // 25599 and 25600 sit on the two sides of the switch from stack to heap; 0 and 1 are the sizes
    // with nothing to compare.
    for (int32_t n : {0, 1, 2, 3, 1000, 25599, 25600, 40000}) {
        // Given its full size up front, because items holds pointers into it that growth would
        // invalidate.
        std::vector<std::pair<int, int>> records(static_cast<size_t>(n));
        std::vector<std::pair<int, int>*> items;
        for (int32_t i = 0; i < n; ++i) {
            // Just 13 different keys, so the larger sizes are full of equal ones; the second
            // member keeps the original position, which must rise within a key.
            records[static_cast<size_t>(i)] = {(i * 7919) % 13, i};
            items.push_back(&records[static_cast<size_t>(i)]);
        }
        StableMergeSort(items.data(), n, [](const auto* a, const auto* b) { return a->first - b->first; });
        for (int32_t i = 1; i < n; ++i) {
            const auto* p = items[static_cast<size_t>(i - 1)];
            const auto* q = items[static_cast<size_t>(i)];
            ASSERT_TRUE(p->first < q->first || (p->first == q->first && p->second < q->second)) << n << " at " << i;
        }
    }
}

// The attribute is "Name" with a capital, the one SortNodesByName orders by; SortChildrenByName
// goes by the element name instead.
YXmlNode* AddNamed(YXmlNode& parent, const char* element, const char* name) {
    YXmlNode* child = parent.AddChild(YString(element));
    YVariant value;
    value.SetText(YString(name));
    child->SetAttribute(YHashedName::FromLiteral("Name"), value);
    return child;
}

TEST(Sorting, ChildrenByElementNamePutFoldersFirstInTheirOrder) {
    // The root comes from YXmlNode::New, so the pointer is given YXmlNode::Delete in place of
    // plain delete.
    std::unique_ptr<YXmlNode, void (*)(YXmlNode*)> root(YXmlNode::New(YString("root")), YXmlNode::Delete);
    YXmlNode* p1 = AddNamed(*root, "preset", "p1");
    YXmlNode* d1 = AddNamed(*root, "Directory", "d1");
    YXmlNode* p2 = AddNamed(*root, "preset", "p2");
    YXmlNode* d2 = AddNamed(*root, "Directory", "d2");
    SortChildrenByName(*root);
    std::vector<YXmlNode*> order, backwards;
    for (YXmlNode* c = root->FirstChild(); c; c = c->NextSibling()) order.push_back(c);
    // Walks the list from its end as well, since a sort that mended just the forward links would
    // pass the first walk.
    for (YXmlNode* c = root->LastChild(); c; c = c->PreviousSibling()) backwards.insert(backwards.begin(), c);
    EXPECT_EQ(order, (std::vector<YXmlNode*>{d1, d2, p1, p2}));
    EXPECT_EQ(backwards, order);
    EXPECT_EQ(root->ChildCount(), 4);
    EXPECT_EQ(d1->Parent(), root.get());
}

TEST(Sorting, ElementsByNameAttributeWithMissingNamesFirst) {
    std::unique_ptr<YXmlNode, void (*)(YXmlNode*)> root(YXmlNode::New(YString("root")), YXmlNode::Delete);
    YXmlNode* b = AddNamed(*root, "Directory", "b");
    YXmlNode* upper = AddNamed(*root, "Directory", "A");
    YXmlNode* none = root->AddChild(YString("Directory"));
    YXmlNode* lower = AddNamed(*root, "Directory", "a");
    std::vector<YXmlNode*> nodes{b, upper, none, lower};
    SortNodesByName(nodes);
    // A node without the attribute sorts as an empty name, ahead of "A" and "a", which keep their
    // input order.
    EXPECT_EQ(nodes, (std::vector<YXmlNode*>{none, upper, lower, b}));
}

TEST(Sorting, ListRowsByTheirOwnCompare) {
    YListItemArray rows(true);
    const char* texts[] = {"b", "A", "a"};
    // Keeps the row addresses in input order, so that "A" and "a" can be told apart after the
    // sort.
    std::vector<YListItemBase*> made;
    for (const char* t : texts) {
        made.push_back(new YListItem(YString(t)));
        rows.Add(made.back());
    }
    rows.Sort();
    EXPECT_EQ(rows.GetItem(0), made[1]);
    EXPECT_EQ(rows.GetItem(1), made[2]);
    EXPECT_EQ(rows.GetItem(2), made[0]);
}

}  // namespace
