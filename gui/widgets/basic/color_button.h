#pragma once
// YColorButton: a button whose face is a rectangle of a colour (0xAARRGGBB). Its colour lives in
// a YBindableCell, so the button can keep a colour itself or show and change another object's.
// The colour editor's palette, the colour select button and the styles build on it. In GUI
// definitions and window state the colour is the attribute "color": eight upper-case hex digits
// red, green, blue, alpha (six digits read as opaque). GUI thread.

#include <cstdint>

#include "gui/widgets/basic/bindable_cell.h"
#include "gui/widgets/basic/button.h"

namespace veltrane::inline gui {

class YColorButton : public YButton {
public:
    /// An empty caption (flags 24) and no click handler. The colour starts at 0xFFFFFFFF; a
    /// record with a variable binds the button to it, one with the set flag gives the colour.
    YColorButton(YControl* parent, const YString& name, const YValueRecord<uint32_t>& colour = {});

    /// The button's reading, then "color" when present into the colour (changed flag set);
    /// repaints when the colour changed.
    void ReadXml(YXmlNode& element) override;
    /// ScaleX(32) x ScaleY(16) of the style.
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// An outline 4 pixels inside the client rectangle in style colour 1, filled from 5 pixels
    /// inside with the colour's red, green and blue at the style colour's alpha (the colour's
    /// own alpha is not shown).
    void Paint(YDrawer& drawer) override;
    /// The base state, then "color".
    bool SaveState(YXmlNode& node) override;
    /// The base state, then "color" (default: the current colour) as in ReadXml.
    void LoadState(YXmlNode& node) override;

    uint32_t Colour() const { return colour.Get(); }
    /// Stores the colour (changed flag set); repaints when it differs. True when it differed.
    bool SetColour(uint32_t value);

    YBindableCell<uint32_t> colour{0xFFFFFFFFu};
};

/// The colour of "RRGGBBAA" (or "RRGGBB", opaque) hex text by the graphics foundation's reader.
uint32_t ColourFromHex(const YString& text);
/// A colour as eight upper-case hex digits, red, green, blue, alpha.
YString ColourToHex(uint32_t colour);

}  // namespace veltrane::inline gui
