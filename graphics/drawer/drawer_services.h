#pragma once
// What a drawer needs of the style that paints and of the control that owns the paint. The
// window system's controls and the styles implement these; the drawer only borrows them.
// Both are used on the thread that paints.

#include <cstdint>

namespace veltrane::inline graphics {

class YAlphaMask;
class YBitmap;
class YDrawerStyle;
class YFont;

/// The control a drawer paints for.
class YDrawerOwner {
public:
    virtual ~YDrawerOwner() = default;
    /// The style font index the control paints its text with (what font index -1 stands for).
    virtual int32_t FontIndex() const = 0;
    /// The control's drawing state; the style turns its low four bits into alpha factors.
    virtual uint8_t DrawingStateFlags() const = 0;
    /// The control's style, or the module's default style when it has none.
    virtual YDrawerStyle& PaintStyle() const = 0;
    /// True when the control wants its text drawn with a shadow.
    virtual bool WantsTextShadow() const = 0;
};

/// The style operations a drawer passes on. What they raise reaches the drawer's caller. The
/// returned images and fonts belong to the style.
class YDrawerStyle {
public:
    virtual ~YDrawerStyle() = default;
    /// The standard icon mask of the index, loaded on first use.
    virtual YAlphaMask& GetStdIcon(int32_t index, const YDrawerOwner* owner, uint8_t stateFlags) = 0;
    virtual YBitmap& GetStdBitmap(int32_t index, const YDrawerOwner* owner, uint8_t stateFlags) = 0;
    /// `owner` may be empty.
    virtual YFont& GetStdFont(int32_t index, const YDrawerOwner* owner, uint8_t stateFlags) = 0;
    /// The colour of the index (or its alternative for this owner and state), its alpha scaled
    /// by the factors the state flags select.
    virtual uint32_t GetStdColor(int32_t index, const YDrawerOwner* owner, uint8_t stateFlags) = 0;
    /// The colour with its alpha scaled the same way and the style's further colour rules.
    virtual uint32_t AdjustColor(uint32_t colour, const YDrawerOwner* owner, uint8_t stateFlags) = 0;
    virtual int32_t GetStdMetric(int32_t index) = 0;
    /// The length times the style's scale, halves to even; unchanged within 0.01 of scale 1.
    virtual int32_t ScaleX(int32_t length) = 0;
    virtual int32_t ScaleY(int32_t length) = 0;
    /// The text-shadow strength a drawer takes when its owner asks for a shadow (0: none).
    virtual uint8_t TextShadowStrength() const = 0;
};

}  // namespace veltrane::inline graphics
