/*
 * Links a window control and its OpenGL drawer in both directions. Calls from the window system
 * pass straight to the drawer, while the drawer's questions come back through Owner, which works
 * on the control's own fields, and through the Style nested in it. Both adapters are created by
 * Attach and hold plain references, so the control must outlive them.
 */
#include "gui/control/window_opengl.h"

#include "gui/control/control.h"
#include "gui/control/style_services.h"
#include "gui/window/gpu_settings.h"

namespace veltrane::inline gui {

/// The window's style for the frame's overlay: the instance for the window's scale and its
/// overlay colour.
class YControlOpenGL::Style final : public YOpenGLWindowStyle {
public:
    explicit Style(YControl& window) : window_(window) {}
    YOpenGLWindowStyle& GetScaledInstance(YOpenGLWindowOwner&) override {
        // The instance is borrowed and remembered for GetWindowOverlayColor, which asks the window
        // itself while none has been fetched; a new scale or style shows only after the next call
        // here.
        instance_ = &window_.StyleInstance();
        return *this;
    }
    void GetWindowOverlayColor(uint32_t& colour) override {
        colour = (instance_ != nullptr ? *instance_ : window_.StyleInstance()).WindowOverlayColor();
    }

private:
    YControl& window_;
    YStyleInstance* instance_ = nullptr;
};

/// The window control as the drawer's owner.
class YControlOpenGL::Owner final : public YOpenGLWindowOwner {
public:
    explicit Owner(YControl& window) : window_(window), style_(window) {}
    void SetWholeWindowRepaint(bool whole) override { window_.wholeWindowRepaint = whole; }
    bool IsActive() const override { return window_.active; }
    bool IsKeyboardExcluded() const override { return window_.keyboardExcluded; }
    bool HasOpenModalChild() override { return window_.FindOpenModalChild() != nullptr; }
    YOpenGLWindowStyle* WindowStyle() override { return &style_; }

private:
    YControl& window_;
    Style style_;
};

YControlOpenGL::YControlOpenGL() = default;

// Runs before the members are destroyed: owner_ goes before drawer_, so the context is released
// while the drawer's owner still exists.
YControlOpenGL::~YControlOpenGL() { drawer_.ReleaseContext(); }

bool YControlOpenGL::CreateContext(const veltrane::platform::display::NativeSurface& surface) {
    return drawer_.CreateContext(surface);
}
YString YControlOpenGL::ErrorText() const { return drawer_.ErrorText(); }
bool YControlOpenGL::HasContext() const { return drawer_.HasContext(); }
void YControlOpenGL::ReleaseContext() { drawer_.ReleaseContext(); }
YDrawer& YControlOpenGL::Drawer() { return drawer_; }

void YControlOpenGL::BeginPaint(int32_t width, int32_t height, double scaleX, double scaleY) {
    drawer_.BeginPaint({width, height}, scaleX, scaleY);
}
void YControlOpenGL::EndPaint() { drawer_.EndPaint(); }
bool YControlOpenGL::GetScreenShot(YBitmap& target) { return drawer_.GetScreenShot(target); }

void YControlOpenGL::Attach(YControl& window) {
    owner_ = std::make_unique<Owner>(window);
    const GpuSettings& gpu = GlobalGuiSettings();
    // The GPU settings are read once and passed by value, so a later change does not reach the
    // drawer through this call.
    drawer_.AttachToWindow(owner_.get(), OpenGLSettings{gpu.enable.load(), gpu.enablePluginKeyboardInput.load()});
}

std::unique_ptr<YWindowOpenGL> MakeControlOpenGL() { return std::make_unique<YControlOpenGL>(); }

}  // namespace veltrane::inline gui
