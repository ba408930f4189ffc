/*
 * Lays out captioned items in a row or grid, paints them and turns clicks and the Left and Right
 * keys into a selected index. The items come from a bound value's choices, from AddItem or from
 * "item" elements in XML. User input goes through Select, which writes the index to the value and
 * posts the change event, while Actualise goes the other way and picks up a choice changed
 * elsewhere. Arrange stores the item rectangles that painting and hit testing then read, so both
 * depend on the last layout. The replaceable factory at the end keeps its function behind a mutex.
 */
#include "gui/widgets/values/selector.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "graphics/drawer/drawer.h"
#include "gui/definitions/control_creators.h"
#include "gui/caption/caption.h"
#include "gui/control/repaint_strategy.h"
#include "gui/control/style_services.h"
#include "gui/control/style.h"
#include "gui/values/value.h"
#include "xml/dom/widget_xml.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

constexpr uint8_t kItemLayout = 24;  // one line
constexpr int32_t kSelectorLinkCursor = 4;

// All four edges are inclusive, so an item whose right edge lies left of its left edge matches no
// point. That is the state of a new item before its first Arrange.
bool SelectorContains(const YPixelRect& r, YPixelPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The middle colour of the selected item's gradient: the brightest channel moved by `depth`
// away from the nearer end (down from bright colours, up from dark ones), the others scaled alike.
uint32_t GradientMiddle(uint32_t colour, int32_t depth) {
    // With 0xFFC08040 and depth 64 the channels are 192, 128 and 64. The brightest, 192, moves
    // down to 128, and the others scale by 128/192 to 85 and 42 (rounded down), giving 0xFF80552A.
    const int32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const int32_t p = std::max({r, g, b});
    const int32_t target = p >= 128 ? std::max(p - depth, 0) : std::min(p + depth, 255);
    // Black has no ratio to keep and would divide by zero, so all three channels take the target
    // and the result is a grey.
    const auto scale = [&](int32_t c) { return static_cast<uint32_t>(p == 0 ? target : c * target / p); };
    return (colour & 0xFF000000u) | (scale(r) << 16) | (scale(g) << 8) | scale(b);
}

// The lock guards the function, and an empty function stands for the plain YSelector.
struct InstalledSelector {
    std::mutex lock;
    SelectorConstruction construction;
};

InstalledSelector& InstalledSelectors() {
    // Being a function-local static, it is built on first use, so it is ready even when called
    // during static initialisation, and C++ makes that first construction thread-safe.
    static InstalledSelector installed;
    return installed;
}

}  // namespace

YSelector::YSelector(YControl* parent, const YString& name, YValue* value, bool ownsValue, bool fill)
    : YValueControl(parent, name, value, ownsValue) {
    // Inside the constructor the virtual AddItem resolves to YSelector's own version, so an
    // override in a derived class is not called for these items.
    if (value != nullptr && fill) FillFromValue(*value);
}

YSelector::~YSelector() = default;

// No layout is requested here. The item keeps its empty default rectangle, and so cannot be hit,
// until the next Arrange.
int32_t YSelector::AddItem(const YCaptionRef& caption) {
    Item item;
    item.caption = caption;
    items_.push_back(std::move(item));
    return static_cast<int32_t>(items_.size()) - 1;
}

uint32_t YSelector::HoverColour(uint32_t colour) {
    // Adding 1 before scaling makes full opacity come out exact: alpha 255 gives 256 * 30 / 256 =
    // 30, alpha 128 gives 15 and alpha 0 stays 0. The RGB channels are unchanged.
    return (colour & 0x00FFFFFFu) | (((((colour >> 24) + 1) * 30) / 256) << 24);
}

int32_t YSelector::ChoiceOf(const YValue& value) {
    const int32_t count = value.GetItemCount();
    if (count < 2) return 0;
    const double x = value.GetNormalised();
    // std::clamp lets NaN through, and lround has no defined result for it, so a non-finite
    // position counts as the first choice.
    if (!std::isfinite(x)) return 0;
    // With 5 choices, a position of 0.4 gives 0.4 * 4 = 1.6 and so index 2. Scaling by count - 1
    // puts the first and last choices exactly at 0 and 1.
    return static_cast<int32_t>(std::lround(std::clamp(x, 0.0, 1.0) * (count - 1)));
}

void YSelector::FillFromValue(YValue& value) {
    items_.clear();
    // The hover index refers to the list just cleared, so it is dropped along with it.
    hover_ = -1;
    selection.Set(0);
    const int32_t count = value.GetItemCount();
    for (int32_t i = 0; i < count; ++i) AddItem(value.GetItemCaption(i));
    // Written straight to the cell rather than through Select, since the choice comes from the
    // value and need not be written back or announced.
    selection.Set(ChoiceOf(value));
}

void YSelector::Select(int32_t index, bool notify) {
    // Clamped before the comparison, so a click on the selected item (or an index beyond the
    // ends that clamps onto it) changes nothing and posts nothing.
    const int32_t last = std::max(Count() - 1, 0);
    // std::clamp needs its lower bound not above its upper one, which is why last is held at 0 for
    // an empty list. Selecting in an empty list therefore stores 0.
    const int32_t clamped = std::clamp(index, 0, last);
    if (!selection.Assign(clamped)) return;
    if (YValue* value = Value()) value->SetItemIndex(clamped);
    UpdateLayout();
    if (notify) PostOnChange();
}

// Counterpart of Select for a cell that has already changed: it has no equality check, so the
// value is written and the layout redone on each call, and it posts no change event itself.
void YSelector::TakeSelection() {
    const int32_t last = std::max(Count() - 1, 0);
    selection.Set(std::clamp(selection.Get(), 0, last));
    if (YValue* value = Value()) value->SetItemIndex(selection.Get());
    UpdateLayout();
}

void YSelector::SetValue(YValue* value, bool owns) {
    items_.clear();
    hover_ = -1;
    YValueControl::SetValue(value, owns);
    // FillFromValue rebuilds the list from the new value. With null the list stays empty, ready
    // for AddItem.
    if (value != nullptr) FillFromValue(*value);
    UpdateLayout();
}

void YSelector::ReadXml(YXmlNode& element) {
    YStatic::ReadXml(element);
    for (YXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (child->Name() == YString("item")) AddItem(YCaptionRef(child->Value().ToString(), kItemLayout));
    }
    // The limit depends on the number of items, so the clamp has to wait until the children are
    // read. An index already in range is not written again.
    const int32_t last = std::max(Count() - 1, 0);
    if (selection.Get() < 0 || selection.Get() > last) selection.Set(std::clamp(selection.Get(), 0, last));
}

void YSelector::GetContentSize(int32_t& width, int32_t& height) {
    const int32_t n = Count();
    if (n == 0) {
        width = StyleInstance().ScaleX(16);
        height = StyleInstance().ScaleY(16);
        return;
    }
    int32_t w = 0, h = 0;
    {
        // The measuring drawer is held only for this block. If there is none, both sizes stay 0
        // and just the margin is left per item.
        MeasureDrawerScope measure(*this);
        if (measure.Drawer() != nullptr) {
            for (const Item& item : items_) {
                if (const YCaption* shown = AsCaption(item.caption)) {
                    const YPixelSize size = shown->GetNaturalSize(*measure.Drawer());
                    w = std::max(w, size.width);
                    h = std::max(h, size.height);
                }
            }
        }
    }
    w += itemMargin;
    h += itemMargin;
    if (selectorFlags & kGrid) {
        const int32_t c = std::max(columns, 1);
        width = c * w;
        // Rows are rounded up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. Each cell is as
        // large as the widest and tallest caption, so the grid is uniform.
        height = h * ((n + c - 1) / c);
    } else {
        width = n * w;
        height = h;
    }
}

uint8_t YSelector::GetPlasticAxes() { return (selectorFlags & kGrid) ? 3 : YControl::GetPlasticAxes(); }

void YSelector::Actualise() {
    YValueControl::Actualise();
    if (YValue* value = Value()) {
        // Assign reports whether the index changed, so an unchanged choice causes no relayout. On
        // a change TakeSelection also hands the index back to the value.
        if (selection.Assign(ChoiceOf(*value))) TakeSelection();
    }
}

void YSelector::Arrange() {
    YValueControl::Arrange();
    const int32_t n = Count();
    if (n == 0) return;
    const YPixelRect& client = ClientRect();
    const int64_t width = static_cast<int64_t>(client.right) - client.left + 1;
    const int64_t height = static_cast<int64_t>(client.bottom) - client.top + 1;
    // Outside grid mode there are as many columns as items, which makes the row count below come
    // out as 1.
    const int32_t c = (selectorFlags & kGrid) ? std::max(columns, 1) : n;
    const int32_t r = (n + c - 1) / c;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t col = i % c, row = i / c;
        YPixelRect& rect = items_[static_cast<size_t>(i)].rect;
        // Each edge is computed from the full width rather than by adding a rounded cell width, so
        // cells meet without gaps or overlap. For width 100 and 3 columns they cover 0..32, 33..65
        // and 66..99. The products are 64-bit so that they cannot overflow.
        rect.left = client.left + static_cast<int32_t>(width * col / c);
        rect.top = client.top + static_cast<int32_t>(height * row / r);
        rect.right = client.left + static_cast<int32_t>(width * (col + 1) / c) - 1;
        rect.bottom = client.top + static_cast<int32_t>(height * (row + 1) / r) - 1;
    }
}

void YSelector::Paint(YDrawer& drawer) {
    // The standard colour serves as a fallback when the style is not a YStyle.
    uint32_t colour = drawer.GetStdColor(kValueColourIndex);
    if (auto* style = dynamic_cast<YStyle*>(&StyleInstance())) colour = style->GetSelectorColor(*this);
    const int32_t depth = drawer.GetStdMetric(kSelectedGradientMetric);
    const int32_t selected = selection.Get();
    const uint8_t centred = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        Item& item = items_[static_cast<size_t>(i)];
        if (item.rect.IsEmpty()) continue;
        // Selection takes precedence over hover. The index is compared, not used to access the
        // list, so a bound cell holding an out-of-range number simply highlights nothing.
        if (i == selected) {
            if (depth == 0) drawer.FillRectangle(item.rect, colour, BlendMode::AlphaBlend);
            else drawer.FillGradientMirrored(item.rect, colour, GradientMiddle(colour, depth), 2, BlendMode::AlphaBlend);
        } else if (i == hover_) {
            drawer.FillRectangle(item.rect, HoverColour(colour), BlendMode::AlphaBlend);
        }
        if (const YCaption* shown = AsCaption(item.caption)) YCaption::Paint(*shown, drawer, item.rect, &centred, 255);
    }
}

int32_t YSelector::ItemAt(YPixelPoint point) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (SelectorContains(items_[static_cast<size_t>(i)].rect, point)) return i;
    }
    return -1;
}

void YSelector::SetHover(int32_t index) {
    if (hover_ == index) return;
    hover_ = index;
    Invalidate();
}

bool YSelector::OnEvent(InputEvent& event) {
    const YPixelPoint at{event.x - WindowPosition().x, event.y - WindowPosition().y};
    switch (event.kind) {
        case InputEvent::kLeftDown:
            if (SelectorContains(ClientRect(), at)) {
                const int32_t hit = ItemAt(at);
                if (hit >= 0) Select(hit, true);
                // Looked up again because Select asks for a new layout, which may have moved the
                // items under the pointer.
                SetHover(ItemAt(at));
                return true;
            }
            break;
        case InputEvent::kMove: SetHover(ItemAt(at)); return true;
        case InputEvent::kRightUp:
            if (ResetToDefault(&event)) {
                // After the reset the selection is taken from the value. Select does nothing if
                // the choice is still the same.
                if (YValue* value = Value()) Select(ChoiceOf(*value), true);
            }
            return true;
        case InputEvent::kLeave:
            if (hover_ >= 0) {
                hover_ = -1;
                Invalidate();
            }
            return true;
        case InputEvent::kKeyDown:
            if (event.key == VKey::kRight) {
                // There is no wrapping: at the last item the key is still consumed but changes
                // nothing, and Left behaves the same at the first.
                if (Count() > 0 && selection.Get() < Count() - 1) Select(selection.Get() + 1, true);
                return true;
            }
            if (event.key == VKey::kLeft) {
                if (Count() > 0 && selection.Get() > 0) Select(selection.Get() - 1, true);
                return true;
            }
            break;
        case InputEvent::kKeyUp:
            if (event.key == VKey::kRight || event.key == VKey::kLeft) return true;
            break;
        default: break;
    }
    return YControl::OnEvent(event);
}

int32_t YSelector::HitTestFrame(YPixelPoint) { return kSelectorLinkCursor; }

bool YSelector::SaveState(YXmlNode& node) {
    // Calls YControl's version directly, so the selection is stored as an index. LoadState
    // recognises this form by its "selected" entry.
    YControl::SaveState(node);
    widgetxml::SetInt(node, "selected", selection.Get());
    return true;
}

void YSelector::LoadState(YXmlNode& node) {
    YVariant* selected = widgetxml::Find(node, "selected");
    if (selected == nullptr) {
        YValueControl::LoadState(node);
        return;
    }
    const int32_t index = selected->ToInt();
    LoadBaseState(node);
    // Select clamps the stored index, so a state saved with more items lands on the last one. No
    // change event is posted.
    Select(index, false);
}

void SetSelectorClass(SelectorConstruction construction) {
    InstalledSelector& installed = InstalledSelectors();
    std::lock_guard hold(installed.lock);
    installed.construction = std::move(construction);
}

YSelector* CreateSelector(YControl* parent, const YString& name, YValue* value) {
    SelectorConstruction construct;
    {
        InstalledSelector& installed = InstalledSelectors();
        std::lock_guard hold(installed.lock);
        // Copied under the lock and called after it is released. A construction function that
        // itself calls CreateSelector or SetSelectorClass would otherwise lock the same
        // non-recursive mutex twice.
        construct = installed.construction;
    }
    if (!construct) return new YSelector(parent, name, value, false, true);
    return construct(parent, name, value);
}

void InstallSelectorCreator() {
    // Builds YSelector directly, so the function given to SetSelectorClass has no effect on
    // selectors made from definitions. They start without a value and get their items from
    // ReadXml.
    SetControlClass(YString("selector"), [](YControl& owner) -> YControl* { return new YSelector(&owner, YString()); });
}

}  // namespace veltrane::inline gui
