/*
 * Steps through a node's children by name, or through a whole subtree with each parent before its
 * children. Both iterators keep a pointer to the current child and follow its sibling link only on
 * the next call, so that child must stay alive and linked until then.
 */
#include "xml/dom/xml_names.h"
#include "xml/dom/xml_node.h"
#include "xml/dom/xml_tree_iterator.h"

// ---- YXmlChildIterator -------------------------------------------------------------------------

namespace veltrane::inline xml {

void YXmlChildIterator::Init(const YXmlNode& node, bool firstStep) noexcept {
    list_ = &node;
    // With firstStep false the first Advance moves on before testing, so the first child is
    // skipped.
    current_ = node.FirstChild();
    firstStep_ = firstStep;
    name_ = YString();
}

void YXmlChildIterator::InitNamed(const YXmlNode& node, const YString& name) {
    list_ = &node;
    current_ = node.FirstChild();
    firstStep_ = true;
    name_ = name;
}

bool YXmlChildIterator::Advance(bool prefixed) noexcept {
    for (;;) {
        if (firstStep_) {
            firstStep_ = false;
        } else if (current_) {
            current_ = current_->NextSibling();
        }
        // The pointer stays null at the end, so further calls keep returning false.
        if (!current_) return false;
        ++g_xmlChildrenVisited;
        if (prefixed ? XmlNameStartsWith(current_->name_, name_) : XmlNamesEqual(current_->name_, name_)) return true;
    }
}

bool YXmlChildIterator::Next() noexcept { return Advance(false); }
bool YXmlChildIterator::NextPrefixed() noexcept { return Advance(true); }

// ---- YXmlTreeIterator --------------------------------------------------------------------------

void YXmlTreeIterator::Start(YXmlNode& node) {
    levels_.clear();
    levels_.push_back({&node, node.FirstChild(), true});
    current_ = &node;
    started_ = true;
}

bool YXmlTreeIterator::Next() {
    // The first call returns the start node itself; its children follow from the levels.
    if (started_) {
        started_ = false;
        return current_ != nullptr;
    }
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (level.firstStep) {
            level.firstStep = false;
        } else if (level.child) {
            level.child = level.child->NextSibling();
        }
        if (!level.child) {
            levels_.pop_back();
            continue;
        }
        current_ = level.child;
        // For A with children B and D, and C under B, the order is A, B, C, D. The push may move
        // the levels, so the level reference is not used after it.
        if (current_->FirstChild()) levels_.push_back({current_, current_->FirstChild(), true});
        return true;
    }
    current_ = nullptr;
    return false;
}

void YXmlTreeIterator::Destroy() noexcept {
    levels_.clear();
    levels_.shrink_to_fit();
    current_ = nullptr;
    started_ = false;
}

}  // namespace veltrane::inline xml
