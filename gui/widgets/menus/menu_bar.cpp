/*
 * Lays out a row of captions, highlights one as current and opens its menu below it. Mouse, keys
 * and focus all go through SetCurrent, which closes the old menu, moves the highlight and opens
 * the new menu if the bar is armed. A press or Enter arms the bar, and the end of the popup chain
 * disarms it and reports the choice. An item and its menu may be destroyed in either order,
 * because a link object stored with the menu tells the item when the menu goes.
 */
#include "gui/widgets/menus/menu_bar.h"

#include <algorithm>

#include "core/events/event_queue.h"
#include "graphics/drawer/drawer.h"
#include "graphics/drawer/drawer_clip_scope.h"
#include "gui/caption/caption.h"
#include "gui/control/repaint_strategy.h"
#include "gui/control/style.h"
#include "gui/widgets/menus/menu.h"
#include "gui/widgets/basic/static.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

namespace {

// These three are metric numbers to look up with GetStdMetric, not sizes in pixels.
constexpr int32_t kMenuBarLeftSize = 15;
constexpr int32_t kMenuBarRightSize = 16;
constexpr int32_t kMenuBarOverlapSize = 17;
constexpr int32_t kMenuBarLinkCursor = 4;
constexpr int32_t kMenuBarContent = 24;

bool IsMenuItemElement(const YXmlNode& node) {
    static const YString item("item");
    return node.Name().CompareNoCase(0, item, 0, 0x7fffffff) == 0;
}

// Decides what an entry is: with "item" children it opens a menu, without them it is a command
// that a press reports directly.
bool HasItemChildren(const YXmlNode& node) {
    for (const YXmlNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (IsMenuItemElement(*child)) return true;
    }
    return false;
}

}  // namespace

/// Owned by the menu's attachment table; tells the item when the menu goes first.
class YMenuBarItemLink {
public:
    explicit YMenuBarItemLink(YMenuBarItem* item) : item_(item) {}
    // Runs when the menu drops its attachments. Clearing the owning flag along with the pointers
    // keeps the item's destructor from deleting the same menu a second time.
    ~YMenuBarItemLink() {
        if (item_ == nullptr) return;
        item_->menu_ = nullptr;
        item_->link_ = nullptr;
        item_->flags_ &= static_cast<uint8_t>(~YMenuBarItem::kOwnsMenu);
    }
    YMenuBarItemLink(const YMenuBarItemLink&) = delete;
    YMenuBarItemLink& operator=(const YMenuBarItemLink&) = delete;
    /// The item went first.
    void Forget() { item_ = nullptr; }

private:
    YMenuBarItem* item_;
};

// ---- YMenuBarItem

YMenuBarItem::YMenuBarItem(const YCaptionRef& itemCaption, YMenu* menu, bool ownsMenu, bool enabled)
    : caption(itemCaption), flags_(enabled ? kEnabled : 0) {
    if (menu == nullptr) return;
    auto link = std::make_unique<YMenuBarItemLink>(this);
    YMenuBarItemLink* placed = link.get();
    // A full table throws here and deletes the link; the item never points at the menu then.
    menu->Attachments().InsertObject(kLinkTag, std::move(link));
    menu_ = menu;
    link_ = placed;
    if (ownsMenu) flags_ |= kOwnsMenu;
}

YMenuBarItem::~YMenuBarItem() {
    // Must come before the delete: destroying the menu destroys the link, which would otherwise
    // write into an item that is already being destroyed.
    if (link_ != nullptr) link_->Forget();
    if (OwnsMenu()) delete menu_;
    menu_ = nullptr;
}

void YMenuBarItem::SetUserData(YEventReceiver* object, bool owned) {
    // Without the release, reset would delete the very object that is being set again and leave
    // userData_ dangling.
    if (ownedUserData_.get() == object) (void)ownedUserData_.release();  // set again: not deleted
    ownedUserData_.reset(owned ? object : nullptr);
    userData_ = object;
}

// ---- YMenuBar

YMenuBar::YMenuBar(YControl* parent, const YString& name) : YControl(parent, name) {
    SetContentType(kMenuBarContent);
    hoverHighlight = true;
}

YMenuBar::~YMenuBar() {
    // Gives the window its noActivateOnClick value back in case a menu is still open. The items,
    // and the menus they own, go next, while the base control they were opened from still exists.
    SetMenuOpen(false);
    items_.clear();
}

// The returned reference stays valid when later items are added, since the vector moves the
// pointers and not the items.
YMenuBarItem& YMenuBar::AddItem(std::unique_ptr<YMenuBarItem> item) {
    items_.push_back(std::move(item));
    return *items_.back();
}

void YMenuBar::ReadXml(YXmlNode& element) {
    YControl::ReadXml(element);
    for (YXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (!IsMenuItemElement(*child)) continue;
        // Holds the menu until the item has been built, so an exception from reading the menu or
        // the caption still frees it. For an entry without children it stays null, and the owning
        // argument passed below has no effect.
        std::unique_ptr<YMenu> menu;
        if (HasItemChildren(*child)) {
            menu = std::make_unique<YMenu>(this, YString());
            menu->ReadXml(*child);
        }
        YCaptionRef caption;
        LoadCaptionXml(caption, *child);
        auto item = std::make_unique<YMenuBarItem>(caption, menu.get(), true, true);
        (void)menu.release();  // the item owns it now
        AddItem(std::move(item));
    }
}

YMenuBar::Spacing YMenuBar::ItemSpacing() {
    YStyleInstance& style = StyleInstance();
    return {style.GetStdMetric(kMenuBarLeftSize), style.GetStdMetric(kMenuBarRightSize),
            style.GetStdMetric(kMenuBarOverlapSize)};
}

// Stores each caption's natural size. A caption that can wrap and is lower than the given height
// is fitted to that height instead, but never made narrower than its natural width.
void YMenuBar::MeasureItems(int32_t height) {
    MeasureDrawerScope scope(*this);
    YDrawer* drawer = scope.Drawer();
    for (auto& item : items_) {
        auto* caption = dynamic_cast<YCaption*>(&item->caption.Detach());
        if (caption == nullptr || drawer == nullptr) continue;
        caption->alignment = 0;  // centred both ways
        const YPixelSize natural = caption->GetNaturalSize(*drawer);
        item->width = natural.width;
        item->height = natural.height;
        if (natural.height < height && caption->CanWrap()) {
            item->width = std::max(caption->GetWidthForHeight(*drawer, height), natural.width);
            item->height = height;
        }
    }
}

// The incoming height is used for measuring and then replaced by the tallest item's height.
void YMenuBar::GetContentSize(int32_t& width, int32_t& height) {
    if (items_.empty()) {
        width = height = 0;
        return;
    }
    MeasureItems(height);
    const Spacing s = ItemSpacing();
    int32_t sum = 0;
    int32_t tallest = 0;
    for (const auto& item : items_) {
        sum += item->width + s.left + s.right;
        tallest = std::max(tallest, item->height);
    }
    // Neighbours share their overlap: three items 50 wide with 6 on each side and an overlap of 4
    // need 3 * 62 - 2 * 4 = 178.
    width = sum - (ItemCount() - 1) * s.overlap;
    height = tallest;
}

void YMenuBar::Arrange() {
    YControl::Arrange();
    // Client edges are inclusive, hence the extra 1.
    MeasureItems(ClientRect().bottom - ClientRect().top + 1);
}

// Adds up the entries before this one, so the widths must have been measured. With the same
// numbers, 50 wide, 6 on each side and overlap 4, item 2 starts at 2 * 58 = 116 and ends at 177.
// The box is as high as the whole control, while CaptionRect keeps to the client.
YPixelRect YMenuBar::ItemBox(int32_t index) {
    const Spacing s = ItemSpacing();
    int32_t left = ClientRect().left;
    for (int32_t j = 0; j < index; ++j) left += Item(j).width + s.left + s.right - s.overlap;
    return {left, 0, left + s.left + Item(index).width + s.right - 1, CurrentSize().height - 1};
}

YPixelRect YMenuBar::CaptionRect(int32_t index) {
    const Spacing s = ItemSpacing();
    const YPixelRect box = ItemBox(index);
    return {box.left + s.left, ClientRect().top, box.right - s.right, ClientRect().bottom};
}

// In the strip that two boxes share, the left entry wins: with boxes 0 to 61 and 58 to 119, x 60
// gives the first.
int32_t YMenuBar::ItemAt(int32_t x, int32_t y) {
    if (y < ClientRect().top || y > ClientRect().bottom) return -1;
    for (int32_t i = 0; i < ItemCount(); ++i) {
        const YPixelRect box = ItemBox(i);
        if (box.left <= x && x <= box.right) return i;
    }
    return -1;
}

int32_t YMenuBar::HitTestFrame(YPixelPoint point) {
    if (point.y >= 0 && point.y < CurrentSize().height) {
        for (int32_t i = 0; i < ItemCount(); ++i) {
            const YPixelRect box = ItemBox(i);
            if (box.left <= point.x && point.x <= box.right) {
                if (Item(i).IsEnabled()) return kMenuBarLinkCursor;
                // Stops at the first box hit, so a disabled entry does not pass the shared strip
                // on to its right neighbour.
                break;
            }
        }
    }
    return YControl::HitTestFrame(point);
}

void YMenuBar::Paint(YDrawer& drawer) {
    if (items_.empty()) return;
    const uint8_t state = GetDrawState();
    auto* style = dynamic_cast<YStyle*>(&StyleInstance());
    auto paintOne = [&](int32_t i) {
        const YPixelRect box = ItemBox(i);
        const YPixelRect clip{std::max(box.left, ClientRect().left), box.top, std::min(box.right, ClientRect().right),
                              box.bottom};
        if (clip.right < clip.left || clip.bottom < clip.top) return;
        DrawerClipScope scope(drawer, clip, true);
        if (scope.Empty()) return;
        if (style != nullptr) style->PaintMenuBarItem(*this, drawer, box, i == current_, Item(i).IsEnabled());
        PaintItem(drawer, i, CaptionRect(i), state);
    };
    // The current entry is painted last because the boxes overlap and its edges have to lie on top
    // of both neighbours.
    for (int32_t i = 0; i < ItemCount(); ++i) {
        if (i != current_) paintOne(i);
    }
    if (current_ >= 0 && current_ < ItemCount()) paintOne(current_);
}

void YMenuBar::PaintItem(YDrawer& drawer, int32_t index, const YPixelRect& captionRect, uint8_t drawState) {
    const YCaption* caption = AsCaption(Item(index).caption);
    if (caption == nullptr) return;
    const uint8_t saved = drawer.GetStateFlags();
    drawer.SetStateFlags(drawState);
    YCaption::Paint(*caption, drawer, captionRect, nullptr, 255);
    drawer.SetStateFlags(saved);
}

void YMenuBar::SetMenuOpen(bool open) {
    // Also protects the saved value: opening twice would store the true set here and the window
    // would never get its own setting back.
    if (open == menuOpen_) return;
    menuOpen_ = open;
    YControl* window = TopWindow();
    if (window == nullptr) return;
    if (open) {
        windowNoActivate_ = window->noActivateOnClick;
        window->noActivateOnClick = true;
    } else {
        window->noActivateOnClick = windowNoActivate_;
    }
}

// Accepts -1 and entries without a menu and does nothing for them, so SetCurrent can pass the old
// index unchecked. Popups further down the chain are closed before the menu itself is hidden.
void YMenuBar::CloseMenu(int32_t index) {
    if (index < 0 || index >= ItemCount()) return;
    const YMenuBarItem& item = Item(index);
    if (!item.IsEnabled() || item.Menu() == nullptr) return;
    YMenu& menu = *item.Menu();
    menu.CloseChainBelow();
    menu.Hide();
    SetMenuOpen(false);
}

// An index of -1 means no current entry. The change is posted only when the index differs, but the
// menu is closed and reopened according to armed_ even when it does not.
void YMenuBar::SetCurrent(int32_t index) {
    if (index < -1 || index >= ItemCount()) return;
    if (index == current_ && armed_) {
        OpenMenu(index);
        return;
    }
    CloseMenu(current_);
    if (index != current_) {
        current_ = index;
        Invalidate();
        PostOnChange();
    }
    OpenMenu(index);
}

void YMenuBar::OpenMenu(int32_t index) {
    if (!armed_ || index < 0 || index >= ItemCount()) return;
    YMenuBarItem& item = Item(index);
    if (!item.IsEnabled() || item.Menu() == nullptr) return;
    YMenu& menu = *item.Menu();
    menu.ComputeMinimalSize();
    YPixelPoint at{0, 0};
    if (const YControl* window = TopWindow()) at = window->WindowScreenPosition();
    // Adds window, control and box offsets to get screen coordinates: a window at 100,200 with a
    // bar at 0,30, height 24 and a box starting at 58 puts the menu at 158,254.
    menu.MoveWindowTo(at.x + WindowPosition().x + ItemBox(index).left, at.y + WindowPosition().y + CurrentSize().height);
    // Clears the previous choice, which would otherwise be reported again if this menu ends
    // without one.
    menu.chosenItem = nullptr;
    menu.chosenValue = -1;
    menu.parentMenu = nullptr;
    menu.owner = this;
    menu.ShowWindow();
    menu.UpdateWindow();
    SetMenuOpen(true);
}

// For a direct command the menu is null and the item is the bar's own entry; after a popup they
// are the chain's root menu and its chosen row, which may be null.
void YMenuBar::PostChoice(YMenu* menu, YEventReceiver* item) {
    YMenuBarChoiceArgs args;
    args.sender = this;
    args.menu = menu;
    args.item = item;
    OnItemChosen.Post(&GlobalEventQueue(), args);
}

bool YMenuBar::OnEvent(InputEvent& event) {
    switch (event.kind) {
        case InputEvent::kLeftDown:
        case InputEvent::kMove: {
            const bool press = event.kind == InputEvent::kLeftDown;
            // Each press flips the state. The first arms the bar and SetCurrent opens the menu; a
            // second on the same entry disarms it, so SetCurrent closes the menu and OpenMenu
            // returns at once.
            if (press) armed_ = !armed_;
            // The client's middle stands in for y, so only the horizontal position selects an
            // entry.
            const int32_t i = ItemAt(event.x - WindowPosition().x, (ClientRect().top + ClientRect().bottom) / 2);
            // A disabled command reports nothing; it is only highlighted.
            if (press && i >= 0 && Item(i).Menu() == nullptr && Item(i).IsEnabled()) {
                YMenuBarItem& item = Item(i);
                YEventArgs24 args;
                args.sender = &item;
                // A command is reported twice, through the item's own event and through the bar's
                // OnItemChosen.
                item.OnChosen.Post(&GlobalEventQueue(), args);
                PostChoice(nullptr, &item);
                SetCurrent(-1);
                armed_ = false;
            } else {
                SetCurrent(i);
            }
            return true;
        }
        case InputEvent::kLeave: {
            const YControl* window = TopWindow();
            // The highlight outlives the mouse while the bar is armed or has the keyboard focus.
            if ((window == nullptr || window->FocusControl() != this) && !armed_) SetCurrent(-1);
            return YControl::OnEvent(event);
        }
        case InputEvent::kKeyDown:
            if (event.key == VKey::kEnter) {
                armed_ = true;
                OpenMenu(current_);
                return true;
            }
            if (event.key == VKey::kRight || event.key == VKey::kLeft) {
                if (!items_.empty()) {
                    const int32_t step = event.key == VKey::kRight ? 1 : -1;
                    // The arrows stop at the ends and do not wrap. With no current entry either
                    // arrow gives the first: -1 + 1 is 0, and -1 - 1 is clamped to 0.
                    SetCurrent(std::clamp(current_ + step, 0, ItemCount() - 1));
                }
                return true;
            }
            if (current_ < 0) SetCurrent(0);
            return YControl::OnEvent(event);
        case InputEvent::kKeyUp:
            if (event.key == VKey::kEnter || event.key == VKey::kRight || event.key == VKey::kLeft) return true;
            if (current_ < 0) SetCurrent(0);
            return YControl::OnEvent(event);
        case InputEvent::kFocusGained:
            if (current_ < 0) SetCurrent(0);
            return YControl::OnEvent(event);
        case InputEvent::kFocusLost: SetCurrent(-1); return YControl::OnEvent(event);
        case InputEvent::kPopupChainEnded: {
            // Cleared before the SetCurrent calls below, which would otherwise open the menu
            // again.
            armed_ = false;
            // The first extra word is the chain's root popup, the second the result.
            auto* root = reinterpret_cast<YPopupList*>(static_cast<intptr_t>(event.extra[0]));
            // This result keeps the entry highlighted and posts no choice; the others report the
            // chosen row and drop the highlight.
            if (event.extra[1] == 2) {
                SetCurrent(current_);
            } else {
                PostChoice(dynamic_cast<YMenu*>(root), root != nullptr ? root->chosenItem : nullptr);
                SetCurrent(-1);
            }
            if (YControl* window = TopWindow()) window->ActivateWindow();
            return true;
        }
        default: return YControl::OnEvent(event);
    }
}

}  // namespace veltrane::inline gui
