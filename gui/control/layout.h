#pragma once
// YLayout: what the control base asks of a layout. A control owns its layouts and runs them in
// creation order; each places some of the control's children (which it does not own) in the area
// the layouts before it left and hands the rest on. The layouts themselves (side, stack, grid,
// overlay, ...) derive from this base with the GUI definitions. GUI thread.

#include <cstdint>
#include <vector>

#include "graphics/bitmap/image_memory.h"

class YControl;

/// The eight accumulators of the minimal-size pass, all 0 at its start.
struct LayoutAccumulators {
    int32_t usedW = 0;     // room taken at the sides of the client area
    int32_t usedH = 0;
    int32_t restMinW = 0;  // the minimal size the area left over must still have
    int32_t restMinH = 0;
    int32_t gapLeft = 0;   // spacing between the layout and the area left over
    int32_t gapTop = 0;
    int32_t gapRight = 0;
    int32_t gapBottom = 0;
};

class YLayout {
public:
    /// A layout for the owner; YControl::AddLayout hands it over (the owner deletes it).
    explicit YLayout(YControl& owner) : owner_(owner) {}
    /// Removes every control from the layout (they lose their managed mark); they stay.
    virtual ~YLayout();
    YLayout(const YLayout&) = delete;
    YLayout& operator=(const YLayout&) = delete;

    /// Marks the control managed, sets its owning layout and appends it.
    virtual void Insert(YControl& control);
    /// Removes its first occurrence; clears its managed mark and owning layout in any case.
    virtual void Remove(YControl& control);
    /// Insert, then the control's layout-data word 0.
    virtual void AddControl(YControl& control);
    /// Remove; a control's destructor calls it on the layout holding the control.
    virtual void Release(YControl& control);
    /// Places the controls in the area; returns the area left over (the base: all of it).
    virtual YPixelRect Arrange(YControl& owner, const YPixelRect& area);
    /// Adds the layout's needs with the sizes the layout will give (the base: nothing).
    virtual void MeasureForLayout(YControl& owner, LayoutAccumulators& accumulators);
    /// Adds the layout's needs with the controls' current sizes (the base: nothing).
    virtual void MeasureMinimum(YControl& owner, LayoutAccumulators& accumulators);
    /// Bit 0 width, bit 1 height (the base: 0).
    virtual uint8_t GetResizableAxes();

    const std::vector<YControl*>& Controls() const { return controls_; }
    YControl& Owner() const { return owner_; }

protected:
    YControl& owner_;
    std::vector<YControl*> controls_;
};
