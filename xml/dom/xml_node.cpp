/*
 * Builds, searches, copies and destroys trees of XML nodes linked by parent, sibling and first and
 * last child pointers. Children are added through one append routine and leave singly through the
 * removal routine or all together with their list, which keeps list ends and count in step. A Has
 * lookup leaves its hit in a cache that the matching Get reads, so Has must come first and
 * succeed. Copies are built in a detached node and then relinked, so a source in the target's own
 * tree stays intact while it is read. Walks over whole subtrees are loops, not recursive calls.
 */
#include "xml/dom/xml_node.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "io/streams/memory_stream.h"
#include "io/streams/stream.h"
#include "xml/dom/locked_pool.h"
#include "xml/dom/xml_names.h"

namespace veltrane::inline xml {

namespace {

constexpr size_t kPoolBlockBytes = 1048576;

// The pool is made at the first call, so nodes created by static initialisers elsewhere find it
// ready, and the language runs that first construction once even when several threads arrive
// together.
LockedPool& NodePool() {
    // Never destroyed: nodes of static trees may still go back to it during exit.
    static LockedPool* pool = new LockedPool(sizeof(YXmlNode), kPoolBlockBytes, 8 * sizeof(YXmlNode));
    return *pool;
}

[[noreturn]] void ThrowTooDeep() {
    throw YException(YString("XML elements are nested too deeply."), YException::kGeneral);
}

// Depth of the subtree below node (node itself is 1); stops counting past the limit.
int32_t SubtreeDepth(const YXmlNode& node) {
    int32_t depth = 1;
    int32_t deepest = 1;
    const YXmlNode* current = &node;
    for (;;) {
        // At depth 1001 the walk stops descending, so a chain of 5000 nodes yields 1001. That is
        // enough for callers, which test for more than kMaxXmlDepth (1000), but it is then not the
        // real depth.
        if (current->FirstChild() && depth <= kMaxXmlDepth) {
            current = current->FirstChild();
            ++depth;
            if (depth > deepest) deepest = depth;
            continue;
        }
        // Climbs to the nearest node that has a next sibling. The test against node comes first
        // because node's own siblings lie outside the subtree.
        while (current != &node && !current->NextSibling()) {
            current = current->Parent();
            --depth;
        }
        if (current == &node) return deepest;
        current = current->NextSibling();
    }
}

}  // namespace

void* AllocXmlNode() { return NodePool().Allocate(); }
void FreeXmlNode(void* storage) noexcept { NodePool().Free(storage); }

// ---- lifetime ----------------------------------------------------------------------------------

YXmlNode::YXmlNode() noexcept { attributes_.ownerCache_ = &attributeCache_; }

// The list is given the address of this node's cache so that removing the cached attribute through
// the list can empty it. The address stays right because a node cannot be copied.
YXmlNode::YXmlNode(const YString& name) : name_(name) { attributes_.ownerCache_ = &attributeCache_; }

YXmlNode::~YXmlNode() {
    // As ReleaseOwnMembers, but the value is left to its own destructor, which runs last.
    slot3_.Release();
    attributes_.Clear();
    attributeCache_ = nullptr;
    slot2_.Release();
    // Children go before the first slot is released, the same order as in DestroyChildren, so what
    // that slot holds is still there while they are destroyed.
    DeleteChildList(false);
    slot1_.Release();
}

YXmlNode* YXmlNode::New(const YString& name) {
    void* storage = AllocXmlNode();
    return new (storage) YXmlNode(name);
}

// The destructor is called by hand because the storage belongs to the pool, so a node on the stack
// or inside its owner must not come here. Parent and siblings are not updated, which is why
// RemoveChild unlinks first.
void YXmlNode::Delete(YXmlNode* node) noexcept {
    if (!node) return;
    node->~YXmlNode();
    FreeXmlNode(node);
}

void YXmlNode::ReleaseOwnMembers() noexcept {
    slot3_.Release();
    attributes_.Clear();
    attributeCache_ = nullptr;
    slot2_.Release();
    value_.Clear();
}

void YXmlNode::DeleteChildList(bool keep) noexcept {
    YXmlNode* current = firstChild_;
    firstChild_ = lastChild_ = nullptr;
    childCount_ = 0;
    // The cached hit lies below this node, so it is dropped with the list even when the children
    // are kept.
    subItemCache_ = nullptr;
    // The links between the children are cut as well, so a caller that keeps them must already
    // hold a pointer to each one.
    if (keep) {
        while (current) {
            YXmlNode* next = current->next_;
            current->previous_ = current->next_ = current->parent_ = nullptr;
            current = next;
        }
        return;
    }
    // Post-order without recursion: go down to a leaf, destroy it, continue with its next
    // sibling or, when it was the last, with its parent, which is then a leaf itself.
    while (current) {
        if (current->firstChild_) {
            current = current->firstChild_;
            continue;
        }
        // Both links are read now because Delete ends the node that holds them.
        YXmlNode* next = current->next_;
        YXmlNode* parent = current->parent_;
        // Emptying the parent's list makes it a leaf: the walk does not descend into freed nodes
        // again, and the parent's destructor finds no children, so destructors do not nest. With
        // children b and c under a, the order is b, c, a. After the last direct child of this
        // node, next stays null and the loop ends.
        if (!next && parent != this) {
            parent->firstChild_ = parent->lastChild_ = nullptr;
            parent->childCount_ = 0;
            next = parent;
        }
        Delete(current);
        current = next;
    }
}

void YXmlNode::ClearAttributes(bool keep) noexcept {
    while (YXmlAttribute* attribute = attributes_.First()) attributes_.Remove(attribute, keep);
    attributeCache_ = nullptr;
}

void YXmlNode::DestroyChildren() noexcept {
    DeleteChildList(false);
    slot1_.Release();
}

void YXmlNode::Clear() noexcept {
    value_.Clear();
    attributes_.Clear();
    DeleteChildList(false);
    attributeCache_ = nullptr;
    subItemCache_ = nullptr;
    // Only bits 0 and 1 are cleared: marks of 7 become 4.
    marks_ &= static_cast<uint8_t>(~3u);
}

void YXmlNode::RemoveAllSubItems() noexcept { DeleteChildList(false); }

// The child must not be in any list: its old links are overwritten without telling its former
// parent or siblings. The sub-item cache is not touched, so after a failed HasSubItem it stays
// empty even when the child added has that name.
void YXmlNode::LinkChild(YXmlNode* child) noexcept {
    child->parent_ = this;
    child->previous_ = lastChild_;
    child->next_ = nullptr;
    if (lastChild_) {
        lastChild_->next_ = child;
    } else {
        firstChild_ = child;
    }
    lastChild_ = child;
    ++childCount_;
}

YXmlNode* YXmlNode::AddChild(const YString& name) {
    YXmlNode* child = New(name);
    LinkChild(child);
    return child;
}

void YXmlNode::AppendChild(YXmlNode* child) noexcept { LinkChild(child); }

// The sub-item cache may point anywhere below this node: forget it when it lies in the subtree
// that goes away.
void YXmlNode::ForgetCachedChild(const YXmlNode* child) noexcept {
    // Climbs from the cached node towards this one; meeting child on the way proves that the hit
    // lies in its subtree.
    for (const YXmlNode* node = subItemCache_; node; node = node->parent_) {
        if (node == child) {
            subItemCache_ = nullptr;
            return;
        }
        if (node == this) return;
    }
}

void YXmlNode::RemoveChild(YXmlNode* child, bool keep) noexcept {
    if (!child || child->parent_ != this) return;
    // Must come before Delete, since the climb reads parent links inside the child's subtree.
    ForgetCachedChild(child);
    if (child->previous_) {
        child->previous_->next_ = child->next_;
    } else {
        firstChild_ = child->next_;
    }
    if (child->next_) {
        child->next_->previous_ = child->previous_;
    } else {
        lastChild_ = child->previous_;
    }
    --childCount_;
    child->previous_ = child->next_ = child->parent_ = nullptr;
    if (!keep) Delete(child);
}

// ---- attributes --------------------------------------------------------------------------------

void YXmlNode::SetAttribute(const YHashedName& name, const YVariant& value) {
    // With duplicate names only the first attribute changes. The attribute cache is neither used
    // nor set here.
    if (YXmlAttribute* existing = attributes_.Find(name)) {
        existing->value = value;
        return;
    }
    attributes_.Append(YXmlAttribute::Create(YString(name.Name()), value));
}

bool YXmlNode::HasAttribute(const YHashedName& name) {
    // A miss stores null, so an earlier hit does not survive it and GetAttribute then throws.
    attributeCache_ = attributes_.Find(name);
    return attributeCache_ != nullptr;
}

YVariant& YXmlNode::GetAttribute() {
    if (!attributeCache_) {
        throw YException(
            YString("There is no attribute in the cache. Previous call to HasAttribute probably did not succeed."),
            YException::kGeneral);
    }
    return attributeCache_->value;
}

YVariant& YXmlNode::GetRequiredAttribute(const YHashedName& name) {
    YXmlAttribute* attribute = attributes_.Find(name);
    if (!attribute) {
        throw YException(YFormat(YString("Could not find required attribute ({0}).")).AddText(YString(name.Name())).text,
                         YException::kGeneral);
    }
    return attribute->value;
}

YString& YXmlNode::GetAttributeText(YString& out, const YHashedName& name, const YString& defaultText) const {
    const YXmlAttribute* attribute = attributes_.Find(name);
    // The default stands in only for a missing attribute; one that is present with an empty text
    // gives the empty text.
    out = attribute ? attribute->value.ToString() : defaultText;
    return out;
}

void YXmlNode::RemoveAttribute(const YHashedName& name) noexcept {
    if (YXmlAttribute* attribute = attributes_.Find(name)) RemoveAttribute(attribute, false);
}

void YXmlNode::RemoveAttribute(YXmlAttribute* attribute, bool keep) noexcept { attributes_.Remove(attribute, keep); }

// ---- sub-items ---------------------------------------------------------------------------------

bool YXmlNode::HasSubItem(const YString& name) {
    subItemCache_ = FindSubItem(name);
    return subItemCache_ != nullptr;
}

bool YXmlNode::HasSubItemRecursive(const YString& name) {
    // Depth-first with an explicit stack, so the depth of the tree costs no machine stack.
    struct Frame {
        YXmlNode* node;
        YXmlNode* child;
    };
    std::vector<Frame> stack;
    stack.push_back({this, firstChild_});
    while (!stack.empty()) {
        // The reference is taken anew in each round because push_back may move the frames.
        Frame& frame = stack.back();
        if (!frame.child) {
            // This node's children are exhausted, so a stale hit is wiped. After a search without
            // a match, every node visited has an empty cache.
            frame.node->subItemCache_ = nullptr;
            stack.pop_back();
            // The parent's frame still points at the child just finished, and only now moves on to
            // the next one.
            if (!stack.empty()) stack.back().child = stack.back().child->next_;
            continue;
        }
        ++g_xmlChildrenVisited;
        // A child is tested before its own children and those before its next sibling, so a match
        // deep under the first child wins over a direct child further on.
        if (XmlNamesEqual(frame.child->name_, name)) {
            YXmlNode* hit = frame.child;
            // For a hit x at this > a > b > x, the caches of this node, a and b all point to x.
            for (Frame& onPath : stack) onPath.node->subItemCache_ = hit;
            return true;
        }
        YXmlNode* child = frame.child;
        stack.push_back({child, child->firstChild_});
    }
    return false;
}

YXmlNode* YXmlNode::GetSubItem() {
    if (!subItemCache_) {
        throw YException(YString(
                             "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed."),
                         YException::kGeneral);
    }
    return subItemCache_;
}

thread_local uint64_t g_xmlChildrenVisited = 0;

uint64_t XmlChildrenVisited() noexcept { return g_xmlChildrenVisited; }

YXmlNode* YXmlNode::FindSubItem(const YString& name) const noexcept {
    // Scans direct children in order, so the cost grows with their number and the first of several
    // equal names wins.
    for (YXmlNode* child = firstChild_; child; child = child->next_) {
        ++g_xmlChildrenVisited;
        if (XmlNamesEqual(child->name_, name)) return child;
    }
    return nullptr;
}

YXmlNode* YXmlNode::GetRequiredSubItem(const YString& name) const {
    YXmlNode* child = FindSubItem(name);
    if (!child) {
        throw YException(YFormat(YString("Could not find required subitem ({0}).")).AddText(name).text,
                         YException::kGeneral);
    }
    return child;
}

YXmlNode* YXmlNode::GetOrAddSubItem(const YString& name) {
    if (YXmlNode* child = FindSubItem(name)) return child;
    return AddChild(name);
}

YXmlNode* YXmlNode::FindSubItemWithAttribute(const YString& name, const YString& attributeName, const YVariant& value) {
    YHashedName key;
    key.Set(attributeName);
    for (YXmlNode* child = firstChild_; child; child = child->next_) {
        ++g_xmlChildrenVisited;
        if (!XmlNamesEqual(child->name_, name)) continue;
        // Overwrites the attribute cache of each child whose name matches, including those then
        // passed over because the attribute is missing or its value differs.
        child->attributeCache_ = child->attributes_.Find(key);
        if (child->attributeCache_ && child->attributeCache_->value.Compare(value) == 0) return child;
    }
    return nullptr;
}

YXmlNode* YXmlNode::GetOrAddSubItemWithAttribute(const YString& name, const YString& attributeName,
                                                 const YVariant& value) {
    if (YXmlNode* child = FindSubItemWithAttribute(name, attributeName, value)) return child;
    // A found child comes back with the attribute cached; a new one has an empty attribute cache,
    // since SetAttribute does not fill it.
    YXmlNode* child = AddChild(name);
    YHashedName key;
    key.Set(attributeName);
    child->SetAttribute(key, value);
    return child;
}

YXmlNode* YXmlNode::FindSubItemWithValue(const YString& name, const YString& text) const {
    YVariant wanted;
    wanted.SetText(text);
    for (YXmlNode* child = firstChild_; child; child = child->next_) {
        ++g_xmlChildrenVisited;
        if (XmlNamesEqual(child->name_, name) && child->value_.Compare(wanted) == 0) return child;
    }
    return nullptr;
}

// ---- copying -----------------------------------------------------------------------------------

// Copies name, value, attributes and the whole subtree of other into this empty node, without
// recursion. The caller has checked other's depth.
void YXmlNode::CopyContentFrom(const YXmlNode& other) {
    name_ = other.name_;
    value_ = other.value_;
    attributes_.Assign(other.attributes_);
    AppendChildCopiesUnchecked(other);
}

void YXmlNode::MoveChildrenFrom(YXmlNode& other) noexcept {
    while (YXmlNode* child = other.firstChild_) {
        other.RemoveChild(child, true);
        LinkChild(child);
    }
}

void YXmlNode::AppendChildCopiesUnchecked(const YXmlNode& other) {
    // Pre-order walk of other's subtree; target is always the copy of source's parent.
    const YXmlNode* source = other.firstChild_;
    // This node must lie outside other's subtree, or the walk would meet the copies it has just
    // appended.
    YXmlNode* target = this;
    while (source) {
        YXmlNode* copy = target->AddChild(YString(source->name_));
        copy->value_ = source->value_;
        copy->attributes_.Assign(source->attributes_);
        if (source->firstChild_) {
            source = source->firstChild_;
            target = copy;
            continue;
        }
        // Source and target climb together. For other with children a (holding b) and c: b is
        // copied under the copy of a, then source returns to a and target to this node, and c is
        // appended here.
        while (!source->next_) {
            source = source->parent_;
            // Leaves before target climbs, because target is this node by then and its parent is
            // no part of the copy.
            if (source == &other) return;
            target = target->parent_;
        }
        source = source->next_;
    }
}

void YXmlNode::AppendChildCopies(const YXmlNode& other) {
    if (SubtreeDepth(other) > kMaxXmlDepth) ThrowTooDeep();
    // Copy into a detached holder first: other may be this node or one of its ancestors.
    YXmlNode holder;
    holder.AppendChildCopiesUnchecked(other);
    MoveChildrenFrom(holder);
}

void YXmlNode::Assign(const YXmlNode& other) {
    if (&other == this) return;
    if (SubtreeDepth(other) > kMaxXmlDepth) ThrowTooDeep();
    // The copy is complete before Clear, so other may be a descendant that Clear destroys.
    YXmlNode copy;
    copy.CopyContentFrom(other);
    Clear();
    name_ = copy.name_;
    value_ = copy.value_;
    attributes_.Assign(copy.attributes_);
    MoveChildrenFrom(copy);
}

void YXmlNode::TakeContent(YXmlNode& other) {
    if (&other == this) return;
    Clear();
    // The name is copied, not moved, because other keeps its own.
    name_ = other.name_;
    value_ = std::move(other.value_);
    attributes_.AppendAll(other.attributes_);
    MoveChildrenFrom(other);
    // Gives the moved-from value a defined state again and resets other's caches and marks.
    other.Clear();
}

void YXmlNode::Merge(const YXmlNode& other) {
    if (SubtreeDepth(other) > kMaxXmlDepth) ThrowTooDeep();
    YXmlNode holder;
    // Children are copied before this node changes. They are appended without matching names:
    // merging a child a into a node that has an a leaves two, whereas attributes of the same name
    // are overwritten.
    holder.AppendChildCopiesUnchecked(other);
    for (const YXmlAttribute* attribute = other.attributes_.First(); attribute; attribute = attribute->next)
        SetAttribute(attribute->name, attribute->value);
    MoveChildrenFrom(holder);
}

// ---- byte data in the value --------------------------------------------------------------------

void YXmlNode::SetValueBuffer(const void* bytes, int64_t length, bool packed) { value_.SetBuffer(bytes, length, packed); }

void YXmlNode::WriteValueToStream(YStream& stream, bool unpack) const {
    // Returns before the seek too, so an empty value leaves the stream's position alone.
    if (value_.IsEmpty()) return;
    value_.WriteBufferTo(stream, unpack, true, INT64_MAX);
    stream.Seek(0, 0);
}

int32_t YXmlNode::ReadValueBytes(void* buffer, int32_t size, bool unpack, int32_t mode) const {
    if (size < 0) size = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    // An empty value returns 0 in every mode, without an exception even in mode 0. Other modes, 1
    // included, zero the whole buffer.
    if (value_.IsEmpty()) {
        if (mode != 0 && size > 0) std::memset(bytes, 0, static_cast<size_t>(size));
        return 0;
    }
    int64_t stored = 0;
    try {
        YMemoryStream target;
        target.Attach(bytes, size);
        stored = value_.WriteBufferTo(target, unpack, true, size);
    } catch (const YException&) {
        // Conversion may fail after some bytes were written, so the modes that swallow the error
        // wipe the whole buffer and report 0.
        if (mode == 0) throw;
        if (size > 0) std::memset(bytes, 0, static_cast<size_t>(size));
        return 0;
    }
    // For 3 stored bytes and a size of 8, mode 0 throws with the 3 bytes already in the buffer,
    // mode 1 returns 3 and leaves bytes 3 to 7 as they were, and mode 2 returns 3 with those bytes
    // zeroed.
    if (stored < size) {
        if (mode == 0) throw YException(YString("Value doesn't have correct format."), YException::kGeneral);
        if (mode != 1) std::memset(bytes + stored, 0, static_cast<size_t>(size - stored));
    }
    return static_cast<int32_t>(stored);
}

}  // namespace veltrane::inline xml
