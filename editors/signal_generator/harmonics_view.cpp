/*
 * Draws an array of harmonic levels as bars, lets the mouse edit them, and keeps the
 * harmonic-number axis shared by the magnitude and phase editors. Painting and hit testing both
 * divide the axis evenly by Count(), so bar i covers i/n to (i+1)/n. Mouse edits go through Store,
 * which writes the value, runs Changed at once and then repaints the editor. The right button
 * resets a bar or opens a menu, whose answer arrives later through OnMenuItem.
 */
#include "editors/signal_generator/harmonics_view.h"

#include <algorithm>
#include <cmath>

#include "core/events/caption_ref.h"
#include "core/base/format.h"
#include "core/text/text_compare.h"
#include "core/base/lock.h"
#include "editors/graph/graph_editor.h"
#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "graphics/drawer/fitted_rect.h"
#include "graphics/font/text_mask.h"
#include "gui/widgets/menus/widget_menus.h"
#include "gui/window/input_event.h"

namespace veltrane::editors {
namespace {

uint32_t HarmonicsColourWithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
}

// Index i stands for harmonic i + 1, so this is true when i + 1 is a power of two: indices 0, 1,
// 3, 7. It is also true for -1, so callers must rule out negatives.
bool IsOctave(int32_t i) { return ((i + 1) & i) == 0; }

// Pixel offsets of the paint, kept in range so that a huge zoom cannot overflow the conversion.
int32_t HarmonicsPixel(double value) { return static_cast<int32_t>(std::clamp(std::trunc(value), -1e8, 1e8)); }

}  // namespace

HarmonicsView::HarmonicsView() {
    colourIndex = 1;
    ownColour = 0x00FFFFFF;
    opacity = 1.0f;
    flags = kInitialFlags;
}

HarmonicsView::~HarmonicsView() = default;

YString HarmonicsView::Caption(int32_t i) {
    if (i == 0) return YString("Fundamental");
    if (i < 0 || !IsOctave(i)) return YString();
    // Counts the doublings above the fundamental. For i = 3, harmonic 4, both 2 and 4 are within 4
    // but 8 is not, so the octave is 2.
    int32_t octave = 0;
    while ((2 << octave) <= i + 1) ++octave;
    return YFormat(YString("{0+} oct")).AddInt(octave).text;
}

const HarmonicLabel* HarmonicsView::Label(int32_t i) const {
    const auto found = labels_.find(i);
    return found == labels_.end() ? nullptr : found->second.get();
}

void HarmonicsView::Paint(YDrawer& drawer) {
    const int32_t n = Count();
    if (n <= 0 || graphEditor == nullptr) return;
    const GraphPlotView v = graphEditor->PlotView();
    const int32_t L = v.x0, T = v.y0, R = v.x1, B = v.y1;
    const int32_t k = drawer.ScaleX(5);
    // Width of the whole axis at the current zoom: a 400 pixel plot showing 0 to 0.5 gives 800.
    const double px = (R - L - 1) / (v.xZoomEnd - v.xZoomStart);
    const double w = px / n;
    // Bars narrower than one pixel are not drawn at all: 512 bars over 400 pixels give 0.78. The
    // negated test also catches NaN.
    if (!(w >= 1) || !std::isfinite(px)) return;
    const double py = (B - T - 1) / (v.yZoomEnd - v.yZoomStart);
    const double vscale = py / (maximum - minimum);
    // The drawer's clip comes back on every way out.
    DrawerClipScope scope(drawer, {L + 1, T + 1, R - 1, B - 1}, true);
    if (scope.Empty()) return;
    const YPixelRect clip = drawer.GetClipRect();

    const uint32_t c1 = drawer.GetStdColor(barColourIndex);
    const uint32_t barColour = HarmonicsColourWithAlpha(c1, (((c1 >> 24) + 1) * barOpacity) / 256);
    const uint32_t c4 = drawer.GetStdColor(octaveColourIndex);
    const uint32_t a4 = c4 >> 24;
    uint32_t octaveColour = barColour;
    if (a4 >= 3) {
        // At full alpha f is 70, so a channel takes 70/256 of the octave colour and 185/256 of the
        // bar colour. The weights total 255, so the sum cannot exceed a byte.
        const uint32_t f = ((a4 + 1) * 70) / 256;
        octaveColour = barColour & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t mixed = (((c4 >> shift) & 0xFF) * f + ((barColour >> shift) & 0xFF) * (255 - f)) / 256;
            octaveColour |= mixed << shift;
        }
    }
    const uint32_t bandColour = HarmonicsColourWithAlpha(c4, ((a4 + 1) * 100) / 256);

    const double shiftX = v.xZoomStart * px, shiftY = v.yZoomStart * py;
    // Height of the default value; bars grow from this level, up or down, not from the bottom.
    const int32_t d = HarmonicsPixel((defaultValue - minimum) * vscale - shiftY);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x0 = HarmonicsPixel(i * w - shiftX), x1 = HarmonicsPixel((i + 1) * w - shiftX);
        if (L + x1 < clip.left || L + 1 + x0 > clip.right) continue;  // outside the clip: nothing to see
        const int32_t value = HarmonicsPixel((values[i] - minimum) * vscale - shiftY);
        // Screen y runs downwards, so the larger height gives the top. With B = 201, value 80 and
        // default 50, the bar spans 120 to 150.
        const int32_t top = std::max(T + 1, (B - 1) - std::max(value, d));
        const int32_t bottom = std::min(B - 1, (B - 1) - std::min(value, d));
        const bool octave = IsOctave(i);
        if (octave) {
            YPixelRect band{L + 1 + x0, T + 1, L + x1, B - 1};
            drawer.FillRectangle(band, bandColour, BlendMode::AlphaBlend);
        }
        const uint32_t colour = octave ? octaveColour : barColour;
        // Wider bars leave a pixel free on each side. At two pixels, with x0 = 10 and x1 = 12,
        // that would run from L + 12 to L + 11, so narrow bars skip the gap.
        YPixelRect bar = x1 - x0 <= 2 ? YPixelRect{L + 1 + x0, top, L + x1, bottom}
                                      : YPixelRect{L + 2 + x0, top, L + x1 - 1, bottom};
        drawer.FillRectangle(bar, colour, BlendMode::AlphaBlend);
        if (!octave) continue;

        const YString caption = Caption(i);
        std::unique_ptr<HarmonicLabel>& slot = labels_[i];
        if (!slot) slot = std::make_unique<HarmonicLabel>();
        // The text mask is kept per bar and rendered again only when the caption differs, which
        // saves the font work on most repaints.
        if (slot->text.IsEmpty() || CompareTextNoCase(slot->text, caption) != 0) {
            RenderVerticalText(drawer.GetStdFont(0), caption, slot->mask, true);
            slot->text = caption;
        }
        const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
        // Red, green and blue weighted by about 0.299, 0.587 and 0.114 in 16-bit fixed point. Grey
        // 128 stays just under the threshold and gets white text, grey 129 gets black.
        const uint32_t luminance = 19595 * r + 38469 * g + 7471 * b;
        const uint32_t textColour = (luminance >= (1u << 23) ? 0x000000u : 0xFFFFFFu) | (colour & 0xFF000000u);
        const YPixelRect column{L + 1 + x0, T + 1 + k, L + x1, B - 1 - k};
        const YAlphaMask& mask = slot->mask;
        drawer.PaintBitmapFitted(column, mask, {0, 0, mask.Width() - 1, mask.Height() - 1}, kFitBottom, textColour,
                                 BlendMode::AlphaBlend);
    }
}

// Does not check the index or the range; callers do both beforehand.
void HarmonicsView::Store(int32_t i, double value) {
    values[i] = static_cast<float>(value);
    YEventArgs32 record;
    record.sender = this;
    record.value2 = i;
    // Listeners run before the repaint, so the editor draws whatever they leave in the values.
    Changed.ExecuteImmediately(record);
    if (YGraphEditor* editor = EditorOf(*this)) editor->Invalidate();
}

void HarmonicsView::ResetBar(int32_t i) {
    if (i < 0 || i >= Count()) return;
    Store(i, defaultValue);
}

void HarmonicsView::RightAction(int32_t i, uint8_t modifiers) {
    if (i < 0) return;
    if (!IsMenuGesture(modifiers)) {
        ResetBar(i);
    } else if (YGraphEditor* editor = EditorOf(*this)) {
        ShowMenu(*editor, i);
    }
}

void HarmonicsView::ShowMenu(YControl& editor, int32_t index) {
    menuEditor_ = &editor;
    menuIndex_ = index;
    // The menu may answer after this view is gone; the weak pointer then fails to lock and the
    // choice is dropped.
    std::weak_ptr<HarmonicsView*> alive = alive_;
    GetWidgetMenuService()->OpenMenu(editor, YString("Menu"), ParameterMenuItems(editor), [alive](int32_t command) {
        if (auto view = alive.lock()) (*view)->OnMenuItem(command);
    });
}

void HarmonicsView::OnMenuItem(int32_t command) {
    if (command == kMenuDefault) {
        // Checked again because the number of bars may have changed while the menu was open.
        if (menuIndex_ < 0 || menuIndex_ >= Count()) return;
        values[menuIndex_] = static_cast<float>(defaultValue);
        YEventArgs32 record;
        record.sender = this;
        record.value2 = menuIndex_;
        Changed.ExecuteImmediately(record);
        if (menuEditor_ != nullptr) menuEditor_->Invalidate();
    } else if (command == kMenuHelp && menuEditor_ != nullptr) {
        GetWidgetMenuService()->ShowHelpWindow(*menuEditor_);
    }
}

int32_t HarmonicsView::OnMouseEvent(InputEvent& event) {
    if (event.kind == InputEvent::kFocusLost) {
        // The button releases may never arrive once focus is lost, so every pointer's drag is
        // ended here.
        for (PointerState& state : pointers_) state = PointerState{};
        return 0;
    }
    const int32_t n = Count();
    YGraphEditor* editor = EditorOf(*this);
    if (n <= 0 || editor == nullptr) return 0;
    const YPixelPoint origin = editor->WindowPosition();
    const YPixelPoint p{event.x - origin.x, event.y - origin.y};
    // With 8 bars, x = 0.3 gives 2.4 and so bar 2. Positions off the axis, and NaN, end as -1.
    const double fi = std::trunc(n * mapping.PixelToX(p.x));
    const int32_t hit = fi >= 0 && fi < n ? static_cast<int32_t>(fi) : -1;
    const int32_t pointer = std::clamp(event.pointer, 0, 15);
    PointerState& state = pointers_[pointer];
    switch (event.kind) {
        case InputEvent::kLeftDown:
            state.left = 1;
            state.latched = -1;
            last_ = p;
            [[fallthrough]];
        case InputEvent::kMove:
            if (state.left) {
                if ((event.modifiers & InputEvent::kCtrl) != 0) {
                    // A Ctrl drag holds on to the first bar it hits, so moving sideways does not
                    // switch bars.
                    if (state.latched < 0 && hit >= 0) state.latched = hit;
                    const int32_t target = state.latched;
                    if (target >= 0 && target < n) {
                        const int32_t delta = last_.y - p.y;
                        if (delta == 0) return 1;
                        // Each pixel moves the value by a thousandth of the range, so 10 pixels up
                        // add 1 percent.
                        const double value = std::clamp(values[target] + delta * (maximum - minimum) * 0.001, minimum,
                                                        maximum);
                        // The next step is measured from the position SetCursorPos returns, not
                        // from p.
                        if (p.x != last_.x || p.y != last_.y) last_ = editor->SetCursorPos(last_, p, event.pointer > 0);
                        Store(target, value);
                        return 1;
                    }
                } else if (hit >= 0) {
                    // Without Ctrl the bar under the pointer takes the pointer's height, so one
                    // sweep draws across many bars.
                    Store(hit, std::clamp(minimum + (maximum - minimum) * mapping.PixelToY(p.y), minimum, maximum));
                    return 1;
                }
            }
            // Moving with the right button held repeats the action on each bar passed over.
            if (!state.right) return 0;
            RightAction(hit, event.modifiers);
            return 1;
        case InputEvent::kLeftUp:
            if (!state.left) return 0;
            state.left = 0;
            return 1;
        case InputEvent::kRightDown:
            state.right = 1;
            RightAction(hit, event.modifiers);
            return 1;
        case InputEvent::kRightDoubleClick:
            if (!state.right) return 0;
            RightAction(hit, event.modifiers);
            return 1;
        case InputEvent::kRightUp:
            if (!state.right) return 0;
            state.right = 0;
            return 1;
        default: return 0;
    }
}

int32_t HarmonicsView::GetCursor(int32_t, int32_t) {
    if (!pointers_[0].left && !pointers_[0].right) return kCursorArrow;
    YGraphEditor* editor = EditorOf(*this);
    const bool ctrl = editor != nullptr && (editor->GetKeyModifiers() & InputEvent::kCtrl) != 0;
    return ctrl ? kCursorHidden : kCursorPen;
}

HarmonicsViews::~HarmonicsViews() {
    // Only a pointer to this object's own axis is cleared; an axis set by someone else stays.
    if (magnitudesEditor != nullptr && magnitudesEditor->XAxis == &axis) magnitudesEditor->XAxis = nullptr;
    if (phasesEditor != nullptr && phasesEditor->XAxis == &axis) phasesEditor->XAxis = nullptr;
}

void HarmonicsViews::RebuildAxis(int32_t harmonicCount) {
    // Both editors are detached while the marks are replaced, so neither is attached to a
    // half-filled axis.
    if (magnitudesEditor != nullptr) magnitudesEditor->XAxis = nullptr;
    if (phasesEditor != nullptr) phasesEditor->XAxis = nullptr;
    {
        ScopedLock hold(axis.Lock());
        // A count of 4 yields five marks, 0 to 4, at 0, 0.25, 0.5, 0.75 and 1.
        axis.Clear();
        // No harmonics, no boundaries: a count of 0 would put the one mark at 0 / 0.
        for (int32_t i = 0; harmonicCount > 0 && i <= harmonicCount; ++i)
            axis.AddMark(static_cast<double>(i) / harmonicCount, YCaptionRef(YString::FromInt(i), 24));
    }
    if (magnitudesEditor != nullptr) magnitudesEditor->XAxis = &axis;
    if (phasesEditor != nullptr) phasesEditor->XAxis = &axis;
}

}  // namespace veltrane::editors
