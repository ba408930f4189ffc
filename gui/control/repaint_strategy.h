#pragma once
// How a top-level window's controls get repainted. Each top-level window owns one strategy: a
// BackBufferRepaint (software: every control with a background keeps a cached bitmap of its own
// area, painted over a copy of its nearest painted ancestor's pixels and copied to the window)
// or an OffsetProxyRepaint (OpenGL: controls paint straight into the window's drawer through an
// offset drawer). InvalidateRect runs on any thread under the control base's invalidation lock;
// Paint and the measuring drawers belong to the GUI thread.

#include <cstdint>
#include <memory>

#include "graphics/bitmap/image_memory.h"

namespace veltrane::inline graphics {
class YBitmap;
class YDrawer;
}  // namespace veltrane::inline graphics

namespace veltrane::inline gui {

class YControl;

class RepaintStrategy {
public:
    RepaintStrategy(uint8_t optionA, uint8_t optionB) : optionA_(optionA), optionB_(optionB) {}
    virtual ~RepaintStrategy() = default;
    RepaintStrategy(const RepaintStrategy&) = delete;
    RepaintStrategy& operator=(const RepaintStrategy&) = delete;

    /// Stored only; neither strategy reads it.
    void SetUserPointer(void* pointer) { userPointer_ = pointer; }
    void* UserPointer() const { return userPointer_; }
    uint8_t OptionA() const { return optionA_; }
    uint8_t OptionB() const { return optionB_; }

    /// Records that `rect` (inclusive, the control's coordinates) must be repainted; false when
    /// the control's dirty rectangle covered it already. The caller holds the invalidation lock.
    virtual bool InvalidateRect(YControl& control, const YPixelRect& rect) = 0;
    /// Repaints `rect` of the control now. Throws what bitmap creation and painting throw.
    virtual void Paint(YControl& control, const YPixelRect& rect) = 0;
    /// A new drawer without a surface, bound to the control, for measuring; release it with
    /// ReleaseMeasureDrawer.
    virtual YDrawer* CreateMeasureDrawer(YControl& control) = 0;
    virtual void ReleaseMeasureDrawer(YControl& control, YDrawer* drawer);
    virtual void OnControlHidden(YControl& control) = 0;
    virtual void OnControlReleased(YControl& control) = 0;

    /// The dirty-rectangle union into the control's own dirty rectangle: false, flag unchanged,
    /// when `rect` lies inside it; else the bounding box (an empty `rect` adds nothing), flag set.
    static bool UnionDirty(YControl& control, const YPixelRect& rect);

private:
    uint8_t optionA_;
    uint8_t optionB_;
    void* userPointer_ = nullptr;
};

/// The measuring drawer of a control's window for one scope (released with it); null when the
/// control has no repaint strategy or the strategy gives none.
class MeasureDrawerScope {
public:
    explicit MeasureDrawerScope(YControl& control);
    ~MeasureDrawerScope();
    MeasureDrawerScope(const MeasureDrawerScope&) = delete;
    MeasureDrawerScope& operator=(const MeasureDrawerScope&) = delete;
    YDrawer* Drawer() const { return drawer_; }

private:
    YControl& control_;
    YDrawer* drawer_ = nullptr;
};

/// Software painting through cached bitmaps. Option A 0 (no GDI shortcuts), option B 1 (a top
/// window not of content type "window" is cleared to opaque black under its painting).
class BackBufferRepaint final : public RepaintStrategy {
public:
    static constexpr int32_t kBitmapTag = 0x50434259;  // "YBCP"

    BackBufferRepaint() : RepaintStrategy(0, 1) {}

    /// After the union, an invalidation of a control of content type "empty" also marks the
    /// clipped area of its nearest ancestor with a content type.
    bool InvalidateRect(YControl& control, const YPixelRect& rect) override;
    void Paint(YControl& control, const YPixelRect& rect) override;
    YDrawer* CreateMeasureDrawer(YControl& control) override;
    void OnControlHidden(YControl& control) override;
    void OnControlReleased(YControl& control) override;

    /// The control's cached bitmap at its current size: a new one (or one whose size changed)
    /// is opaque black. Throws what YBitmap::CreateSystemBitmap throws.
    YBitmap& EnsureBitmap(YControl& control);
};

/// OpenGL painting straight into the window's drawer, through an offset drawer built on the stack
/// for each painted control. Option A 1 (every invalidation is also merged into the top window's
/// dirty rectangle), option B 0.
class OffsetProxyRepaint final : public RepaintStrategy {
public:
    OffsetProxyRepaint() : RepaintStrategy(1, 0) {}

    bool InvalidateRect(YControl& control, const YPixelRect& rect) override;
    void Paint(YControl& control, const YPixelRect& rect) override;
    /// An offset drawer without a target at origin (0, 0), bound to the control.
    YDrawer* CreateMeasureDrawer(YControl& control) override;
    void OnControlHidden(YControl&) override {}
    void OnControlReleased(YControl&) override {}
};

}  // namespace veltrane::inline gui
