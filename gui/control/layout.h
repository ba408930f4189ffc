#pragma once
// YLayout: what the control base asks of a layout. A control owns its layouts and runs them in
// creation order; each places some of the control's children (which it does not own) in the area
// the layouts before it left and hands the rest on. The layouts themselves (side, stack, grid,
// overlay, ...) derive from this base with the GUI definitions. GUI thread.

#include <cstdint>
#include <vector>

#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YControl;

/// The eight accumulators of the minimal-size pass, all 0 at its start.
struct LayoutAccumulators {
    int32_t usedW = 0;  // room taken at the sides of the client area
    int32_t usedH = 0;
    int32_t restMinW = 0;  // the minimal size the area left over must still have
    int32_t restMinH = 0;
    int32_t gapLeft = 0;  // spacing between the layout and the area left over
    int32_t gapTop = 0;
    int32_t gapRight = 0;
    int32_t gapBottom = 0;
};

/// A control's outer width and height as a layout measures it (gui/definitions/layout_measures).
struct SizeMeasure {
    int32_t (*width)(const YControl& control);
    int32_t (*height)(const YControl& control);
};
/// Minimal sizes raised to the current ones (arranging, MeasureMinimum).
const SizeMeasure& CurrentSizeMeasure();
/// Minimal sizes, raised to the current ones only on axes without a layout ratio
/// (MeasureForLayout).
const SizeMeasure& RatioSizeMeasure();

class YLayout {
public:
    /// A layout for the owner; YControl::AddLayout hands it over (the owner deletes it).
    explicit YLayout(YControl& owner) : owner_(owner) {}
    /// Removes every control from the layout (they lose their managed mark); they stay.
    virtual ~YLayout();
    YLayout(const YLayout&) = delete;
    YLayout& operator=(const YLayout&) = delete;

    /// Reads "layoutspace", "deflayoutborderx" and "deflayoutbordery"; a missing one stays.
    virtual void ReadXml(YXmlNode& element);
    /// What the layout reads of a child control's element (the base: nothing).
    virtual void ReadChildXml(YControl& control, YXmlNode& element);
    /// Takes the control out of the layout holding it, marks it managed, gives it the default
    /// layout borders that are 0 or more, sets its owning layout and appends it.
    virtual void Insert(YControl& control);
    /// Removes its first occurrence; clears its managed mark and owning layout in any case.
    virtual void Remove(YControl& control);
    /// Insert, then the control's layout-data word 0.
    virtual void AddControl(YControl& control);
    /// Remove; a control's destructor calls it on the layout holding the control.
    virtual void Release(YControl& control);
    /// The grid's column span (the base: nothing).
    virtual void SetCellSpan(YControl& control, int32_t span, bool advance);
    /// Places the controls in the area; returns the area left over (the base: all of it).
    virtual YPixelRect Arrange(YControl& owner, const YPixelRect& area);
    /// Adds the layout's needs with the sizes the measure gives (the base: nothing).
    virtual void Measure(YControl& owner, LayoutAccumulators& accumulators, const SizeMeasure& measure);
    /// Measure with RatioSizeMeasure.
    virtual void MeasureForLayout(YControl& owner, LayoutAccumulators& accumulators);
    /// Measure with CurrentSizeMeasure.
    virtual void MeasureMinimum(YControl& owner, LayoutAccumulators& accumulators);
    /// Bit 0 width, bit 1 height (the base: 0).
    virtual uint8_t GetResizableAxes();
    /// True when Measure reads the minimal sizes of hidden controls too (pages over each other
    /// that share their size): the owner computes theirs as it computes its shown children's.
    virtual bool MeasuresHidden() const { return false; }

    /// Release under the name the widgets use.
    void RemoveControl(YControl& control) { Release(control); }

    const std::vector<YControl*>& Controls() const { return controls_; }
    /// Moves a control the layout holds to the position (clamped to the list); nothing else changes.
    void MoveToIndex(YControl& control, int32_t index);

    int32_t layoutSpace = 0;        // added to the style's spacing ("layoutspace")
    int32_t defLayoutBorderX = -1;  // 0 or more: given to every control inserted
    int32_t defLayoutBorderY = -1;
    YControl& Owner() const { return owner_; }

protected:
    YControl& owner_;
    std::vector<YControl*> controls_;
};

}  // namespace veltrane::inline gui
