#pragma once
// What the OpenGL drawer needs of the window it paints: the window control's repaint and focus
// state, its modal children and its style's overlay colour, and the GPU settings. The control
// base and the styles implement these; the drawer only borrows them, on the painting thread.

#include <cstdint>

namespace veltrane::inline graphics {

class YOpenGLWindowOwner;

/// The window's style, as far as the frame's overlay goes.
class YOpenGLWindowStyle {
public:
    virtual ~YOpenGLWindowStyle() = default;
    /// The style instance for the window's scale.
    virtual YOpenGLWindowStyle& GetScaledInstance(YOpenGLWindowOwner& window) = 0;
    /// The colour laid over an inactive window (0xAARRGGBB); alpha 0 means no overlay.
    virtual void GetWindowOverlayColor(uint32_t& colour) = 0;
};

/// The window control that owns the drawer's window.
class YOpenGLWindowOwner {
public:
    virtual ~YOpenGLWindowOwner() = default;
    /// Set: the window must be painted whole; clear: its dirty parts suffice.
    virtual void SetWholeWindowRepaint(bool whole) = 0;
    virtual bool IsActive() const = 0;
    /// Set while keyboard input for plug-in windows is off and this window takes none.
    virtual bool IsKeyboardExcluded() const = 0;
    /// True when a modal child window of it is open and showing.
    virtual bool HasOpenModalChild() = 0;
    /// The window's own style, else the GUI's default one; null when there is none.
    virtual YOpenGLWindowStyle* WindowStyle() = 0;
};

/// GPU.xml as the drawing engine reads it.
struct OpenGLSettings {
    /// 0 software, 1 OpenGL with a framebuffer object where possible, 2 OpenGL without one.
    int32_t enable = 1;
    /// "EnablePluginKeyboardInput".
    bool pluginKeyboardInput = false;
};

}  // namespace veltrane::inline graphics
