/*
 * Pairs a control with a caption label inside its parent's layout, and keeps text lists sorted on
 * insertion. InsertSorted finds the position by scanning or through Bisect, then appends the name
 * and rotates it into place.
 */
#include "gui/widgets/basic/labelled_control.h"

#include <algorithm>

#include "gui/control/control.h"
#include "gui/control/layout.h"
#include "gui/definitions/grid_layout.h"
#include "gui/definitions/layouts.h"
#include "gui/widgets/basic/static_texts.h"

namespace veltrane::inline gui {

YLabel* AddWithLabel(YControl& parent, const YCaptionRef& caption, YControl& control) {
    YLayout& layout = parent.Layouts().empty() ? AppendLayout<YGridLayout>(parent, 2) : *parent.Layouts().back();
    YString name = control.Name();
    name.Append("Label");
    auto* label = new YLabel(&parent, name, caption);  // layout ratios 0
    // The label goes in before the control, so in the two-column grid it takes the cell in front.
    layout.AddControl(*label);
    control.layoutRatioX = 100;
    control.SetLinkedControl(label);
    layout.AddControl(control);
    return label;
}

namespace {

// The longer length is passed, so "Bar" and "Barn" are compared over four characters and do not
// count as equal on their common three.
int32_t Compare(const YString& entry, const YString& name) {
    return entry.CompareNoCase(0, name, 0, std::max(entry.Length(), name.Length()));
}

// The position of an entry equal to the name, or of the first entry greater than it.
int32_t Bisect(const YArray<YString>& list, const YString& name) {
    // Needs a non-empty list, since both ends are read at once. After these two checks list[a] <
    // name < list[b] holds, and each step keeps it. Example: F into A C E G I K M O narrows (0,7)
    // to (0,3), (1,3), (2,3) and returns 3.
    int32_t a = 0, b = list.Count() - 1;
    if (Compare(list[a], name) >= 0) return a;
    if (Compare(list[b], name) <= 0) return b;
    while (b >= a) {
        // Neighbours must end the loop here: mid would equal a, and the interval would stop
        // shrinking.
        if (b == a + 1) return b;
        const int32_t mid = a + (b - a) / 2;
        const int32_t c = Compare(list[mid], name);
        if (c == 0) return mid;
        if (c < 0) a = mid;
        else b = mid;
    }
    return b;
}

}  // namespace

int32_t YStringList::InsertSorted(YArray<YString>& list, const YString& name) {
    const int32_t count = list.Count();
    int32_t index = count;
    if (count < 8) {
        for (int32_t i = 0; i < count; ++i) {
            if (Compare(list[i], name) >= 0) {
                index = i;
                break;
            }
        }
    } else if (Compare(list[count - 1], name) > 0) {
        index = Bisect(list, name);
    }
    list.Append_String(name);
    // Moves the appended entry to index and shifts the rest right by one: A C D B with index 1
    // becomes A B C D. At index == count nothing moves.
    std::rotate(list.begin() + index, list.end() - 1, list.end());
    return index;
}

}  // namespace veltrane::inline gui
