#pragma once
// The list of the presets window: the presets of the folder shown, one row per "preset" element,
// and what the window derives from the document for it (the duplicate-name repair, the moves of
// presets within a folder). The rows point at elements of the manager's document and are made
// anew by every refresh of the window (PresetWindow::Actualise). GUI thread only.

#include <cstdint>
#include <unordered_set>

#include "core/base/ystring.h"
#include "gui/widgets/lists/list_box.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline presets {

class PresetWindow;

/// One row: the preset's caption and its element (not owned).
class PresetListItem : public YListItem {
public:
    PresetListItem(const YCaptionRef& caption, YXmlNode* element) : element(element) { this->caption = caption; }

    /// A single-line caption without mark-up is as high at every width: it is measured once, at
    /// its natural size, for both the row height and the list's widest row. Other captions are
    /// measured as plain rows are.
    int32_t Measure(YControl& list, int32_t width, bool isCurrent) override;
    int32_t NaturalWidth(YControl& list, YDrawer& drawer) override;
    /// Takes the natural size with the drawer when the caption allows (see Measure); once.
    void MeasureOnce(YDrawer& drawer);

    YXmlNode* element;

private:
    int32_t naturalWidth_ = -1;  // -1: not measured
    int32_t naturalHeight_ = -1;
};

/// The string list box with rows measured by their captions and rows that can be dragged out of
/// the list as drag data of the type "preset" (PresetDragType). Its end of a drag puts the shown folder back as the tree's current
/// folder (the tree follows the pointer while a preset hovers over it) and refreshes the window.
class PresetListBox : public YStringListBox {
public:
    /// An empty owning row array, measured rows, the window borrowed (may be null in tests).
    PresetListBox(YControl* parent, const YString& name, PresetWindow* window);
    ~PresetListBox() override;

    /// A left press remembers the row; a move with the button held that leaves the list starts
    /// dragging that row's preset out of it.
    bool OnEvent(InputEvent& event) override;
    void DragFinished(YControl* target, void* data, YPixelPoint point, bool accepted) override;
    /// Measures the rows with one measuring drawer, then the list box's metrics from them.
    void UpdateMetrics() override;

    /// The row's element; null outside the rows.
    YXmlNode* ElementAt(int32_t index) const;
    /// The first row showing the element; the row count when none does.
    int32_t IndexOfElement(const YXmlNode* element) const;
    /// Deletes every row.
    void ClearRows();
    /// The element of the row being dragged out of the list; null while none is.
    YXmlNode* DraggedElement() const { return dragged_; }

    PresetWindow* window;  // borrowed

private:
    int32_t pressedRow_ = -1;
    YXmlNode* dragged_ = nullptr;
};

/// Moves the child at `from` to `to` of the element's children (0-based, `to` counted after the
/// removal): nothing when the two are equal or there are fewer than two children; `to` <= 0 puts
/// it first, at or beyond the end appends it, else it goes before the child now at `to`.
void MoveChildElement(YXmlNode& parent, int32_t from, int32_t to);

/// The names of presets met so far in one fill, compared ignoring letter case.
class PresetNameSet {
public:
    /// Makes the name unique against the set as the list's repair does ("" -> "X", a last letter
    /// A-Y steps to the next letter, else " A" is appended; at most 100 steps), adds the result
    /// and returns whether the name changed.
    bool MakeUnique(YString& name);

private:
    static std::u16string Key(const YString& name);
    std::unordered_set<std::u16string> names_;
};

}  // namespace veltrane::inline presets
