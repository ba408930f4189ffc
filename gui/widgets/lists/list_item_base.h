#pragma once
// YListItemBase: the row interface through which list boxes, popup lists and popup menus see
// their rows: the state bytes every row has, the row's height and caption, and the hooks a row
// may use to paint itself or take a press. Menu rows implement it here; the list boxes and
// their plain rows come with the composite widgets. GUI thread.

#include <cstdint>

#include "core/events/caption_ref.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline graphics {
class YDrawer;
}

namespace veltrane::inline gui {

class YControl;

class YListItemBase {
public:
    /// State bits.
    enum State : uint8_t {
        kCheckMask = 0x03,
        kStateEnabled = 0x04,
        kStateSelected = 0x08,
        kStateReserved = 0x10,
        kStateCheckBox = 0x20
    };

    virtual ~YListItemBase() = default;
    /// Bits 0-1 the check byte's low bits, bit 2 enabled, bit 3 selected, bit 4 the reserved
    /// byte, bit 5 the has-check-box field's low byte (each set when non-zero).
    virtual uint8_t GetState() const {
        return static_cast<uint8_t>((check_ & kCheckMask) | (enabled_ != 0 ? kStateEnabled : 0) |
                                    (selected_ != 0 ? kStateSelected : 0) | (reserved_ != 0 ? kStateReserved : 0) |
                                    ((hasCheckBox_ & 0xFF) != 0 ? kStateCheckBox : 0));
    }
    virtual int32_t HasCheckBox() const { return hasCheckBox_; }
    virtual void SetHasCheckBox(int32_t value) { hasCheckBox_ = value; }
    virtual uint8_t GetCheck() const { return check_; }
    virtual void SetCheck(uint8_t check) { check_ = check; }
    virtual uint8_t IsEnabled() const { return enabled_; }
    virtual void SetEnabled(uint8_t enabled) { enabled_ = enabled; }
    virtual uint8_t IsSelected() const { return selected_; }
    virtual void SetSelected(uint8_t selected) { selected_ = selected; }
    virtual bool IsMovable() const { return true; }
    virtual bool IsDraggable() const { return true; }
    /// The row's height at the width (the list's measuring drawer).
    virtual int32_t Measure(YControl& list, int32_t width, bool isCurrent) = 0;
    /// A new share of the row's caption.
    virtual void GetCaption(YCaptionRef& out, YControl& list, uint8_t state) = 0;
    /// The row's natural width with the list's measuring drawer, for a list that fits its
    /// columns to the widest row: the caption's natural width (0 for a caption without a
    /// layout). A row that measured itself already may answer from that.
    virtual int32_t NaturalWidth(YControl& list, YDrawer& drawer);
    /// True replaces the style's row background with the colours (alpha 0: not used).
    virtual bool GetColors(YControl& list, uint8_t state, const YPixelRect& rect, uint32_t& fill, uint32_t& frame) {
        (void)list, (void)state, (void)rect, (void)fill, (void)frame;
        return false;
    }
    /// True when the row painted itself whole.
    virtual bool CustomPaint(YControl& list, YDrawer& drawer, const YPixelRect& rect, uint8_t drawState, int32_t index) {
        (void)list, (void)drawer, (void)rect, (void)drawState, (void)index;
        return false;
    }
    /// Whether the row takes part in the list's saved state.
    virtual bool HasName() const = 0;
    virtual void GetText(YString& out) const = 0;
    /// True consumes the press.
    virtual bool OnPress(YControl& list) { return (void)list, false; }
    virtual bool OnDoubleClick(YControl& list) { return (void)list, false; }
    virtual bool OnRightPress(YControl& list) { return (void)list, false; }
    virtual int32_t Compare(const YListItemBase& other) const = 0;
    virtual int32_t CompareText(const YString& text) const = 0;

protected:
    YListItemBase() = default;
    YListItemBase(const YListItemBase&) = delete;
    YListItemBase& operator=(const YListItemBase&) = delete;

    uint8_t check_ = 0;
    uint8_t enabled_ = 1;
    uint8_t selected_ = 0;
    uint8_t reserved_ = 0;
    int32_t hasCheckBox_ = 1;
};

}  // namespace veltrane::inline gui
