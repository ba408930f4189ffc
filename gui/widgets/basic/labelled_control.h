#pragma once
// Small services that controls and editors share: a control added with a label in front of it,
// and a name inserted into an alphabetically sorted list of texts. GUI thread.

#include <cstdint>

#include "core/base/array.h"
#include "core/events/caption_ref.h"
#include "core/base/ystring.h"

namespace veltrane::inline gui {

class YControl;
class YLabel;

/// Adds `control` (a child of `parent`) to the parent's last layout, a new two-column grid when
/// it has none, behind a new label named after the control plus "Label" that shows `caption`.
/// The control takes the free width (horizontal layout ratio 100) and links to its label. The
/// label is owned by the parent.
YLabel* AddWithLabel(YControl& parent, const YCaptionRef& caption, YControl& control);

/// Texts kept in ascending order of YString::CompareNoCase (case and accents ignored).
struct YStringList {
    /// Inserts the name (duplicates allowed) before the first entry greater than it, or before an
    /// entry equal to it; returns its index. Up to 7 entries a linear search, from 8 a bisection
    /// (a name not below the last entry is appended without one).
    static int32_t InsertSorted(YArray<YString>& list, const YString& name);
};

}  // namespace veltrane::inline gui
