// The textured style's painters for the parts that controls draw inside themselves: list and
// tree item check marks and row backgrounds, tree expand boxes and lines, tabs, menu-bar items
// and splitter bars; and the scroll bar's arrow length for its pointer handling.

#include <algorithm>

#include "graphics/drawer/drawer.h"
#include "gui/control/control.h"
#include "gui/style/caption_variant.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/values/scroll_bar.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kMenuContent = 23;
constexpr uint8_t kEnabled = 1, kClicked = 8;
constexpr uint8_t kItemEnabled = 4, kItemSelected = 8;

// Black for a bright colour, white for a dark one, with the colour's alpha.
uint32_t ContrastGrey(uint32_t c) {
    const uint32_t luminance = ((c >> 16) & 255) * 19595u + ((c >> 8) & 255) * 38469u + (c & 255) * 7471u;
    const uint32_t grey = luminance >= 128u * 65536u ? 0u : 0xFFFFFFu;
    return (c & 0xFF000000u) | grey;
}

// 1 when enabled, else the disabled factor; times the focused, highlighted and clicked factors.
float ItemStateFactor(const YBaseStyle& style, uint8_t f) {
    float q = (f & 1) != 0 ? 1.0f : style.StateAlpha(0);
    for (int32_t bit = 1; bit < 4; ++bit)
        if ((f & (1 << bit)) != 0) q *= style.StateAlpha(bit);
    return q;
}

// Paints the set for the flags (state choice, stretched) and returns the state it chose.
const StateImage& PaintChosenState(StateImageSet& set, YControl& control, YDrawer& drawer, const YPixelRect& rect,
                                   uint8_t f) {
    set.Paint(control, drawer, rect, f, StatePaintMode::Stretched);
    return ChooseState(set, f);
}

// A tab or menu-bar item: its item or selecteditem set, then the inversion of what was painted.
void PaintBarItem(YTexturedStyle& style, ItemElement& element, YControl& control, YDrawer& drawer, const YPixelRect& rect,
                  bool selected, uint8_t f) {
    StateImageSet& set = selected ? element.selecteditem : element.item;
    if (ApplyInversion(PaintChosenState(set, control, drawer, rect, f), control, style))
        control.styleFlags.invert = control.styleFlags.defaultInvert;
}

}  // namespace

int32_t YTexturedStyle::ScrollBarArrowSize(const YControl& control) const {
    return control.ContentType() == YScrollBar::kHorizontalContent ? hscrollbar.arrowsize.x : vscrollbar.arrowsize.y;
}

bool YTexturedStyle::HandleScrollBarMouse(YControl& control, InputEvent& event) {
    auto* bar = dynamic_cast<YScrollBar*>(&control);
    if (bar == nullptr) return false;
    bar->HandleMouse(ScrollBarArrowSize(control), event);
    return true;
}

int32_t YTexturedStyle::HitTestScrollBar(YControl& control, YPixelPoint point) {
    auto* bar = dynamic_cast<YScrollBar*>(&control);
    return bar != nullptr ? bar->GetCursor(ScrollBarArrowSize(control), point) : 0;
}

void YTexturedStyle::PaintItemCheckBox(YControl& control, YDrawer& drawer, uint32_t checkState, const YPixelRect& rect) {
    (void)control;
    // checkIcons holds on, off, grayed; states 1 and 3 both show the check mark.
    static constexpr int32_t kIconOf[4] = {1, 0, 2, 0};
    const YAlphaMask& icon = checkIcons[kIconOf[checkState & 3]];
    // The icon's alpha takes the state factor here, and the colour below has it already through
    // GetStdColor: a disabled or focused mark is faded twice.
    const float scaled = static_cast<float>(checkIconAlpha) * ItemStateFactor(*this, drawer.GetStateFlags());
    const uint32_t a = static_cast<uint32_t>(std::clamp(scaled, 0.0f, 255.0f));
    const uint32_t k = drawer.GetStdColor(1);
    const uint32_t colour = (k & 0xFFFFFFu) | (((((k >> 24) + 1) * a) >> 8) << 24);
    if (icon.Width() <= 0 || icon.Height() <= 0) return;
    drawer.PaintBitmapFitted(rect, icon, {0, 0, icon.Width() - 1, icon.Height() - 1}, 0, colour, BlendMode::AlphaBlend);
}

void YTexturedStyle::PaintItemBackground(YControl& control, YDrawer& drawer, const YPixelRect& rect, uint8_t itemFlags,
                                         bool paintSelector) {
    uint8_t f = drawer.GetStateFlags();
    if ((itemFlags & kItemEnabled) == 0) f &= static_cast<uint8_t>(~kEnabled);
    const bool menu = control.ContentType() == kMenuContent;
    StateImageSet& selectorSet = menu ? menuSelector : listSelector;
    StateImageSet& selectedSet = menu ? menuSelectedItem : listSelectedItem;
    const bool selected = (itemFlags & kItemSelected) != 0;
    if (selected) PaintChosenState(selectedSet, control, drawer, rect, f);
    if (!selected && !paintSelector) {
        control.styleFlags.invert = control.styleFlags.defaultInvert;
        return;
    }
    if (paintSelector) PaintChosenState(selectorSet, control, drawer, rect, f);
    if (ApplyInversion(ChooseState(selectedSet, control.GetDrawState()), control, *this))
        control.styleFlags.invert = control.styleFlags.defaultInvert;
}

void YTexturedStyle::PaintExpandBox(YControl& control, YDrawer& drawer, const YPixelRect& rect, int32_t x, int32_t y,
                                    bool open) {
    uint32_t c = control.GetStyleColor(1);
    if (treeInvertLineColor != 0) c = ContrastGrey(c);
    const uint32_t g = ContrastGrey(c);
    const YPixelPoint centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    const int32_t radius = (rect.right - rect.left + 1) / 2 - 2;
    drawer.FillCircle(centre, radius, open ? g : c, BlendMode::AlphaBlend);
    drawer.Circle(centre, radius, c, BlendMode::AlphaBlend);
    if (open) return;
    const int32_t d = treeParentCrossOffset;
    const LinePaint plus{g, 1, BlendMode::AlphaBlend};
    drawer.Line({rect.left + d, y}, {rect.right - d, y}, plus);
    drawer.Line({x, rect.top + d}, {x, rect.bottom - d}, plus);
}

void YTexturedStyle::PaintTreeLine(YControl& control, YDrawer& drawer, YPixelPoint from, YPixelPoint to) {
    uint32_t c = control.GetStyleColor(1);
    if (treeInvertLineColor != 0) c = ContrastGrey(c);
    drawer.Line(from, to, LinePaint{c, 1, BlendMode::AlphaBlend});
}

void YTexturedStyle::PaintTab(YControl& control, YDrawer& drawer, const YPixelRect& rect, bool selected) {
    PaintBarItem(*this, tabset, control, drawer, rect, selected, drawer.GetStateFlags());
}

void YTexturedStyle::PaintMenuBarItem(YControl& control, YDrawer& drawer, const YPixelRect& rect, bool selected,
                                      bool enabled) {
    uint8_t f = drawer.GetStateFlags();
    if (!enabled) f &= static_cast<uint8_t>(~kEnabled);
    PaintBarItem(*this, menubar, control, drawer, rect, selected, f);
}

void YTexturedStyle::PaintSplitter(YControl& control, YDrawer& drawer, const YPixelRect& rect, int32_t kind,
                                   bool dragging) {
    // Only the bar being dragged shows the clicked states, whatever the drawer's flags say.
    uint8_t f = static_cast<uint8_t>(drawer.GetStateFlags() & ~kClicked);
    if (dragging) f |= kClicked;
    PaintChosenState(kind == 2 ? splitterV : splitterH, control, drawer, rect, f);
}

}  // namespace veltrane::inline gui
