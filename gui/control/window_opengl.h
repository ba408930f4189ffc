#pragma once
// The OpenGL drawing of a top-level window as the window system and the control base use it: the
// window record's YWindowOpenGL is a YControlOpenGL, which holds the window's YDrawerOpenGL and
// answers what the drawer asks of the window (its repaint, focus and modal state, its style's
// overlay colour) from the window control it is attached to. The GUI start installs the factory
// (YWindowSystem::SetOpenGLService); YControl::AttachOpenGL attaches it. The painting thread.

#include <memory>

#include "graphics/gl/drawer_opengl.h"
#include "graphics/gl/opengl_window.h"
#include "gui/window/native_window_record.h"

namespace veltrane::inline gui {

class YControl;

class YControlOpenGL final : public YWindowOpenGL {
public:
    YControlOpenGL();
    ~YControlOpenGL() override;

    bool CreateContext(const veltrane::platform::display::NativeSurface& surface) override;
    YString ErrorText() const override;
    bool HasContext() const override;
    void ReleaseContext() override;
    YDrawer& Drawer() override;
    void BeginPaint(int32_t width, int32_t height, double scaleX, double scaleY) override;
    void EndPaint() override;
    bool GetScreenShot(YBitmap& target) override;

    /// The attach step: the window control becomes the drawer's owner, and the drawer reads the
    /// texture limits and makes its framebuffer object under the GPU settings ("Enable",
    /// "EnablePluginKeyboardInput").
    void Attach(YControl& window);

    YDrawerOpenGL& GL() { return drawer_; }

private:
    class Owner;
    class Style;
    YDrawerOpenGL drawer_;
    std::unique_ptr<Owner> owner_;
};

/// The window system's OpenGL service: a new YControlOpenGL for each window.
std::unique_ptr<YWindowOpenGL> MakeControlOpenGL();

}  // namespace veltrane::inline gui
