#include "core/containers/hashed_name.h"
#include "core/random.h"
#include "core/text/text_compare.h"
#include "core/text/text_filter.h"
#include "xml/dom/xml_names.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline xml {

namespace {

int32_t CompareKeys(const YString& a, const YString& b) noexcept {
    const char* narrowA = a.BorrowedBytes();
    const char* narrowB = b.BorrowedBytes();
    if (narrowA)
        return narrowB ? CompareTextNoCase_AA(narrowA, narrowB, kWholeText)
                       : CompareTextNoCase_AW(narrowA, b.Units(), kWholeText);
    return narrowB ? CompareTextNoCase_WA(a.Units(), narrowB, kWholeText)
                   : CompareTextNoCase_WW(a.Units(), b.Units(), kWholeText);
}

// Visits every node below root in document order (root itself excluded), without recursion.
template <typename Visit>
void ForEachBelow(const YXmlNode& root, Visit&& visit) {
    const YXmlNode* node = root.FirstChild();
    while (node) {
        visit(*node);
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        while (node && node != &root && !node->NextSibling()) node = node->Parent();
        node = node && node != &root ? node->NextSibling() : nullptr;
    }
}

YHashedName Hashed(const YString& text) {
    YHashedName name;
    name.Set(text);
    return name;
}

}  // namespace

int32_t YXmlNode::CountSubItems(const YString& name) const {
    int32_t total = 0;
    ForEachBelow(*this, [&](const YXmlNode& node) {
        if (XmlNamesEqual(node.name_, name)) ++total;
    });
    return total;
}

void YXmlNode::CollectSubItems(const YString& name, std::vector<YXmlNode*>& out) const {
    ForEachBelow(*this, [&](const YXmlNode& node) {
        if (XmlNamesEqual(node.name_, name)) out.push_back(const_cast<YXmlNode*>(&node));
    });
}

uint32_t YXmlNode::CountMatching(const YString& name, const YString& first, const YString& second,
                                 const TextFilter& filter) const {
    const YHashedName firstName = Hashed(first);
    const YHashedName secondName = Hashed(second);
    uint32_t total = 0;
    ForEachBelow(*this, [&](const YXmlNode& node) {
        if (!XmlNamesEqual(node.name_, name)) return;
        YString text, more;
        node.GetAttributeText(text, firstName, YString());
        text.AppendChar(u' ');
        text.Append(node.GetAttributeText(more, secondName, YString()));
        if (filter.Matches(text)) ++total;
    });
    return total;
}

void YXmlNode::SortSubItems(const YString& attribute) {
    if (childCount_ < 2) return;
    const YHashedName key = Hashed(attribute);
    const YString none;
    auto greater = [&](const YXmlNode* a, const YXmlNode* b) {
        YString ka, kb;
        return CompareKeys(a->GetAttributeText(ka, key, none), b->GetAttributeText(kb, key, none)) > 0;
    };
    // Bottom-up merge sort over the next links: runs of 1, 2, 4, ... children are merged in
    // pairs, taking from the left run unless the right one's key is smaller, so equal keys keep
    // their order (the same order as the bidirectional bubble sort, in O(n log n) comparisons).
    // Only next links change while merging; the previous links are rebuilt at the end.
    YXmlNode* list = firstChild_;
    YXmlNode* tail = nullptr;
    YXmlNode* left = nullptr;   // what is left of the left run
    YXmlNode* right = nullptr;  // what is left of the right run, then the rest of the list
    int64_t leftSize = 0;
    auto relink = [this](YXmlNode* first) noexcept {
        YXmlNode* previous = nullptr;
        for (YXmlNode* c = first; c; c = c->next_) {
            c->previous_ = previous;
            previous = c;
        }
        firstChild_ = first;
        lastChild_ = previous;
    };
    try {
        for (int64_t width = 1;; width *= 2) {
            left = list;
            list = nullptr;
            tail = nullptr;
            int32_t merges = 0;
            while (left) {
                ++merges;
                right = left;
                for (leftSize = 0; leftSize < width && right; ++leftSize) right = right->next_;
                int64_t rightSize = width;
                while (leftSize > 0 || (rightSize > 0 && right)) {
                    YXmlNode* taken;
                    if (leftSize > 0 && (rightSize == 0 || !right || !greater(left, right))) {
                        taken = left;
                        left = left->next_;
                        --leftSize;
                    } else {
                        taken = right;
                        right = right->next_;
                        --rightSize;
                    }
                    (tail ? tail->next_ : list) = taken;
                    tail = taken;
                }
                left = right;
            }
            tail->next_ = nullptr;
            if (merges <= 1) break;
        }
    } catch (...) {
        // A key that could not be read ends the sort; the children stay one whole list: the
        // merged part, the rest of the left run, then the right run and everything after it.
        YXmlNode* rest = right;
        if (leftSize > 0) {
            YXmlNode* last = left;
            for (int64_t i = 1; i < leftSize; ++i) last = last->next_;
            last->next_ = right;
            rest = left;
        }
        (tail ? tail->next_ : list) = rest;
        relink(list);
        throw;
    }
    relink(list);
}

void YXmlNode::Randomize(YXmlNode& other, bool recursive) {
    if (NextRandom32() & 1) value_.Assign(other.value_);
    for (YXmlNode* child = firstChild_; child;) {
        YXmlNode* next = child->next_;
        const bool sameNext = next && XmlNamesEqual(next->name_, child->Name());
        YXmlNode* source = other.FindSubItem(child->Name());
        if (!source) {
            child = next;
            continue;
        }
        bool removed = false;
        switch (NextRandom32() % 8) {
            case 0: break;
            case 1: child->Assign(*source); break;
            case 2:
                if (sameNext) {
                    if (NextRandom32() & 1) {
                        RemoveChild(child, false);
                        removed = true;
                    } else {
                        YXmlNode* copy = New();
                        try {
                            copy->Assign(*source);
                        } catch (...) {
                            Delete(copy);
                            throw;
                        }
                        LinkChild(copy);
                    }
                    break;
                }
                [[fallthrough]];
            default:
                if (recursive) child->Randomize(*source, true);
        }
        other.RemoveChild(source, false);
        // Read the next sibling only now: a copy appended above is visited too.
        child = removed ? next : child->next_;
    }
    for (YXmlNode* rest = other.firstChild_; rest; rest = rest->next_) {
        if (!(NextRandom32() & 1)) continue;
        YXmlNode* copy = AddChild(rest->Name());
        copy->value_.Assign(rest->value_);
        copy->attributes_.Assign(rest->attributes_);
    }
    for (const YXmlAttribute* a = other.attributes_.First(); a; a = a->next) {
        if (NextRandom32() % 3 == 0) SetAttribute(a->name, a->value);
    }
}

}  // namespace veltrane::inline xml
