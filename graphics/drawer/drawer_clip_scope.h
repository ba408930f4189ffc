#pragma once
// DrawerClipScope narrows a drawer's clip rectangle for a block of drawing and puts the saved one
// back when the scope ends. Callers skip their drawing while Empty() is true. The thread that
// paints only.

#include "graphics/drawer/drawer.h"

namespace veltrane::inline graphics {

class DrawerClipScope {
public:
    /// Saves the drawer's clip and sets `rect` (cut to the saved clip when `intersect`); an empty
    /// result sets the empty flag and leaves the clip alone.
    DrawerClipScope(YDrawer& drawer, const YPixelRect& rect, bool intersect);
    /// Puts the saved clip back when the scope set one (ClipRectGuard::Restore).
    ~DrawerClipScope();
    DrawerClipScope(const DrawerClipScope&) = delete;
    DrawerClipScope& operator=(const DrawerClipScope&) = delete;

    /// Another clip, relative to the one saved at the start (not the current one); an empty
    /// result only sets the empty flag.
    void Set(const YPixelRect& rect, bool intersect);

    bool Empty() const { return empty_; }
    bool Changed() const { return changed_; }
    YDrawer& Drawer() const { return drawer_; }
    const YPixelRect& Saved() const { return saved_; }

private:
    friend struct ClipRectGuard;

    YDrawer& drawer_;
    YPixelRect saved_;
    bool empty_ = false;
    bool changed_ = false;
};

struct ClipRectGuard {
    /// When the scope set a clip, sets the saved one again and clears the changed flag. It ends
    /// a scope and raises nothing: a fault inside it ends the process.
    static void Restore(DrawerClipScope& scope) noexcept;
};

}  // namespace veltrane::inline graphics
