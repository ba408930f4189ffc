#include "core/containers/hashed_name.h"
#include "core/random.h"
#include "core/text/text_compare.h"
#include "core/text/text_filter.h"
#include "xml/dom/xml_names.h"
#include "xml/dom/xml_node.h"

namespace {

int32_t CompareKeys(const YString& a, const YString& b) noexcept {
    const char* narrowA = a.BorrowedBytes();
    const char* narrowB = b.BorrowedBytes();
    if (narrowA) return narrowB ? CompareTextNoCase_AA(narrowA, narrowB, kWholeText) : CompareTextNoCase_AW(narrowA, b.Units(), kWholeText);
    return narrowB ? CompareTextNoCase_WA(a.Units(), narrowB, kWholeText) : CompareTextNoCase_WW(a.Units(), b.Units(), kWholeText);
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
    // a and b are neighbours, a first; afterwards b stands first.
    auto swap = [this](YXmlNode* a, YXmlNode* b) {
        YXmlNode* before = a->previous_;
        YXmlNode* after = b->next_;
        (before ? before->next_ : firstChild_) = b;
        (after ? after->previous_ : lastChild_) = a;
        b->previous_ = before;
        b->next_ = a;
        a->previous_ = b;
        a->next_ = after;
    };
    for (;;) {
        bool swapped = false;
        for (YXmlNode* c = firstChild_; c->next_;) {
            if (greater(c, c->next_)) {
                swap(c, c->next_);
                swapped = true;
            } else {
                c = c->next_;
            }
        }
        if (!swapped) return;
        swapped = false;
        for (YXmlNode* c = lastChild_; c->previous_;) {
            if (greater(c->previous_, c)) {
                swap(c->previous_, c);
                swapped = true;
            } else {
                c = c->previous_;
            }
        }
        if (!swapped) return;
    }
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
