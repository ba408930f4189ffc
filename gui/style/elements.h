#pragma once
// The composite elements of the textured style: knob and rotator, tracker, button, check box and
// radio button, scroll bar, and the tab set and menu bar items, each several image sets with the
// attributes their painters need, read from an element node of the definition. GUI thread.

#include <cstdint>
#include <numbers>

#include "graphics/bitmap/image_memory.h"
#include "gui/style/colourise.h"
#include "gui/style/element_image.h"

class YBaseStyle;
class YXmlNode;
class YString;

struct KnobElement {
    uint8_t enabled = 0;
    StateImageSet image;       // the body
    StateImageSet imagecenter; // drawn over the body
    StateImageSet selector;
    StateImageSet imagearc;    // the value arc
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
};

struct TrackerElement {
    uint8_t vertical = 0;
    StateImageSet image;  // the track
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
