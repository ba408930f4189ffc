// The tree's saved state: the current item's path and the open and checked items.

#include <string>
#include <unordered_map>

#include "core/text/base_letter.h"
#include "core/text/text_compare.h"
#include "gui/widgets/lists/tree_control.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

bool IsNamed(const YXmlNode& node, const char* name) { return CompareTextNoCase(node.Name(), YString(name)) == 0; }

YString IdOf(const YXmlNode& element) {
    YString id;
    element.GetAttributeText(id, YHashedName::FromLiteral("id"), YString());
    return id;
}

/// The text as FindChildByText compares it: accents as their base letters, A-Z as a-z, up to the
/// first NUL.
std::u16string FoldedTreeKey(const YString& text) {
    std::u16string key;
    const int32_t length = text.Length();
    key.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        char16_t c = text[i];
        if (c == 0) break;
        if (c >= 192) c = FoldToBaseLetter(c);
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        key.push_back(c);
    }
    return key;
}

/// Finds children by text for the saved "item" elements of one node: a plain search for a few,
/// an index of the first child per folded text when there are many, so loading stays linear.
class ChildFinder {
public:
    ChildFinder(const YTreeItem& item, int32_t savedCount) : item_(item) {
        if (savedCount <= kPlainSearch || item.children.size() <= static_cast<size_t>(kPlainSearch)) return;
        index_.reserve(item.children.size());
        for (size_t i = 0; i < item.children.size(); ++i) {
            index_.emplace(FoldedTreeKey(item.children[i]->Text()), static_cast<int32_t>(i));  // keeps the first
        }
        indexed_ = true;
    }
    int32_t Find(const YString& text) const {
        if (!indexed_) return YTreeControlBase::FindChildByText(item_, text);
        if (text.IsEmpty()) return -1;
        const auto found = index_.find(FoldedTreeKey(text));
        return found == index_.end() ? -1 : found->second;
    }

private:
    static constexpr int32_t kPlainSearch = 8;
    const YTreeItem& item_;
    bool indexed_ = false;
    std::unordered_map<std::u16string, int32_t> index_;
};

}  // namespace

bool YTreeControlBase::SaveItemCheck(YTreeItem& item, YXmlNode& node) {
    if (!itemChecks || item.CheckState() == 0) return false;
    widgetxml::SetInt8(node, "check", 1);  // grayed states are saved as checked
    return true;
}

bool YTreeControlBase::SaveItemState(YTreeItem& item, YXmlNode& node) {
    bool wrote = SaveItemCheck(item, node);
    if (item.IsOpen()) {
        widgetxml::SetInt8(node, "open", 1);
        wrote = true;
    } else if (!itemChecks) {
        return wrote;
    }
    EnsureChildren(item);
    for (YTreeItem* child : item.children) {
        const YString text = child->Text();
        if (text.IsEmpty()) continue;
        YXmlNode* element = YXmlNode::New(YString("item"));
        // Children never loaded hold no marks below them: only their own check counts.
        const bool loaded = (child->loadMarks & YTreeItem::kChildrenLoaded) != 0;
        if (loaded ? SaveItemState(*child, *element) : SaveItemCheck(*child, *element)) {
            widgetxml::SetText(*element, "id", text);
            node.AppendChild(element);
            wrote = true;
        } else {
            YXmlNode::Delete(element);
        }
    }
    return wrote;
}

bool YTreeControlBase::SavePath(YTreeItem* item, YXmlNode& node, const YString& name) {
    if (item == nullptr) return false;
    std::vector<YString> texts;
    for (YTreeItem* step = item; step != nullptr && step != root; step = step->parent) {
        YString text = step->Text();
        if (!text.IsEmpty()) texts.push_back(std::move(text));
    }
    YXmlNode* path = node.AddChild(name);
    for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
        widgetxml::SetText(*path->AddChild(YString("item")), "id", *text);
    }
    return !texts.empty();
}

bool YTreeControlBase::SaveState(YXmlNode& node) {
    node.Clear();
    const bool wroteBase = YControl::SaveState(node);
    const bool wrotePath = SavePath(current, node, YString("selected"));
    if (root != nullptr) {
        if (!ShowRoot()) root->SetFlag(YTreeItem::kOpen, true);  // a hidden root always counts as open
        SaveItemState(*root, node);
    }
    return wroteBase || wrotePath;
}

YTreeItem* YTreeControlBase::FindPath(YXmlNode& node, const YString& name) {
    if (root == nullptr) return nullptr;
    YXmlNode* path = node.FindSubItem(name);  // reading a state leaves the node as it is
    if (path == nullptr) return nullptr;
    YTreeItem* reached = root;
    for (YXmlNode* step = path->FirstChild(); step != nullptr; step = step->NextSibling()) {
        if (!IsNamed(*step, "item")) continue;
        EnsureChildren(*reached);
        const int32_t i = FindChildByText(*reached, IdOf(*step));
        if (i < 0) break;
        reached = reached->children[static_cast<size_t>(i)];
    }
    // A path whose first step matched nothing leads nowhere (not to the root, which may be hidden).
    return reached == root ? nullptr : reached;
}

void YTreeControlBase::LoadItemState(YTreeItem& item, YXmlNode& node) {
    if (itemChecks) {
        const YVariant* check = widgetxml::Find(node, "check");
        item.SetCheckState(check != nullptr ? check->ToInt() & YTreeItem::kCheckMask : 0);
    }
    const YVariant* open = widgetxml::Find(node, "open");
    if (open != nullptr && open->ToInt() != 0) item.SetFlag(YTreeItem::kOpen, true);
    else CloseItem(item);
    int32_t saved = 0;
    for (YXmlNode* element = node.FirstChild(); element != nullptr; element = element->NextSibling()) {
        if (IsNamed(*element, "item")) ++saved;
    }
    if (saved > 0) EnsureChildren(item);
    if (saved > 0 && item.HasChildren()) {
        const ChildFinder finder(item, saved);
        for (YXmlNode* element = node.FirstChild(); element != nullptr; element = element->NextSibling()) {
            if (!IsNamed(*element, "item")) continue;
            const int32_t i = finder.Find(IdOf(*element));
            if (i >= 0) LoadItemState(*item.children[static_cast<size_t>(i)], *element);
        }
    }
    // Once the whole tree has been read, single-click mode closes the root's children again.
    if ((treeFlags & kSinglePath) != 0 && &item == root) {
        for (YTreeItem* child : root->children) CloseItem(*child);
    }
}

void YTreeControlBase::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    if (root != nullptr) {
        current = nullptr;
        ClearItemStates(root);
        LoadItemState(*root, node);
        Actualise();
    }
    YTreeItem* found = FindPath(node, YString("selected"));
    if (found != nullptr && found != current) {
        current = found;
        EnsureVisible(found);
        Invalidate();
        PostSelectionChanged();
    }
    RaiseStateLoaded();
}

}  // namespace veltrane::inline gui
