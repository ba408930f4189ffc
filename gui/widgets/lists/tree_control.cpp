/*
 * Turns a tree of items into a flat list of visible rows and keeps the two in step. RebuildRows
 * walks from the root through open items, numbers the rows, settles the current item and sets the
 * scroll range; the opening, closing and selecting methods change marks on the items and then go
 * through Actualise or EnsureVisible. Lazily loading trees plug in through EnsureChildren and
 * CloseItem, so closing an item can invalidate pointers to anything below it. The row list and the
 * current and pending items are borrowed pointers into the tree and must be cleared or moved
 * before items go away.
 */
#include "gui/widgets/lists/tree_control.h"

#include <algorithm>
#include <limits>

#include "core/events/event_queue.h"
#include "core/text/text_compare.h"
#include "gui/caption/caption.h"
#include "gui/widgets/values/scroll_bar.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr uint8_t kSingleLineMiddle = 24;  // single line, vertically middle

bool IsTreeItemElement(const YXmlNode& node) { return CompareTextNoCase(node.Name(), YString("item")) == 0; }

// The walks over a whole tree ask for the items some places ahead in a children list: a large
// tree is in no cache, and an item's address is known long before the walk reaches it.
constexpr size_t kTreePrefetchAhead = 8;
// Two hints 63 bytes apart cover the item's first 64 bytes even when it straddles two 64-byte
// cache lines. A prefetch does not fault and changes no state, so it affects speed alone.
void PrefetchTreeItem(const YTreeItem* item) {
    const char* bytes = reinterpret_cast<const char*>(item);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 63);
}

}  // namespace

// ---- YTreeItem ----

YTreeItem::YTreeItem() : caption(YString(), kSingleLineMiddle) {
    if (auto* full = dynamic_cast<YCaption*>(&caption.Detach())) full->alignment = YCaption::kAlignLeft;
}

YTreeItem::~YTreeItem() {
    // Deep trees are taken apart level by level so that no depth reaches the stack.
    std::vector<YTreeItem*> pending;
    pending.swap(children);
    while (!pending.empty()) {
        YTreeItem* item = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), item->children.begin(), item->children.end());
        // The list is emptied before the delete so that the item's own destructor finds no
        // children; they already wait in pending and would otherwise be deleted twice.
        item->children.clear();
        delete item;
    }
}

// The level is taken from this item at the moment of the call and is not passed on to descendants
// the child already has. Build from the top down: under a level 0 root a child gets 1, and a
// grandchild added afterwards gets 2.
YTreeItem& YTreeItem::AddChild(std::unique_ptr<YTreeItem> child) {
    YTreeItem* item = child.release();
    item->parent = this;
    item->level = level + 1;
    item->next = nullptr;
    item->previous = children.empty() ? nullptr : children.back();
    if (item->previous != nullptr) item->previous->next = item;
    children.push_back(item);
    return *item;
}

YString YTreeItem::Text() const { return ItemText::Get(caption.Get()); }

void YTreeItem::SetText(const YString& text) { caption.Detach().SetText(text); }

bool YTreeItem::IsBelow(const YTreeItem* ancestor) const {
    if (ancestor == nullptr) return false;
    for (const YTreeItem* p = parent; p != nullptr; p = p->parent) {
        if (p == ancestor) return true;
    }
    return false;
}

// Data owned until now is deleted first, so the pointer passed in must not be that same object.
void YTreeItem::SetUserData(int32_t kind, YTreeItemData* data) {
    ownedData_.reset();
    userKind_ = kind;
    userData_ = data;
}

// The raw pointer mirrors the owned one, so UserData() answers alike for borrowed and owned data;
// previously owned data is deleted by the move.
void YTreeItem::SetOwnedUserData(int32_t kind, std::unique_ptr<YTreeItemData> data) {
    ownedData_ = std::move(data);
    userKind_ = kind;
    userData_ = ownedData_.get();
}

YTreeItem* YTreeItem::ReadXml(YXmlNode& node) {
    YCaptionContent& content = caption.Detach();
    if (auto* full = dynamic_cast<YCaption*>(&content)) {
        full->ReadXml(node);
    } else if (YVariant* text = widgetxml::Find(node, "text")) {
        content.SetText(text->ToString());
    }
    YTreeItem* selected = nullptr;
    // Masking keeps the two check bits and protects the other flags: a value of 5 is stored as
    // state 1.
    if (YVariant* v = widgetxml::Find(node, "check")) SetCheckState(v->ToInt() & kCheckMask);
    if (YVariant* v = widgetxml::Find(node, "hascheckbox")) SetFlag(kHasCheckBox, v->ToBool());
    if (YVariant* v = widgetxml::Find(node, "enabled")) SetFlag(kEnabled, v->ToBool());
    if (YVariant* v = widgetxml::Find(node, "open")) SetFlag(kOpen, v->ToBool());
    if (YVariant* v = widgetxml::Find(node, "selected")) {
        if (v->ToInt() != 0) selected = this;
    }
    for (YXmlNode* element = node.FirstChild(); element != nullptr; element = element->NextSibling()) {
        if (!IsTreeItemElement(*element)) continue;
        // The child is attached before it is read, because its own children derive their levels
        // from it.
        YTreeItem& child = AddChild(std::make_unique<YTreeItem>());
        // A later find replaces an earlier one, and a marked descendant replaces this item, which
        // gives the last mark in document order.
        if (YTreeItem* found = child.ReadXml(*element)) selected = found;
    }
    return selected;
}

// ---- YTreeControlBase: construction and the model ----

YTreeControlBase::YTreeControlBase(YControl* parent, const YString& name) : YListView(parent, name) {
    itemHeight = StyleInstance().GetStdMetric(10);  // "DefaultTreeItemHeight", scaled by the metrics update
    SetContentType(kControl);
    scrollBar->OnChange.Connect(this, &YTreeControlBase::OnScrolled);
}

// The qualified call bypasses this class's own Actualise, so scrolling does not rebuild the rows
// or load children.
void YTreeControlBase::OnScrolled(YEventArgs&) { YControl::Actualise(); }

YTreeControlBase::~YTreeControlBase() {
    rows.clear();
    current = nullptr;
    pendingItem = nullptr;
    if ((treeFlags & kOwnsRoot) != 0) delete root;
    root = nullptr;
}

void YTreeControlBase::ReadXml(YXmlNode& node) {
    YListView::ReadXml(node);
    if (YVariant* v = widgetxml::Find(node, "showroot")) SetTreeFlag(kShowRoot, v->ToBool());
}

// The new root is allocated before anything is touched, so a failed allocation leaves the old tree
// in place. The old root is deleted only when owned; a borrowed one is merely let go.
void YTreeControlBase::ResetRoot() {
    auto* fresh = new YTreeItem();
    // The rows and a pending item point into the old tree.
    rows.clear();
    pendingItem = nullptr;
    current = nullptr;
    if ((treeFlags & kOwnsRoot) != 0) delete root;
    root = fresh;
    if (Arranged()) Actualise();
}

// Answers without a search: row_ is a number from an earlier rebuild and counts only if that row
// still holds this item. An item numbered 5 whose branch has since closed finds another item, or
// no row, at 5 and yields -1. The item itself must still exist.
int32_t YTreeControlBase::RowOf(const YTreeItem* item) const {
    if (item == nullptr) return -1;
    const int32_t row = item->row_;
    return row >= 0 && row < RowCount() && rows[static_cast<size_t>(row)] == item ? row : -1;
}

// Walks with an explicit stack, so depth does not use the call stack. With an open root holding an
// open A (child A1) and B, the rows are root, A, A1, B as 0 to 3; with the root hidden they are A,
// A1, B as 0 to 2.
void YTreeControlBase::RebuildRows() {
    UpdateMetrics();
    rows.clear();
    bool currentSeen = false;
    if (root != nullptr) {
        const bool showRoot = ShowRoot();
        // Depth first, first child first, over the children lists (their items asked for a few
        // ahead) rather than along each item's link to the next.
        struct Frame {
            YTreeItem* item;
            size_t index;  // the next child to visit
        };
        std::vector<Frame> stack;
        const auto visit = [&](YTreeItem* item) {
            if (item != root || showRoot) {
                item->row_ = RowCount();
                rows.push_back(item);
            }
            if (item == current) currentSeen = true;
            // Children are loaded before HasChildren is asked, since a lazy item may be marked
            // open while its list is still empty. A hidden root gets no row but is still descended
            // into when open.
            if (item->IsOpen()) EnsureChildren(*item);
            if (item->IsOpen() && item->HasChildren()) stack.push_back({item, 0});
        };
        visit(root);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const std::vector<YTreeItem*>& children = frame.item->children;
            if (frame.index >= children.size()) {
                stack.pop_back();
                continue;
            }
            // The index is advanced and copied out before the visit, because visit may grow the
            // stack and leave `frame` dangling. `children` stays usable, as it refers to the
            // item's list and not to the stack.
            const size_t index = frame.index++;
            if (index + kTreePrefetchAhead < children.size()) PrefetchTreeItem(children[index + kTreePrefetchAhead]);
            visit(children[index]);
        }
    }
    // A current item that the walk did not reach lies in a closed branch or is gone, so it is
    // replaced by the first row without being dereferenced.
    if (!currentSeen) current = nullptr;
    bool reset = false;
    if (current == nullptr && !rows.empty()) {
        current = rows.front();
        reset = true;
    }
    if (pendingItem != nullptr) {
        YTreeItem* pending = pendingItem;
        // Cleared before the call because EnsureVisible may store the item again when rows have no
        // height yet, or refresh and come back here; clearing afterwards would lose the new
        // request.
        pendingItem = nullptr;
        EnsureVisible(pending);
    }
    // The range ends at the last pixel, not the row count: 10 rows of 20 give 199, and no rows
    // give -1. The product is formed in 64 bits and then clamped to what the scroll bar can take.
    const int64_t extent = static_cast<int64_t>(RowCount()) * std::max(rowHeight, 0) - 1;
    const auto maximum = static_cast<int32_t>(std::min<int64_t>(extent, std::numeric_limits<int32_t>::max()));
    const YPixelRect& client = ClientRect();
    scrollBar->SetRange(0, maximum, scrollBar->position, client.bottom - client.top + 1, false);
    if (reset || !Arranged()) {
        int32_t idle = 0;
        // EnsureVisible can open ancestors and refresh, which leads back to this method. The
        // nested run finds the guard at 1 and skips this step, so the recursion ends.
        if (ensureGuard.compare_exchange_strong(idle, 1)) {
            EnsureVisible(current);
            ensureGuard = 0;
        }
    }
}

bool YTreeControlBase::OpenAncestors(YTreeItem* item) {
    bool changed = false;
    for (YTreeItem* p = item->parent; p != nullptr; p = p->parent) {
        if (!p->IsOpen()) {
            p->SetFlag(YTreeItem::kOpen, true);
            changed = true;
        }
    }
    return changed;
}

// Takes one of three ways: an item with a row is scrolled to, rows without a height put the
// request off to the next rebuild, and an item without a row gets its ancestors opened. When those
// are all open already nothing happens, which keeps repeated refreshes from looping.
void YTreeControlBase::EnsureVisible(YTreeItem* item) {
    if (item == nullptr) return;
    if (rows.empty()) {
        if (OpenAncestors(item)) Actualise();
        return;
    }
    if (rowHeight < 1) {
        pendingItem = item;
        return;
    }
    const int32_t row = RowOf(item);
    if (row >= 0) {
        // Row 3 at height 20 spans pixels 60 to 79; both ends are clamped after the 64-bit
        // arithmetic.
        const int64_t top = static_cast<int64_t>(row) * rowHeight;
        const int64_t limit = std::numeric_limits<int32_t>::max();
        scrollBar->ScrollIntoView(static_cast<int32_t>(std::min(top, limit)),
                                  static_cast<int32_t>(std::min(top + rowHeight - 1, limit)), true);
        Invalidate();
        return;
    }
    if (OpenAncestors(item)) Actualise();
}

void YTreeControlBase::SetPendingCurrentRow(int32_t index) {
    if (index >= 0 && index < RowCount()) pendingItem = rows[static_cast<size_t>(index)];
}

void YTreeControlBase::PostItemEvent(YEvent32B& event, YTreeItem* item) {
    YEventArgs32B args;
    args.sender = this;
    args.object = item;
    event.Post(&GlobalEventQueue(), args);
}

void YTreeControlBase::SelectRow(int32_t index, bool notify) {
    if (index < 0 || index >= RowCount()) return;
    YTreeItem* item = rows[static_cast<size_t>(index)];
    if (item == current) return;
    current = item;
    EnsureVisible(item);
    Invalidate();
    if (notify) PostSelectionChanged();
}

void YTreeControlBase::EnsureChildren(YTreeItem& item) {
    if ((item.loadMarks & YTreeItem::kChildrenLoaded) != 0) return;
    // Marked before loading, so a call for the same item from within LoadChildren returns at once
    // instead of loading again.
    item.loadMarks |= YTreeItem::kChildrenLoaded;
    LoadChildren(item);
}

// Where DropChildren lets go of the children, pointers to descendants are invalid afterwards,
// including those in the rows until the next rebuild. Move the current item out of the branch
// first, as ToggleOpen does.
void YTreeControlBase::CloseItem(YTreeItem& item) {
    item.SetFlag(YTreeItem::kOpen, false);
    DropChildren(item);
}

void YTreeControlBase::CloseOtherBranches(YTreeItem& item) {
    std::vector<YTreeItem*> path;
    for (YTreeItem* p = &item; p != nullptr; p = p->parent) path.push_back(p);
    // From the top down: every open child off the path closes; the path's own items stay.
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        // For the path root, A, A1 the root spares A and A spares A1. The last step has nothing to
        // spare, so the open children of the item itself close too.
        YTreeItem* onPath = step + 1 != path.rend() ? *(step + 1) : nullptr;
        for (YTreeItem* child : std::vector<YTreeItem*>((*step)->children)) {
            if (child != onPath && child->IsOpen()) CloseItem(*child);
        }
    }
}

void YTreeControlBase::ToggleOpen(YTreeItem* item) {
    if (item == nullptr || IsLeaf(*item)) return;
    if (!item->IsOpen()) {
        item->SetFlag(YTreeItem::kOpen, true);
        EnsureChildren(*item);
        if (item->HasChildren()) {
            EnsureVisible(item->children.back());
            EnsureVisible(item);
        }
    } else {
        // Must come before CloseItem: IsBelow follows parent links from the current item, which
        // may no longer exist once the branch is closed.
        if (current != nullptr && current->IsBelow(item)) current = item;
        CloseItem(*item);
    }
    Actualise();
    PostItemEvent(OnOpenChanged, item);
    PostSelectionChanged();
}

void YTreeControlBase::InvalidateRow(int32_t row) {
    if (row < 0) return;
    const YPixelRect& client = ClientRect();
    // Converts from scrolled content to client coordinates: row 5 at height 20, client top 2 and
    // scroll position 30 begins at 2 + 100 - 30 = 72 and ends at 91. Rows wholly outside the
    // client are skipped.
    const int64_t top = client.top + static_cast<int64_t>(row) * rowHeight - scrollBar->position;
    if (top > client.bottom || top + rowHeight <= client.top) return;
    const auto bottom = std::min<int64_t>(top + rowHeight - 1, std::numeric_limits<int32_t>::max());
    InvalidateRect({client.left, static_cast<int32_t>(top), client.right, static_cast<int32_t>(bottom)});
}

void YTreeControlBase::ToggleCheck(YTreeItem* item) {
    if (item == nullptr || !item->IsEnabled()) return;
    // States 1, 2 and 3 all go to 0; only 0 goes to 1.
    item->SetCheckState(item->CheckState() == 0 ? 1 : 0);
    InvalidateRow(RowOf(item));
    PostItemEvent(OnCheckChanged, item);
}

void YTreeControlBase::SetDescendantsOpen(YTreeItem* item, bool open) {
    if (item == nullptr) item = root;
    if (item == nullptr) return;
    EnsureChildren(*item);
    if (!open) {
        // Just the direct children close. In a tree that keeps its children, deeper items retain
        // their open marks and reappear as they were when the branch is reopened.
        for (YTreeItem* child : item->children) CloseItem(*child);
        return;
    }
    // Depth first, last child first (the order a stack of pending items took, without copying
    // every item's children onto it): each item opens and loads its children before they are
    // visited. The walk reads the children lists, whose items are asked for a few ahead, rather
    // than following one item's link to the next.
    struct Frame {
        YTreeItem* item;
        size_t left;  // children still to visit, from the back
    };
    std::vector<Frame> stack{{item, item->children.size()}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.left == 0) {
            stack.pop_back();
            continue;
        }
        const std::vector<YTreeItem*>& children = frame.item->children;
        const size_t index = --frame.left;
        if (index >= kTreePrefetchAhead) PrefetchTreeItem(children[index - kTreePrefetchAhead]);
        YTreeItem* next = children[index];
        next->SetFlag(YTreeItem::kOpen, true);
        // Loading has to precede the size check below, or a lazy item's children would be passed
        // over.
        EnsureChildren(*next);
        if (!next->children.empty()) stack.push_back({next, next->children.size()});
    }
}

// The item's own open mark is left alone; descendants and ancestors change. The refresh depends on
// the ancestors alone, so a call for the root, which has none, does not refresh by itself.
void YTreeControlBase::SetSubtreeOpen(YTreeItem* item, bool open, bool refresh) {
    if (item == nullptr) item = root;
    if (item == nullptr) return;
    SetDescendantsOpen(item, open);
    bool changed = false;
    for (YTreeItem* p = item->parent; p != nullptr; p = p->parent) {
        if (p->IsOpen() != open) {
            if (open) p->SetFlag(YTreeItem::kOpen, true);
            else CloseItem(*p);  // may let go of `item` itself; only `p` is used after this
            changed = true;
        }
    }
    if (changed && refresh) Actualise();
}

void YTreeControlBase::ClearItemStates(YTreeItem* item) {
    if (item == nullptr) return;
    item->SetCheckState(0);
    item->SetFlag(YTreeItem::kOpen, false);
    // Dropping clears the loaded mark, which is what lets EnsureChildren load again. When the tree
    // keeps its children, the walk below resets each of them instead.
    if (DropChildren(*item)) {
        EnsureChildren(*item);  // loaded anew, the children start closed and unchecked
        return;
    }
    std::vector<YTreeItem*> pending{item};
    while (!pending.empty()) {
        YTreeItem* next = pending.back();
        pending.pop_back();
        next->SetCheckState(0);
        next->SetFlag(YTreeItem::kOpen, false);
        pending.insert(pending.end(), next->children.begin(), next->children.end());
    }
}

// Siblings with equal text are not told apart: the first one wins.
int32_t YTreeControlBase::FindChildByText(const YTreeItem& item, const YString& text) {
    if (text.IsEmpty()) return -1;
    for (size_t i = 0; i < item.children.size(); ++i) {
        if (CompareTextNoCase(item.children[i]->Text(), text) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

// ---- YTreeControl ----

void YTreeControl::ReadXml(YXmlNode& node) {
    YTreeControlBase::ReadXml(node);
    ResetRoot();
    // Set after ResetRoot, which consults the flag to decide about the old root; from here on the
    // new one is deleted with the tree.
    SetTreeFlag(kOwnsRoot, true);
    YXmlNode* first = nullptr;
    // Stops at the first match; further "item" elements beside it are not read.
    for (YXmlNode* element = node.FirstChild(); element != nullptr && first == nullptr; element = element->NextSibling()) {
        if (IsTreeItemElement(*element)) first = element;
    }
    if (first == nullptr) first = node.AddChild(YString("item"));
    YTreeItem* selected = root->ReadXml(*first);
    // The rows must exist before the selected item can be scrolled to. The selection is then set
    // directly, without posting a selection change.
    Actualise();
    if (selected != nullptr && selected != current) {
        current = selected;
        EnsureVisible(selected);
        Invalidate();
    }
    if (YVariant* v = widgetxml::Find(node, "checkboxes")) itemChecks = v->ToBool();
    if (YVariant* v = widgetxml::Find(node, "showroot")) SetTreeFlag(kShowRoot, v->ToBool());
    // Applied last, so it overrides the "open" attributes of the items: true opens everything
    // below the root, false closes the root's direct children.
    if (YVariant* v = widgetxml::Find(node, "open")) SetSubtreeOpen(root, v->ToBool(), false);
}

}  // namespace veltrane::inline gui
