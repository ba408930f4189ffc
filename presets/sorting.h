#pragma once
// The orderings of the presets window and the item library, all on the one stable merge sort
// (core/containers/merge_sort.h), and the in-place ordering of an element's children by name.
// No state and no locks: the caller's thread, one array at a time.

#include <cstdint>
#include <vector>

#include "core/base/merge_sort.h"
#include "core/text/text_compare.h"
#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline presets {

/// YString::CompareNoCase of the two elements' "Name" attribute texts (empty when missing).
int32_t CompareNodeNames(const YXmlNode* a, const YXmlNode* b);

/// Orders the elements by CompareNodeNames; equal names keep their order.
void SortNodesByName(YXmlNode** nodes, int32_t count);
void SortNodesByName(std::vector<YXmlNode*>& nodes);

/// Reorders the node's children by element name (ignoring case); children with equal names keep
/// their order, so all "Directory" children end before all "preset" children. The children
/// are relinked, never copied.
void SortChildrenByName(YXmlNode& node);

/// Orders records that carry a name (folder items: `name`) ignoring case; equal names keep
/// their order.
template <class Item>
void SortByName(Item** items, int32_t count) {
    StableMergeSort(items, count, [](const Item* a, const Item* b) { return CompareTextNoCase(a->name, b->name); });
}

/// Orders records by their file name (item-library entries: `fileName`) in natural order,
/// ignoring case: "item2" before "Item9" before "Item10".
template <class Item>
void SortByFileName(Item** items, int32_t count) {
    StableMergeSort(items, count, [](const Item* a, const Item* b) { return CompareNatural(a->fileName, b->fileName); });
}

}  // namespace veltrane::inline presets
