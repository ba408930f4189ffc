/*
 * Tracks what part of a control is dirty and paints it in one of two ways. The back-buffer
 * strategy paints into a bitmap attached to the control, starting from the pixels of the nearest
 * painted ancestor, and then copies the result to the window. The offset strategy keeps no bitmap
 * and draws straight through the window's drawer, shifted to the control's position. Both share
 * the dirty-rectangle union and the order of background, own painting and focus mark.
 */
#include "gui/control/repaint_strategy.h"

#include <algorithm>

#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_to_bitmap.h"
#include "graphics/drawer/offset_drawer.h"
#include "gui/control/control.h"
#include "gui/control/pixel_rects.h"
#include "gui/control/style_services.h"

namespace veltrane::inline gui {

MeasureDrawerScope::MeasureDrawerScope(YControl& control) : control_(control) {
    if (RepaintStrategy* strategy = control.Strategy()) drawer_ = strategy->CreateMeasureDrawer(control);
}

MeasureDrawerScope::~MeasureDrawerScope() {
    // The control is asked for its strategy again, so it has to keep the one that made the drawer
    // for as long as the scope lives.
    if (drawer_ != nullptr) control_.Strategy()->ReleaseMeasureDrawer(control_, drawer_);
}

using pixelrects::Intersect;
using pixelrects::Translate;

namespace {

// The control's own painting, then the style's focus mark while it has the focus and shows it.
void PaintOwnAndFocus(YControl& control, YDrawer& drawer) {
    control.Paint(drawer);
    if (control.showFocus && (control.GetDrawState() & YControl::kFocused) != 0)
        control.StyleInstance().PaintFocusMark(control, drawer);
}

// The nearest ancestor with a content type, up to the top window, and the control's offset in
// it; null when there is none.
YControl* PaintedAncestor(YControl& control, YPixelPoint& offset) {
    offset = {0, 0};
    // Offsets add up on the way: a control at (10, 5) in an empty panel at (20, 30) of a painted
    // window gives that window and (30, 35). The top window itself can be the result, but the walk
    // never goes beyond it.
    for (YControl* c = &control; c->Parent() != nullptr && !c->IsTopWindow();) {
        offset.x += c->ParentOffset().x;
        offset.y += c->ParentOffset().y;
        c = c->Parent();
        if (c->ContentType() != YControl::kEmpty) return c;
        if (c->IsTopWindow()) break;
    }
    return nullptr;
}

uint8_t ShadowFor(YControl& control) {
    // The style is asked only when the control wants a shadow; otherwise the strength is 0.
    return control.WantsTextShadow() ? control.StyleInstance().TextShadowFor(control.ContentType()) : 0;
}

// The control's own drawer state on an offset drawer: its draw state, style and text shadow.
void Bind(YOffsetDrawer& drawer, YControl& control) {
    drawer.BindOwner(&control, &control.StyleInstance(), control.GetDrawState());
    drawer.SetTextShadowStrength(ShadowFor(control));
}

}  // namespace

// Matches the plain new in the CreateMeasureDrawer overrides below; a strategy that gets its
// drawer another way must override this too.
void RepaintStrategy::ReleaseMeasureDrawer(YControl&, YDrawer* drawer) { delete drawer; }

bool RepaintStrategy::UnionDirty(YControl& control, const YPixelRect& rect) {
    YPixelRect dirty = control.DirtyRect();
    // A rectangle already covered changes nothing, and false lets the callers stop early. With {0,
    // 0, 9, 9} dirty, {2, 2, 5, 5} ends here, while {5, 5, 20, 7} grows the area to {0, 0, 20, 9}.
    if (rect.left >= dirty.left && rect.top >= dirty.top && rect.right <= dirty.right && rect.bottom <= dirty.bottom) {
        return false;
    }
    if (dirty.IsEmpty()) {
        dirty = rect;
    } else if (!rect.IsEmpty()) {
        dirty = {std::min(dirty.left, rect.left), std::min(dirty.top, rect.top), std::max(dirty.right, rect.right),
                 std::max(dirty.bottom, rect.bottom)};
    }
    control.SetDirty(dirty, true);
    return true;
}

// ---- BackBufferRepaint

bool BackBufferRepaint::InvalidateRect(YControl& control, const YPixelRect& rect) {
    if (!UnionDirty(control, rect)) return false;
    // Paint skips an empty control, so the ancestor showing through it has to be marked as well,
    // clipped to that ancestor's own area.
    if (control.ContentType() == YControl::kEmpty) {
        YPixelPoint offset;
        if (YControl* ancestor = PaintedAncestor(control, offset)) {
            const YPixelRect mapped = Intersect(Translate(rect, offset), ancestor->OwnRect());
            if (!mapped.IsEmpty()) UnionDirty(*ancestor, mapped);
        }
    }
    return true;
}

// A bitmap of the right size is returned with its earlier pixels, which lets Paint redo just the
// dirty part. After a size change it is created again and starts opaque black. The control's
// attachments own it.
YBitmap& BackBufferRepaint::EnsureBitmap(YControl& control) {
    const YPixelSize size = control.CurrentSize();
    YBitmap* bitmap = control.Attachments().FindObject<YBitmap>(kBitmapTag);
    if (bitmap == nullptr) {
        auto created = std::make_unique<YBitmap>();
        bitmap = created.get();
        control.Attachments().InsertObject(kBitmapTag, std::move(created));
        control.NoteBackBuffer();
    } else if (bitmap->Size() == size) {
        return *bitmap;
    }
    bitmap->CreateSystemBitmap(size);
    bitmap->ResetClipRect();
    bitmap->Fill(0xFF000000u);
    return *bitmap;
}

void BackBufferRepaint::Paint(YControl& control, const YPixelRect& rect) {
    if (control.ContentType() == YControl::kEmpty) return;
    YBitmap& bitmap = EnsureBitmap(control);
    bitmap.SetClipRect(rect);
    if (control.Parent() == nullptr || control.IsTopWindow()) {
        if (control.ContentType() != YControl::kWindow && OptionB() != 0) {
            YPixelRect area = rect;
            bitmap.FillRect(area, 0xFF000000u);
        }
    } else {
        YPixelPoint offset;
        YControl* ancestor = PaintedAncestor(control, offset);
        // The ancestor's buffer is read as it stands, so the ancestor has to be painted before the
        // controls above it. With offset (30, 35), a rectangle starting at (4, 2) is copied from
        // (34, 37).
        const YBitmap* under = ancestor != nullptr ? ancestor->Attachments().FindObject<YBitmap>(kBitmapTag) : nullptr;
        if (under != nullptr) {
            bitmap.CopyRect(rect, *under, {rect.left + offset.x, rect.top + offset.y});
        } else {
            // Nothing painted under it up to the top window: opaque black.
            YPixelRect area = rect;
            bitmap.FillRect(area, 0xFF000000u);
        }
    }
    YDrawerToYBitmap drawer(control);
    drawer.SetTarget(&bitmap);
    drawer.SetTextShadowStrength(ShadowFor(control));
    drawer.SetClipRect(rect);
    control.StyleInstance().PrepareControl(control);
    // A false from PaintBackground or a collapsed control skips the content and focus mark, but
    // what is in the buffer still goes to the window.
    if (control.PaintBackground(drawer) && !control.IsCollapsed()) PaintOwnAndFocus(control, drawer);
    bitmap.ResetClipRect();
    // Without a window drawer the buffer is still brought up to date. Otherwise {0, 0, 9, 9} of a
    // control at (30, 35) lands on {30, 35, 39, 44}.
    if (YDrawer* window = control.WindowDrawer()) {
        window->BitBlt(Translate(rect, control.WindowPosition()), bitmap, {rect.left, rect.top}, 255, BlendMode::Copy);
    }
}

YDrawer* BackBufferRepaint::CreateMeasureDrawer(YControl& control) {
    auto* drawer = new YDrawerToYBitmap(control);
    drawer->SetTextShadowStrength(ShadowFor(control));
    return drawer;
}

// Gives the bitmap's memory back while hidden; the next Paint makes a new one.
void BackBufferRepaint::OnControlHidden(YControl& control) { control.Attachments().Remove(kBitmapTag); }
void BackBufferRepaint::OnControlReleased(YControl& control) { control.Attachments().Remove(kBitmapTag); }

// ---- OffsetProxyRepaint

bool OffsetProxyRepaint::InvalidateRect(YControl& control, const YPixelRect& rect) {
    if (!UnionDirty(control, rect)) return false;
    YControl* top = control.TopWindow();
    // The top window is excluded here because the union above has already marked it.
    if (OptionA() != 0 && top != nullptr && top != &control) {
        const YPixelRect mapped = Intersect(Translate(rect, control.WindowPosition()), top->OwnRect());
        if (!mapped.IsEmpty()) UnionDirty(*top, mapped);
    }
    return true;
}

void OffsetProxyRepaint::Paint(YControl& control, const YPixelRect& rect) {
    if (control.ContentType() == YControl::kEmpty) return;
    YDrawer* window = control.WindowDrawer();
    if (window == nullptr) return;
    // Painting code and the clip rectangle keep using the control's own coordinates; the drawer
    // adds the window position.
    YOffsetDrawer drawer(window, control.WindowPosition());
    drawer.SetSizeOverride(control.CurrentSize());
    Bind(drawer, control);
    drawer.SetClipRect(rect);
    control.StyleInstance().PrepareControl(control);
    if (control.PaintBackground(drawer) && !control.IsCollapsed()) PaintOwnAndFocus(control, drawer);
}

YDrawer* OffsetProxyRepaint::CreateMeasureDrawer(YControl& control) {
    // Has no target drawer, but is bound to the same state, style and shadow as in Paint.
    auto* drawer = new YOffsetDrawer();
    Bind(*drawer, control);
    return drawer;
}

}  // namespace veltrane::inline gui
