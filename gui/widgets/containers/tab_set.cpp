/*
 * Runs a strip of tabs, shows the page of the selected one, and builds a view that joins such a
 * strip to a panel of pages. A selection change goes through SetSelected to Actualise, which hides
 * the other docked pages, shows the selected one and scrolls its tab into view. GetContentSize
 * stores the caption widths from which GetTabRect derives tab positions, and painting, hit testing
 * and scrolling go by those rectangles. A page may also stand in a window of its own; its tab then
 * has a non-null dock.window, and showing, hiding and arranging pass it by until it is docked
 * again.
 */
#include "gui/widgets/containers/tab_set.h"

#include <algorithm>

#include "core/events/event_queue.h"
#include "core/base/exception.h"
#include "core/text/text_compare.h"
#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "gui/caption/caption.h"
#include "gui/control/documentation_generator.h"
#include "gui/control/repaint_strategy.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/overlay_layout.h"
#include "gui/definitions/side_layout.h"
#include "gui/control/style.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/menus/menu.h"
#include "gui/widgets/basic/static.h"
#include "gui/control/windows.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kTabRightTriangleIcon = 8;
constexpr int32_t kTabLeftTriangleIcon = 9;
constexpr int32_t kTabCursorLink = 4;
constexpr int32_t kPageIndexTag = 0;  // the attachment under which a popped-out page keeps its tab

const char* const kTabHelpItems[] = {
    "<control>Left mouse button</control> selects a tab.",
    "<control>Ctrl + Left mouse button or Right mouse button</control> displays the whole tab in a pop-up window "
    "(this is not used for all sets of tabs). This comes handy when you want to have multiple tabs visible at the "
    "same time.",
    "<control>Left and Right arrows</control> select the neighbouring tab.",
    "Click on one of the buttons on the border to scroll the control and show tabs that are currently invisible.",
};

bool TabInside(const YPixelRect& r, YPixelPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}
// Right and bottom are the last pixels inside, so right equal to left is still one pixel wide;
// just a smaller right or bottom means empty.
bool IsEmpty(const YPixelRect& r) { return r.right < r.left || r.bottom < r.top; }
// Rectangles that do not meet give an inverted result, which IsEmpty recognises: columns 0..9 and
// 20..29 give left 20 and right 9.
YPixelRect IntersectTabRects(const YPixelRect& a, const YPixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

/// The drawer captions are measured with: a measuring one for the scope (the window's own has no
/// style outside a paint).
class CaptionMeasure {
public:
    // The drawer belongs to the scope, so the pointer is good for as long as this object lives. It
    // may be null, and GetContentSize tests for that.
    explicit CaptionMeasure(YControl& control) {
        scope_ = std::make_unique<MeasureDrawerScope>(control);
        drawer_ = scope_->Drawer();
    }
    YDrawer* Drawer() const { return drawer_; }

private:
    std::unique_ptr<MeasureDrawerScope> scope_;
    YDrawer* drawer_ = nullptr;
};

}  // namespace

// ---- tab items ----

YTabSet::TabItem::~TabItem() {
    // The dock record lives in this item, so a page still in its own window has to be put back
    // before the item goes.
    if (dock.window != nullptr && page != nullptr) page->RestoreDocked(dock);
}

// ---- construction and content ----

YTabSet::YTabSet(YControl* parent, const YString& name, bool fitAll) : YControl(parent, name) {
    SetContentType(kContentType);
    showFocus = true;
    if (fitAll) mode |= kFitAll;
    // Makes one arrow button, docked at the given end of the strip and bound to a scroll handler
    // of this tab set.
    const auto make = [&](const char* buttonName, int32_t icon, int32_t side, void (YTabSet::*handler)(YEventArgs32B&)) {
        auto* button = new YRepeaterButton(this, YString(buttonName), YCaptionRef::FromStdIcon(icon, 0),
                                           YEvent::MakeListener(this, handler));
        AppendLayout<YSideLayout>(*this, side).AddControl(*button);
        button->ComputeMinimalSize();
        return button;
    };
    leftButton = make("Left", kTabLeftTriangleIcon, YSideLayout::kLeft, &YTabSet::OnScrollLeft);
    rightButton = make("Right", kTabRightTriangleIcon, YSideLayout::kRight, &YTabSet::OnScrollRight);
    // Both buttons must exist by now, because UpdateTabButtons uses them without a null check.
    // With no tabs yet it hides them.
    UpdateTabButtons();
}

YTabSet::~YTabSet() {
    // Docking a page back lays the window out again, which must find no half-destroyed tabs.
    std::vector<std::unique_ptr<TabItem>> items = std::move(tabs_);
    tabs_.clear();
    // The items are released one at a time while tabs_ is already empty, so a layout run started
    // by one of them sees a strip without tabs.
    for (auto& tab : items) tab.reset();
}

// The page is kept as a plain pointer and may be null for a tab that just offers a choice. Items
// are allocated separately, so the returned reference stays valid when later tabs make the vector
// grow.
YTabSet::TabItem& YTabSet::AddTab(const YCaptionRef& caption, YControl* page) {
    auto tab = std::make_unique<TabItem>();
    tab->caption = caption;
    tab->page = page;
    // Read before the push: the first page added is shown, and each later one starts hidden until
    // its tab is selected.
    if (page != nullptr) page->SetVisible(tabs_.empty());
    tabs_.push_back(std::move(tab));
    return *tabs_.back();
}

// Answers null for an index out of range, which the callers use as their range check.
YTabSet::TabItem* YTabSet::Tab(int32_t index) const {
    return index >= 0 && index < TabCount() ? tabs_[static_cast<size_t>(index)].get() : nullptr;
}

// The stored selection may lie outside the tabs: with 3 tabs a stored 5 reads as 2 and -1 as 0.
// The empty case is tested first because clamp needs an upper bound not below the lower one. It
// answers 0, for which Tab gives null.
int32_t YTabSet::Selected() const { return TabCount() == 0 ? 0 : std::clamp(selection.Get(), 0, TabCount() - 1); }

bool YTabSet::PoppedOut(int32_t index) const {
    const TabItem* tab = Tab(index);
    return tab != nullptr && tab->dock.window != nullptr;
}

void YTabSet::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    if (YVariant* v = widgetxml::Find(element, "fitallbuttons")) {
        // Changes just the fit-all bit, so the pop-out bit survives; without the attribute the
        // mode stays as constructed.
        mode = static_cast<uint8_t>(v->ToBool() ? (mode | kFitAll) : (mode & ~kFitAll));
    }
    for (YXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (CompareTextNoCase(child->Name(), YString("item")) != 0) continue;
        YCaptionRef caption;
        LoadCaptionXml(caption, *child);
        // Tabs read from a definition have no page and are appended to those already present.
        AddTab(caption, nullptr);
    }
}

// ---- selection ----

void YTabSet::SetSelected(const YStateCell<int32_t>& cell, bool notify) {
    const int32_t n = TabCount();
    if (n == 0) return;
    YStateCell<int32_t> clamped = cell;
    // A plain value is clamped before it is compared and stored: with 3 tabs, 7 becomes 2, and if
    // tab 2 is already selected nothing changes. A linked cell is passed on as it is, since
    // replacing it by a number would lose the link.
    if (!cell.IsLinked() && cell.set) clamped = YStateCell<int32_t>(std::clamp(cell.Get(), 0, n - 1));
    const int32_t index = std::clamp(clamped.Get(), 0, n - 1);
    // A page in its own window cannot be shown in the panel, so its window is brought up and the
    // selection stays where it was.
    if (PoppedOut(index)) {
        PopOutTab(index);
        return;
    }
    if (!selection.Assign(clamped)) return;
    // A linked cell skipped the clamping above, so its value is brought into range here.
    selection.Set(std::clamp(selection.Get(), 0, n - 1));

    RelayoutAfterSelection();
    if (notify) PostChange();
}

void YTabSet::RelayoutAfterSelection() {
    YControl* window = TopWindow();
    const bool enabled = window != nullptr && window->LayoutEnabled();
    // Actualise hides and shows several pages. With the window's layout off, those steps do not
    // each lay the window out, and one request at the end covers them.
    if (window != nullptr) window->SetLayoutEnabled(false);
    Actualise();
    if (window != nullptr && (window->autoMinimalWidth || window->autoMinimalHeight)) {
        // A window whose size follows its content measures again for the newly shown page.
        window->UpdateMinimalSize(false);
    }
    // Restores the state found on entry instead of switching layout on, so a caller that had
    // turned it off keeps it off.
    if (window != nullptr) window->SetLayoutEnabled(enabled);
    // The page shown now may never have been measured (a hidden page is left out of the
    // window's minimal sizes) nor placed by its parent: its window is laid out whole, as the
    // page's SetVisible would have done with the layout on.
    if (window != nullptr && window != this && IsVisible()) window->RequestRelayout();
    else RequestRelayout();
}

// The record carries the sender and no index, so a listener reads the selection from the tab set.
void YTabSet::PostChange() {
    YEventArgs24 record;
    record.sender = this;
    OnChange.Post(&GlobalEventQueue(), record);
}

void YTabSet::Actualise() {
    // Showing a page or scrolling can lead back here through Arrange. The counter makes such
    // nested calls return at once, and the outer call finishes the work.
    if (actualiseDepth_ > 0) return;
    ++actualiseDepth_;
    ExceptionGuard("YTabSet::Actualise", [&] {
        const int32_t selected = Selected();
        for (int32_t i = 0; i < TabCount(); ++i) {
            TabItem& tab = *tabs_[static_cast<size_t>(i)];
            // Hiding comes before showing, so two docked pages are not visible together on the
            // way. Pages in their own windows keep their visibility.
            if (i == selected || tab.page == nullptr || tab.dock.window != nullptr) continue;
            tab.page->SetVisible(false);
        }
        if (TabItem* tab = Tab(selected); tab != nullptr && tab->page != nullptr && tab->dock.window == nullptr) {
            tab->page->SetVisible(true);
        }
        ScrollIntoView(selected);
        UpdateTabButtons();
    });
    --actualiseDepth_;
}

// ---- geometry ----

YTabSet::Insets YTabSet::TabInsets() {
    // The style supplies the space left and right of a caption and the number of pixels by which
    // neighbouring tabs overlap.
    YStyleInstance& style = StyleInstance();
    return {style.GetStdMetric(kLeftSizeMetric), style.GetStdMetric(kRightSizeMetric),
            style.GetStdMetric(kOverlapSizeMetric)};
}

// Computes a tab's rectangle from the stored caption widths. With insets 10 and 10 and overlap 4,
// p is 20 and a is 16. In a scrolling strip starting at 0 with widths 50 and 30, tab 0 covers
// 0..69 and tab 1 covers 66..115, sharing four pixels.
YPixelRect YTabSet::GetTabRect(int32_t index) {
    const YPixelRect own = OwnRect();
    const int32_t n = TabCount();
    // A bad index or an empty strip yields the strip's own rectangle, not an empty one, so callers
    // check the index themselves.
    if (n == 0 || IsEmpty(own) || index < 0 || index >= n) return own;
    const Insets in = TabInsets();
    const int32_t p = in.left + in.right;
    const int32_t a = p - in.overlap;
    const auto width = [&](int32_t k) { return tabs_[static_cast<size_t>(k)]->measuredWidth; };
    if ((mode & kFitAll) == 0) {
        // The offset is in pixels and moves the whole row left; tabs can therefore lie partly or
        // wholly outside the strip.
        int32_t left = own.left - scrollOffset;
        for (int32_t k = 0; k < index; ++k) left += a + width(k);
        return {left, own.top, left + width(index) + p - 1, own.bottom};
    }
    int32_t sum = 0;
    for (int32_t k = 0; k < n; ++k) sum += a + width(k);
    int32_t remaining = own.right - (own.left + sum);
    int32_t pos = 0;
    int32_t share = 0;
    for (int32_t k = 0; k <= index; ++k) {
        // Dividing what is left by the tabs still to serve loses no pixel to rounding: 10 spare
        // pixels over 3 tabs go out as 3, 3 and 4. A strip that is too narrow gives negative
        // shares, which shrink the tabs.
        share = remaining / (n - k);
        remaining -= share;
        if (k < index) pos += share + width(k);
    }
    const int32_t left = own.left + a * index + pos;
    const int32_t right = own.left + a * index + p + pos + share + width(index);
    return {left, own.top, right, own.bottom};
}

// Tabs are tried in order, so on pixels shared by two neighbours the lower index answers. Returns
// -1 when no tab is there.
int32_t YTabSet::TabAt(YPixelPoint point) {
    for (int32_t i = 0; i < TabCount(); ++i) {
        if (TabInside(GetTabRect(i), point)) return i;
    }
    return -1;
}

// Changes the scroll offset just as far as needed to show the tab. An index out of range still
// closes a gap at the right end. Fit-all strips do not scroll.
void YTabSet::ScrollIntoView(int32_t index) {
    const int32_t n = TabCount();
    if (n <= 1) {
        scrollOffset = 0;
        return;
    }
    if ((mode & kFitAll) != 0) return;
    const int32_t before = scrollOffset;
    const YPixelRect own = OwnRect();
    const YPixelRect last = GetTabRect(n - 1);
    // Tabs that end before the right edge are pulled back to fill it: last.right 150 against
    // own.right 200 lowers the offset by 50. That may go below 0 when all tabs fit, which the max
    // further down corrects.
    if (last.right < own.right) scrollOffset += last.right - own.right;
    if (index >= 0 && index < n) {
        // Measured after the correction above, because GetTabRect depends on the offset just
        // changed.
        const YPixelRect tab = GetTabRect(index);
        if (tab.left < own.left) {
            scrollOffset += tab.left - own.left;
        } else if (tab.right > own.right) {
            // A tab at 180..260 in a strip 0..199 adds 61 to the offset. A tab at least as wide as
            // the strip is aligned by its left edge instead, so its beginning is what shows.
            scrollOffset += tab.right - tab.left < own.right - own.left ? tab.right - own.right : tab.left - own.left;
        }
    }
    scrollOffset = std::max(scrollOffset, 0);
    if (scrollOffset != before) {
        Invalidate();
        UpdateTabButtons();
    }
}

void YTabSet::UpdateTabButtons() {
    const int32_t n = TabCount();
    if ((mode & kFitAll) != 0 || n == 0) {
        leftButton->SetVisible(false);
        rightButton->SetVisible(false);
        return;
    }
    const YPixelRect own = OwnRect();
    // The arrows lie over the strip's ends: shown only while some tab is out of sight, so that
    // they never cover a strip whose tabs all fit.
    const bool overflows = scrollOffset > 0 || GetTabRect(n - 1).right > own.right;
    if (!overflows || IsEmpty(own)) {
        leftButton->SetVisible(false);
        rightButton->SetVisible(false);
        return;
    }
    const Insets in = TabInsets();
    // The probes lie one inset inside the strip's ends. A tab of which no more than its outer
    // inset shows thus counts as out of sight, and the arrow towards it stays enabled.
    const int32_t atLeft = TabAt({own.left + in.right, own.top});
    const int32_t atRight = TabAt({own.right - in.left, own.bottom});
    leftButton->SetEnabled(atLeft > 0);
    // TabAt gives -1 when no tab lies at the right probe; the arrow is then disabled.
    rightButton->SetEnabled(atRight >= 0 && atRight < n - 1);
    leftButton->SetVisible(true);
    rightButton->SetVisible(true);
}

// Brings in the tab before the one at the left edge: with tab 3 there, tab 2 is scrolled into
// view. The selection does not change, but the next Actualise scrolls back to the selected tab.
void YTabSet::OnScrollLeft(YEventArgs32B&) {
    if (scrollOffset <= 0) return;
    const YPixelRect own = OwnRect();
    const int32_t at = TabAt({own.left, own.top});
    ScrollIntoView(std::max(0, at - 1));
}

void YTabSet::OnScrollRight(YEventArgs32B&) {
    const YPixelRect own = OwnRect();
    const int32_t at = TabAt({own.right, own.bottom});
    // At the last tab the index stays at the last one, so the strip does not run past its end.
    ScrollIntoView(at < 0 ? 0 : std::min(TabCount() - 1, at + 1));
}

// On entry height holds the available height; on return both arguments hold the needed size.
// Besides measuring, it refreshes the caption widths that GetTabRect uses.
void YTabSet::GetContentSize(int32_t& width, int32_t& height) {
    const int32_t n = TabCount();
    if (n == 0) {
        width = height = 0;
        return;
    }
    UpdateTabButtons();
    const int32_t available = height;
    const CaptionMeasure measure(*this);
    YDrawer* drawer = measure.Drawer();
    int32_t maxW = 0, maxH = available, sumW = 0;
    for (auto& tab : tabs_) {
        const auto* caption = dynamic_cast<const YCaption*>(tab->caption.Get());
        int32_t w = 0, h = 0;
        if (caption != nullptr && drawer != nullptr) {
            const YPixelSize natural = caption->GetNaturalSize(*drawer);
            w = natural.width;
            h = natural.height;
        }
        // GetTabRect builds tab positions from this value. A tab without a caption, or a run
        // without a drawer, leaves it at 0.
        tab->measuredWidth = w;
        // A caption with height to spare may wrap to become narrower. One of 120 x 16 with 40
        // pixels available that wraps to width 70 is counted as 70 x 40; if wrapping saves no
        // width, the natural size stands.
        if (caption != nullptr && drawer != nullptr && h < available && caption->CanWrap()) {
            const int32_t narrower = caption->GetWidthForHeight(*drawer, available);
            if (narrower < w) {
                w = narrower;
                h = available;
            }
        }
        maxW = std::max(maxW, w);
        maxH = std::max(maxH, h);
        sumW += w;
    }
    const Insets in = TabInsets();
    const int32_t p = in.left + in.right;
    height = maxH;
    // Fit-all needs every tab side by side: widths 50 and 30 with insets 10 and 10 and overlap 4
    // give 40 - 4 + 80 = 116. A scrolling strip asks for no more than its widest tab, here 50 + 20
    // = 70.
    width = (mode & kFitAll) != 0 ? n * p + (1 - n) * in.overlap + sumW : maxW + p;
}

uint8_t YTabSet::GetPlasticAxes() { return (mode & kFitAll) != 0 ? 0 : 3; }

// For axis 1 the extent is a given height and the matching width is returned. For the other axis
// the extent is not used: the height is measured from 0 and returned.
int32_t YTabSet::ComputePlasticSize(int32_t axis, int32_t extent) {
    int32_t width = 0;
    int32_t height = axis == 1 ? extent : 0;
    GetContentSize(width, height);
    return axis == 1 ? width : height;
}

void YTabSet::Arrange() {
    YControl::Arrange();
    // Settles which page is visible before the pages are arranged. When Arrange was itself caused
    // by Actualise this call returns at once, and the button update below still runs.
    Actualise();
    UpdateTabButtons();
    for (auto& tab : tabs_) {
        // Hidden docked pages are arranged as well; a page in its own window is left to that
        // window.
        if (tab->page != nullptr && tab->dock.window == nullptr) tab->page->ArrangeTree();
    }
}

// ---- painting ----

void YTabSet::Paint(YDrawer& drawer) {
    const int32_t n = TabCount();
    if (n == 0) return;
    const int32_t selected = Selected();
    auto* style = dynamic_cast<YStyle*>(&StyleInstance());
    // Highlighting belongs to the single tab under the pointer, so it is removed from the
    // control's state here and added back for hotTab.
    const uint8_t drawState = static_cast<uint8_t>(GetDrawState() & ~kHighlighted);
    const bool ownType = ContentType() == kContentType;
    const Insets in = TabInsets();
    const auto shapeColour = [&] { return GetStyleColor(1); };
    if (!ownType) {
        const uint32_t c = shapeColour();
        // Reduces the colour's own alpha to about 30/256: 255 gives 30 and 128 gives 15.
        const uint32_t alpha = ((c >> 24) * 30 + 30) / 256;
        YPixelRect area = drawer.GetClipRect();
        drawer.FillRectangle(area, (c & 0x00FFFFFFu) | (alpha << 24), BlendMode::AlphaBlend);
    }
    const YPixelRect clip = drawer.GetClipRect();
    const auto paintTab = [&](int32_t i) {
        const YPixelRect rect = GetTabRect(i);
        // Tabs scrolled out of the strip or outside the area being repainted are skipped before
        // any drawing state is touched.
        if (IsEmpty(IntersectTabRects(rect, clip))) return;
        DrawerClipScope scope(drawer, rect, true);
        if (scope.Empty()) return;
        TabItem& tab = *tabs_[static_cast<size_t>(i)];
        const YPixelRect captionRect{rect.left + in.left, rect.top, rect.right - in.right, rect.bottom};
        const uint8_t flags = static_cast<uint8_t>(drawState | (i == hotTab ? kHighlighted : 0));
        if (ownType) {
            if (style != nullptr) {
                // The style paints the tab in the drawer's state: the hot tab's highlighted too.
                const uint8_t saved = drawer.GetStateFlags();
                drawer.SetStateFlags(flags);
                style->PaintTab(*this, drawer, rect, i == selected);
                drawer.SetStateFlags(saved);
            }
            PaintTabCaption(drawer, tab, captionRect, flags);
        } else if (i == selected) {
            YPixelRect fill = rect;
            drawer.FillRectangle(fill, shapeColour(), BlendMode::AlphaBlend);
            const bool inverted = styleFlags.parentInverted;
            // The flag is set just while the caption on the filled tab is painted, then put back,
            // so the other tabs' captions are not affected.
            styleFlags.parentInverted = true;
            PaintTabCaption(drawer, tab, captionRect, flags);
            styleFlags.parentInverted = inverted;
        } else {
            PaintTabCaption(drawer, tab, captionRect, flags);
        }
    };
    for (int32_t i = 0; i < n; ++i) {
        if (i != selected) paintTab(i);
    }
    // Painted last, so the selected tab lies over the pixels it shares with its neighbours.
    paintTab(selected);
}

void YTabSet::PaintTabCaption(YDrawer& drawer, TabItem& tab, const YPixelRect& rect, uint8_t stateFlags) {
    const auto* caption = dynamic_cast<const YCaption*>(tab.caption.Get());
    if (caption == nullptr) return;
    // The drawer is shared by all tabs, so its state flags are put back once this caption is
    // painted.
    const uint8_t saved = drawer.GetStateFlags();
    drawer.SetStateFlags(stateFlags);
    YCaption::Paint(*caption, drawer, rect, nullptr, 255);
    drawer.SetStateFlags(saved);
}

// ---- help and state ----

void YTabSet::GetHelp(YXmlNode& node) {
    YControl::GetHelp(node);
    widgetxml::SetText(node, "controlname", YString("Tab-set"));
    widgetxml::SetText(node, "control",
                       YString("Tab-set is typically used wherever there is too much to edit, but not enough space "
                               "to display it all. It can be also used to switch between possible alternatives."));
    for (const char* item : kTabHelpItems) node.AddChild(YString("controlitem"))->Value().SetText(YString(item));
}

bool YTabSet::SaveState(YXmlNode& node) {
    YControl::SaveState(node);
    // Saves the clamped index, so an out-of-range stored selection does not reach the window
    // state.
    widgetxml::SetInt(node, "selected", Selected());
    return true;
}

void YTabSet::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    YVariant* v = widgetxml::Find(node, "selected");
    // Without a saved index the current selection stays. The selection is restored without a
    // change event, and the state-loaded notice goes out after it, so its listeners see the
    // restored tab.
    SetSelected(v != nullptr ? v->ToInt() : Selected(), false);
    RaiseStateLoaded();
}

// ---- input ----

bool YTabSet::PreviewEvent(InputEvent& event) {
    if (event.kind != InputEvent::kKeyDown && event.kind != InputEvent::kKeyUp) return YControl::PreviewEvent(event);
    TabItem* tab = Tab(Selected());
    if (tab == nullptr || tab->page == nullptr) return YControl::PreviewEvent(event);
    KeyShortcutArgs record;
    record.sender = this;
    record.key = event.key;
    record.modifiers = event.modifiers;
    record.x = event.x;
    record.y = event.y;
    if (event.kind == InputEvent::kKeyDown) {
        if (tab->page->KeyShortcuts.Post(&GlobalEventQueue(), record)) return true;
    } else if (tab->page->KeyShortcuts.HasMatch(record)) {
        // The press has already run the shortcut, so the release is just matched and consumed;
        // posting it again would run the shortcut twice.
        return true;
    }
    return YControl::PreviewEvent(event);
}

bool YTabSet::OnEvent(InputEvent& event) {
    const YPixelPoint at{event.x - WindowPosition().x, event.y - WindowPosition().y};
    const int32_t n = TabCount();
    switch (event.kind) {
        case InputEvent::kRightDown: return true;
        case InputEvent::kRightUp: {
            // A scrolling strip lists all its tabs in a menu, wherever the click fell, since some
            // may be out of sight. A fit-all strip opens the clicked tab's page in a window if the
            // mode allows it.
            if ((mode & kFitAll) == 0) {
                ShowTabMenu(event);
                return true;
            }
            const int32_t tab = TabAt(at);
            if (tab >= 0 && (mode & kPopOut) != 0 && tabs_[static_cast<size_t>(tab)]->page != nullptr) {
                PopOutTab(tab);
                return true;
            }
            break;
        }
        case InputEvent::kLeftDoubleClick:
        case InputEvent::kLeftDown: {
            // Scrolled tabs have rectangles outside the strip, so the point must lie in the strip
            // before a tab is looked up.
            const int32_t tab = TabInside(OwnRect(), at) ? TabAt(at) : -1;
            if (tab >= 0) {
                // Ctrl and a click switch a page between the strip and its own window without
                // selecting the tab. The click is consumed even if popping out is not allowed.
                if ((event.modifiers & InputEvent::kCtrl) != 0 && tabs_[static_cast<size_t>(tab)]->page != nullptr) {
                    if (PoppedOut(tab)) DockTab(tab);
                    else PopOutTab(tab);
                    return true;
                }
                SetSelected(tab, true);
            }
            // Selecting may have scrolled the strip under a resting pointer, so the hot tab is
            // looked up again.
            [[fallthrough]];
        }
        case InputEvent::kMove: {
            const int32_t hot = TabAt(at);
            if (hot != hotTab) {
                hotTab = hot;
                Invalidate();
            }
            return true;
        }
        case InputEvent::kLeave:
            // The pointer left: no tab stays lit.
            if (hotTab >= 0) {
                hotTab = -1;
                Invalidate();
            }
            return YControl::OnEvent(event);
        case InputEvent::kKeyDown:
            if (event.key == VKey::kRight) {
                const int32_t current = selection.Get();
                // A negative stored selection is shown as tab 0, so moving right from it goes to
                // tab 1. At the last tab the key is consumed without effect.
                if (n >= 2 && current < n - 1) SetSelected(current < 0 ? 1 : current + 1, true);
                return true;
            }
            if (event.key == VKey::kLeft) {
                const int32_t current = selection.Get();
                if (n > 0 && current > 0) SetSelected(current - 1, true);
                return true;
            }
            break;
        case InputEvent::kKeyUp:
            if (event.key == VKey::kLeft || event.key == VKey::kRight) return true;
            break;
        default: break;
    }
    return YControl::OnEvent(event);
}

int32_t YTabSet::HitTestFrame(YPixelPoint point) {
    const int32_t tab = TabAt(point);
    // Just tabs that a click would select get the link cursor; the selected one keeps the base's
    // answer.
    if (tab >= 0 && tab != Selected()) return kTabCursorLink;
    return YControl::HitTestFrame(point);
}

// ---- tab menu and pop-out pages ----

void YTabSet::ShowTabMenu(InputEvent&) {
    auto* menu = new YPopupMenu(this, YString("Menu"));
    if (YWindows* gui = Gui()) gui->SetCurrentPopup(menu);
    for (int32_t i = 0; i < TabCount(); ++i) {
        // The tab's index travels as the item's number and comes back in OnMenuChoice as
        // args.value.
        auto* item = new YMenuItem(YString(), -1, i);
        item->caption = tabs_[static_cast<size_t>(i)]->caption;
        menu->AddItem(item);
    }
    menu->OnItemChosen.Connect(this, &YTabSet::OnMenuChoice);
    menu->ShowAt(this);
    menu->ShowModalAsync();
    menu->FlushInvalidation();
    menu->UpdateWindow();
}

void YTabSet::OnMenuChoice(YEventArgs24& args) {
    SetSelected(static_cast<int32_t>(args.value), false);
    // Posted here and not by SetSelected, which returns early for a tab already selected or popped
    // out; a menu choice therefore reports a change in those cases too.
    PostChange();
}

// Moves a page into its own window, or brings that window up if it is already there. Returns false
// when the mode forbids it or the tab has no page.
bool YTabSet::PopOutTab(int32_t index) {
    TabItem* tab = Tab(index);
    if ((mode & kPopOut) == 0 || tab == nullptr || tab->page == nullptr) return false;
    YControl* page = tab->page;
    if (tab->dock.window != nullptr) {
        page->LayoutWindow();
        page->ShowWindow();
        return true;
    }
    // A page popped out earlier may still carry a tag, so the old one is removed before the
    // current index is stored.
    page->Attachments().Remove(kPageIndexTag);
    page->Attachments().InsertValue(kPageIndexTag, index);
    page->OnClose.ConnectOnce(this, &YTabSet::OnPopOutClosed);
    // Detach is handed the tab's dock record, whose window marks the tab as popped out and which
    // RestoreDocked later needs to put the page back.
    page->Detach(tab->dock, TopWindow(), ItemText::Get(tab->caption.Get()));
    return true;
}

void YTabSet::DockTab(int32_t index) {
    TabItem* tab = Tab(index);
    // Does nothing for a docked page, so callers may run it over every tab.
    if (tab == nullptr || tab->page == nullptr || tab->dock.window == nullptr) return;
    tab->page->RestoreDocked(tab->dock);
}

void YTabSet::OnPopOutClosed(YEventArgs24& args) {
    auto* page = static_cast<YControl*>(args.sender);
    if (page == nullptr || (mode & kPopOut) == 0) return;
    const auto index = static_cast<int32_t>(page->Attachments().FindValue(kPageIndexTag, -1));
    TabItem* tab = Tab(index);
    // The index was stored when the page was popped out. If no tab is found there, or it holds
    // another page, nothing is docked.
    if (tab == nullptr || tab->page != page) return;
    DockTab(index);
}

void YTabSet::BeforeDestroy() {
    if ((mode & kPopOut) != 0) {
        // Pages return to the panel while the tab set is still whole, before the base starts its
        // own teardown.
        for (int32_t i = 0; i < TabCount(); ++i) DockTab(i);
    }
    YControl::BeforeDestroy();
}

// ---- the tabbed view ----

namespace {

/// The tabbed view's page panel: its documentation walks every tab's page.
class TabbedPagePanel final : public YControl {
public:
    TabbedPagePanel(YControl* parent, YTabSet& tabs) : YControl(parent, YString()), tabs_(tabs) {}
    void NotifyChange(YControl*) override { PostOnChange(); }
    // Selects each tab in turn so that its page is shown when it is written. The walk leaves the
    // last tab it could select as the current one, and listeners get the changes on the way.
    void WriteDocumentation(void* writer) override {
        if (writer == nullptr) return;
        for (int32_t i = 0; i < tabs_.TabCount(); ++i) {
            tabs_.SetSelected(i, true);
            // SetSelected returns early for the tab already selected, so the page's visibility is
            // brought up to date here in any case.
            tabs_.Actualise();
            if (YControl* page = tabs_.Tab(i)->page) {
                DocumentationGenerator::WriteWindow(*page, *static_cast<DocumentationWriter*>(writer), YString("#"), 1);
            }
        }
    }

private:
    // Borrowed: the tab set has to exist for as long as this panel uses it.
    YTabSet& tabs_;
};

}  // namespace

YTabbedView::YTabbedView(YControl* parent, const YString& name) : YControl(parent, name) {
    SetContentType(kNoBackground);
    // The strip comes before the panel, which takes a reference to it. Fit-all shows every tab
    // without scrolling, and the pop-out bit lets pages open in their own windows.
    tabs_ = new YTabSet(this, YString(), true);
    tabs_->mode |= YTabSet::kPopOut;
    AppendLayout<YSideLayout>(*this, YSideLayout::kTop).AddControl(*tabs_);
    pages_ = new TabbedPagePanel(this, *tabs_);
    // Must stay the panel's first layout, since AddPage puts pages into Layouts().front().
    AppendLayout<YOverlayLayout>(*pages_);
    SetClientControl(pages_);
}

// All pages share the one overlay area. The page joins it first, then AddTab hides it unless it
// belongs to the first tab.
void YTabbedView::AddPage(const YCaptionRef& caption, YControl* page) {
    pages_->Layouts().front()->AddControl(*page);
    tabs_->AddTab(caption, page);
}

}  // namespace veltrane::inline gui
