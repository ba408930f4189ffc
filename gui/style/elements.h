#pragma once
// The composite elements of the textured style: knob and rotator, tracker, button, check box and
// radio button, scroll bar, and the tab set and menu bar items, each several image sets with the
// attributes their painters need, read from an element node of the definition. GUI thread.

#include <cstdint>
#include <numbers>

#include "graphics/bitmap/image_memory.h"
#include "gui/style/colourise.h"
#include "gui/style/element_image.h"

namespace veltrane::inline core {
class YString;
}
namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline graphics {
class YDrawer;
}

namespace veltrane::inline gui {

class YBaseStyle;
class YControl;
class YTexturedStyle;

struct KnobElement {
    uint8_t enabled = 0;
    StateImageSet image;        // the body
    StateImageSet imagecenter;  // drawn over the body
    StateImageSet selector;
    StateImageSet imagearc;  // the value arc
    StateImageSet imagebackground;
    StateImageSet valuebutton;
    double baseangle = std::numbers::pi / 4;
    double selectorratio = 0.5;
    int32_t valuebuttonoffsetx = 0;
    int32_t valuebuttonoffsety = 0;
    uint8_t hascenter = 0;
    uint8_t hasarc = 0;
    uint8_t hasbackground = 0;
    uint8_t enablevaluebutton = 0;
    uint8_t enablepointer = 0;
    uint8_t enablemultiimage = 0;
    uint8_t centertext = 1;
    uint8_t uppercasename = 1;
    /// "textfields": 1 puts the name into a field above the body and the value into one below
    /// it, clear of the ring; 0 paints both over the text area's upper and lower halves.
    uint8_t textfields = 0;
    /// The knob's normalised value and the arc's origin, written by the painter; the states of
    /// image, imagecenter and imagearc refer to them.
    double value = 0;
    double arcorigin = 0;
    int32_t fontlabel = 1;
    int32_t fontunits = 0;
    ColorizeSettings label;
    ColorizeSettings units;
    uint8_t valuealpha = 255;
    int32_t valuelightness = 0;

    KnobElement() = default;
    KnobElement(const KnobElement&) = delete;
    KnobElement& operator=(const KnobElement&) = delete;

    /// Empties image, imagecenter, selector and valuebutton.
    void Clear();

    // Knob and tracker painting and geometry (textured_knobs.cpp)
    /// The body's image size: the normal state's first image (square for a strip) over its
    /// oversampling; 0 x 0 without images.
    YPixelSize KnobImageSize() const;
    /// Paints the whole knob (background, value field, body, arc, pointer, name and value
    /// texts) into the control's paint rectangle. Throws "Could not acquire lock." when the
    /// control's text lock refuses.
    void Paint(YTexturedStyle& style, YDrawer& drawer, YControl& control, uint8_t stateFlags);
    /// The client area of a knob control (value field and texts right of the body; with
    /// "textfields" the span of both text fields).
    YPixelRect GetKnobRect(YTexturedStyle& style, const YControl& control) const;
    /// The heights of the name's and the value's field with "textfields" (their fonts' line
    /// heights), 0 and 0 without.
    YPixelSize FieldHeights(YTexturedStyle& style, const YControl& control) const;
    /// Where the painter puts the name and the value (control pixels, before the caption's side
    /// borders narrow them).
    void TextFields(YTexturedStyle& style, const YControl& control, YPixelRect& name, YPixelRect& value) const;
    /// Raises width and height to the label's and (unclipped value text) the value text's size.
    void MeasureLabel(YTexturedStyle& style, YControl& control, int32_t& width, int32_t& height) const;
};

struct TrackerElement {
    uint8_t vertical = 0;
    StateImageSet image;     // the track
    StateImageSet selector;  // the thumb
    StateImageSet valuebutton;
    StateImageSet pointer;
    int32_t selectoroverlay = 0;
    int32_t bordersize = 0;
    int32_t valuebordersize = 0;
    int32_t resizepointerx = 1;
    int32_t resizepointery = 1;
    uint8_t enablevaluebutton = 0;
    uint8_t enablepointer = 0;

    /// Empties the four sets and puts "resizepointerx/y" back to 1.
    void Clear();

    // Knob and tracker painting and geometry (textured_knobs.cpp)
    /// "None": the value a tracker without that value passes.
    static constexpr double kNone = 1.7e308;
    struct Geometry {
        YPixelRect track;                // in: the paint rectangle; out: the track
        YPixelSize pointer;              // 0 x 0 without pointers
        YPixelRect field{0, 0, -1, -1};  // the value field, empty when none
        int32_t start = 0;               // the pixels of values 0 and 1
        int32_t end = 0;
    };
    /// Lays out value field, track ends and pointer size over `geometry.track`.
    void Layout(YTexturedStyle& style, Geometry& geometry, bool valueField) const;
    /// The pixel of the normalised value along the axis, always inside the track.
    static int32_t ValuePixel(const Geometry& geometry, bool vertical, double value);
    /// Paints value field, track, selection and (after the control's own Paint) the pointers of
    /// the values x and a (kNone when absent). False when it called the control's Paint.
    bool Paint(YTexturedStyle& style, YControl& control, YDrawer& drawer, double x, double a, const YPixelRect& rect,
               uint8_t stateFlags, bool valueField);
};

struct ButtonElement {
    StateImageSet image;
    int32_t contentmovex = 0;  // the client area's shift while pressed
    int32_t contentmovey = 0;
};

struct CheckElement {
    StateImageSet image;
    StateImageSet on;
    StateImageSet off;
    StateImageSet grayed;
    int32_t contentspace = 2;  // between the check mark and the content

    void Clear();
};

struct ScrollBarElement {
    StateImageSet image;    // the track
    StateImageSet locator;  // the thumb
    StateImageSet imagedark;
    StateImageSet locatordark;
    YPixelPoint arrowsize;       // the arrow areas' lengths, horizontal and vertical
    YPixelPoint locatorminsize;  // the smallest thumb along each axis
    int32_t scrollbarsize = 0;   // the smallest width and height of a scroll bar

    void Clear();
};

struct ItemElement {
    StateImageSet image;
    StateImageSet item;
    StateImageSet selecteditem;

    void Clear();
};

/// The knob form labels in bold, the rotator form in large1.
void ReadKnobElement(KnobElement& record, YXmlNode& node, YBaseStyle& style, bool rotator);
void ReadTrackerElement(TrackerElement& record, YXmlNode& node, YBaseStyle& style);
void ReadButtonElement(ButtonElement& record, YXmlNode& node, YBaseStyle& style);
void ReadCheckElement(CheckElement& record, YXmlNode& node, YBaseStyle& style);
void ReadScrollBarElement(ScrollBarElement& record, YXmlNode& node, YBaseStyle& style);
void ReadItemElement(ItemElement& record, YXmlNode& node, YBaseStyle& style);
/// Brings the oversampled images of the set's normal state to factor 1.
void ReduceOversampledImages(StateImageSet& set);
/// A missing attribute gives `fallback`; empty text and unknown names the normal font (0).
int32_t ReadStyleFontIndex(YXmlNode& node, const YString& attribute, int32_t fallback);

}  // namespace veltrane::inline gui
