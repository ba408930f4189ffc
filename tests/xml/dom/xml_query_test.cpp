/*
 * Checks the operations that work on a whole subtree or child list: counting, collecting, text
 * matching, sorting and Randomize. Trees are built with Add and read back with Keys, which turns
 * one attribute of the children into a single string. Sorting is compared with std::stable_sort on
 * a parallel list. Randomize draws from a shared generator, so StateFor first finds a seed whose
 * draws take the wanted branches and SetRandomState installs it just before the call; this works
 * as long as Step repeats the generator's arithmetic exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/text/text_filter.h"
#include "tests/xml/xml_test_util.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

using namespace xmltest;

namespace {

YHashedName Name(const char* text) {
    YHashedName name;
    name.Set(YString(text));
    return name;
}

// Returns the new child, not the parent, so calls can be nested to build deeper levels. The value
// is used just when an attribute name is given.
YXmlNode* Add(YXmlNode& parent, const char* name, const char* attribute = nullptr, const char* value = nullptr) {
    YXmlNode* child = parent.AddChild(Text(name));
    if (attribute) child->SetAttribute(Name(attribute), V(Text(value)));
    return child;
}

// Ends each entry with a comma and writes "-" for a child without the attribute, so missing ones
// still show their place.
std::string Keys(const YXmlNode& node, const char* attribute) {
    std::string out;
    for (const YXmlNode* c = node.FirstChild(); c; c = c->NextSibling()) {
        YString text;
        out += Utf8(c->GetAttributeText(text, Name(attribute), YString("-"))) + ",";
    }
    return out;
}

// The shared generator's documented step, to find a state whose next draws decide as a test needs.
uint32_t Step(uint64_t& state) {
    // The product may overflow 64 bits without harm, because the mask keeps the low 48 bits and
    // those stay correct. The result is the upper 32 bits of that state.
    state = (state * 0x5DEECE66DULL + 11) & ((1ULL << 48) - 1);
    return static_cast<uint32_t>(state >> 16);
}
// Returns the seed itself, not the advanced state, so the generator repeats the tested draws from
// the start. The search has no end if the condition cannot be met, and the condition may read no
// more than the given number of draws.
uint64_t StateFor(int draws, const std::function<bool(const std::vector<uint32_t>&)>& wanted) {
    for (uint64_t seed = 1;; ++seed) {
        uint64_t state = seed;
        std::vector<uint32_t> r;
        for (int i = 0; i < draws; ++i) r.push_back(Step(state));
        if (wanted(r)) return seed;
    }
}

}  // namespace

TEST(XmlQuery, CountAndCollectBelowTheNode) {
    YXmlNode root(YString("preset"));
    YXmlNode* a = Add(root, "Preset", "name", "a");
    Add(*a, "preset", "name", "a1");
    Add(*Add(root, "folder"), "PR\xc3\xa9SET", "name", "b");  // accents and case are ignored
    Add(root, "presets");
    // The hits are a, a1 and b. The root has the right name but does not count itself, and
    // "presets" is a different name.
    EXPECT_EQ(root.CountSubItems(YString("preset")), 3);
    EXPECT_EQ(root.CountSubItems(Text("pr\xc3\xa9set")), 3);

    // Starts with one entry to show that collecting appends to the vector and does not clear it.
    std::vector<YXmlNode*> found{&root};
    root.CollectSubItems(YString("preset"), found);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], &root);
    YString text;
    EXPECT_EQ(Utf8(found[1]->GetAttributeText(text, Name("name"), YString())), "a");
    EXPECT_EQ(Utf8(found[2]->GetAttributeText(text, Name("name"), YString())), "a1");
    EXPECT_EQ(Utf8(found[3]->GetAttributeText(text, Name("name"), YString())), "b");
}

TEST(XmlQuery, CountMatchingUsesBothAttributes) {
    YXmlNode root(YString("presets"));
    // A null info leaves the attribute out altogether, which is not the same as an empty one.
    auto preset = [&](YXmlNode& parent, const char* name, const char* info) {
        YXmlNode* p = Add(parent, "preset", "name", name);
        if (info) p->SetAttribute(Name("info"), V(Text(info)));
        return p;
    };
    preset(root, "Warm Pad", "slow attack");
    YXmlNode* bank = preset(root, "Bass", nullptr);
    preset(*bank, "Sub bass", "deep and warm");
    preset(root, "Lead", "bright");
    // Its name attribute contains "warm", but the element name is wrong, so it must never be
    // counted.
    Add(root, "other", "name", "warm");

    // "warm" hits one preset by name and another by info. In "pad|deep&bass" the & binds tighter:
    // "Warm Pad" matches the first half and "Sub bass" the second; the other grouping would give
    // 1. "d b" is found once, in "Lead bright", so name and info are searched as one text joined
    // by a space.
    const std::pair<const char*, uint32_t> cases[] = {
        {"", 4}, {"warm", 2}, {"WARM", 2}, {"pad|deep&bass", 2}, {"lead&bright", 1}, {"lead&dark", 0}, {"d b", 1},
    };
    for (const auto& [filterText, expected] : cases) {
        TextFilter filter;
        filter.SetText(YString(filterText));
        EXPECT_EQ(root.CountMatching(YString("preset"), YString("name"), YString("info"), filter), expected) << filterText;
    }
}

TEST(XmlQuery, SortIsStableAndIgnoresCase) {
    YXmlNode root(YString("list"));
    Add(root, "i", "k", "b");
    Add(root, "i", "k", "A");
    Add(root, "i", "k", "a");
    Add(root, "i");
    root.SortSubItems(YString("k"));
    // The child without the key sorts first, and "A" stays before "a" because they compare equal
    // and were added in that order.
    EXPECT_EQ(Keys(root, "k"), "-,A,a,b,");
    EXPECT_EQ(root.FirstChild()->PreviousSibling(), nullptr);
    EXPECT_EQ(root.LastChild()->NextSibling(), nullptr);

    YXmlNode one(YString("one"));
    // Sorting no children, and then a single one, must leave the list intact.
    one.SortSubItems(YString("k"));
    Add(one, "i", "k", "z");
    one.SortSubItems(YString("k"));
    EXPECT_EQ(Keys(one, "k"), "z,");

    // Against a reference stable sort on a longer shuffled list with many equal keys.
    YXmlNode many(YString("many"));
    std::vector<std::pair<std::string, int>> reference;
    uint64_t state = 7;
    for (int i = 0; i < 60; ++i) {
        // Letters a to f in either case: six distinct keys for 60 children, so ties are plentiful.
        std::string key(1, static_cast<char>((Step(state) % 2 ? 'a' : 'A') + Step(state) % 6));
        YXmlNode* c = Add(many, "i", "k", key.c_str());
        // The insertion number tells children with equal keys apart, which the key alone could
        // not.
        c->SetAttribute(Name("n"), V(int32_t{i}));
        reference.emplace_back(key, i);
    }
    std::stable_sort(reference.begin(), reference.end(),
                     [](const auto& x, const auto& y) { return std::tolower(x.first[0]) < std::tolower(y.first[0]); });
    many.SortSubItems(YString("k"));
    std::string expected;
    for (const auto& entry : reference) expected += std::to_string(entry.second) + ",";
    EXPECT_EQ(Keys(many, "n"), expected);
    int count = 0;
    // Walks backwards, since Keys follows the forward links alone.
    for (const YXmlNode* c = many.LastChild(); c; c = c->PreviousSibling()) ++count;
    EXPECT_EQ(count, 60);
}

// A long list in falling order with runs of equal keys: sorted in one go (a quadratic sort took
// minutes here) into the order of a stable sort, with every link and the ends right.
TEST(XmlQuery, SortOfALongListIsStable) {
    constexpr int kCount = 100000;
    YXmlNode root(YString("list"));
    const YHashedName k = Name("k"), n = Name("n");
    std::vector<std::pair<int, int>> reference;
    for (int i = 0; i < kCount; ++i) {
        // Keys fall in steps of three: i = 0 and 1 give 33333, i = 2 to 4 give 33332, and the last
        // one gives 0.
        const int key = (kCount - i) / 3;
        YXmlNode* c = root.AddChild(YString("i"));
        // Filled with zeros to six places so that text order equals number order; unpadded, "10"
        // would come before "9".
        c->SetAttribute(k, V(YString::FromInt(key, 10, 6, u'0')));
        c->SetAttribute(n, V(int32_t{i}));
        reference.emplace_back(key, i);
    }
    std::stable_sort(reference.begin(), reference.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    root.SortSubItems(YString("k"));
    ASSERT_EQ(root.ChildCount(), kCount);
    const YXmlNode* c = root.FirstChild();
    EXPECT_EQ(c->PreviousSibling(), nullptr);
    for (const auto& [key, index] : reference) {
        ASSERT_NE(c, nullptr);
        // Relies on "k" being set before "n": the index is the second attribute.
        ASSERT_EQ(c->Attributes().First()->next->value.ToInt(), index);
        const YXmlNode* next = c->NextSibling();
        // The next child must point back to this one; at the end, the list's last child must be
        // this one.
        ASSERT_EQ(next ? next->PreviousSibling() : root.LastChild(), c);
        c = next;
    }
    EXPECT_EQ(c, nullptr);
}

TEST(XmlQuery, RandomizeTakesFromTheOtherTree) {
    // Value copied (coin 1), then the child replaced by a deep copy (draw % 8 == 1).
    {
        YXmlNode t(YString("t")), o(YString("o"));
        t.Value().SetText(YString("mine"));
        o.Value().SetText(YString("theirs"));
        Add(t, "a", "x", "1");
        Add(*Add(o, "a", "x", "2"), "deep");
        Add(o, "a", "x", "3");
        // Three draws: the first copies the value, the second replaces the paired child, and the
        // third refuses the spare "a". About one seed in 32 fits, so the search is short.
        SetRandomState(StateFor(3, [](auto& r) { return (r[0] & 1) == 1 && r[1] % 8 == 1 && (r[2] & 1) == 0; }));
        t.Randomize(o, true);
        EXPECT_EQ(Utf8(t.Value().ToString()), "theirs");
        EXPECT_EQ(Keys(t, "x"), "2,");
        EXPECT_EQ(t.FirstChild()->ChildCount(), 1);
        // The replacement must be attached to its new tree.
        EXPECT_EQ(t.FirstChild()->Parent(), &t);
        // Only the matched child left the other tree; the unmatched one stayed out (coin 0).
        EXPECT_EQ(Keys(o, "x"), "3,");
    }
    // A repeated element loses its first member (draw % 8 == 2, then coin 1) ...
    {
        YXmlNode t(YString("t")), o(YString("o"));
        Add(t, "p", "x", "1");
        Add(t, "p", "x", "2");
        Add(o, "p", "x", "9");
        SetRandomState(StateFor(3, [](auto& r) { return (r[0] & 1) == 0 && r[1] % 8 == 2 && (r[2] & 1) == 1; }));
        t.Randomize(o, false);
        EXPECT_EQ(Keys(t, "x"), "2,");
        // The partner is used up in the other tree although nothing of it was copied here.
        EXPECT_EQ(o.ChildCount(), 0);
    }
    // ... or gains a copy at the end (coin 0).
    {
        YXmlNode t(YString("t")), o(YString("o"));
        Add(t, "p", "x", "1");
        Add(t, "p", "x", "2");
        Add(o, "p", "x", "9");
        // The same setup as before with just the last coin turned, so the differing result comes
        // from that draw.
        SetRandomState(StateFor(3, [](auto& r) { return (r[0] & 1) == 0 && r[1] % 8 == 2 && (r[2] & 1) == 0; }));
        t.Randomize(o, false);
        EXPECT_EQ(Keys(t, "x"), "1,2,9,");
    }
    // Unmatched children come over without their children on a coin of 1; attributes when r % 3 == 0.
    {
        YXmlNode t(YString("t")), o(YString("o"));
        Add(*Add(o, "new", "x", "5"), "grandchild");
        o.SetAttribute(Name("x"), V("7"));
        o.SetAttribute(Name("y"), V("8"));
        // In order: value refused, child accepted, attribute x taken, attribute y refused.
        SetRandomState(
            StateFor(4, [](auto& r) { return (r[0] & 1) == 0 && (r[1] & 1) == 1 && r[2] % 3 == 0 && r[3] % 3 != 0; }));
        t.Randomize(o, true);
        EXPECT_EQ(Keys(t, "x"), "5,");
        EXPECT_EQ(t.FirstChild()->ChildCount(), 0);
        YString text;
        EXPECT_EQ(Utf8(t.GetAttributeText(text, Name("x"), YString("-"))), "7");
        EXPECT_EQ(Utf8(t.GetAttributeText(text, Name("y"), YString("-"))), "-");
        // Unlike a paired child, an unmatched one is copied and stays in the other tree.
        EXPECT_EQ(o.ChildCount(), 1);
    }
    // An empty other changes at most the value.
    for (uint64_t seed = 1; seed < 20; ++seed) {
        YXmlNode t(YString("t")), o(YString("o"));
        Add(t, "a", "x", "1");
        t.SetAttribute(Name("k"), V("v"));
        // Fixed seeds cover a spread of draws and keep a failure repeatable.
        SetRandomState(seed);
        t.Randomize(o, true);
        EXPECT_EQ(Keys(t, "x"), "1,");
        EXPECT_EQ(t.Attributes().Count(), 1);
    }
}
