/*
 * Runs popup menus as chains of list-box windows linked by openChild and parentMenu. ShowAt sizes
 * and places the first popup; a change of the current row then opens or closes the submenu beside
 * it through OpenChildOf and OpenChild. A choice, Escape or a loss of activation goes to Root(),
 * whose EndChain closes the popups below it and either ends the modal run or, when `owner` is set,
 * reports the result to that control. Results are 1 for a chosen row and 2 for a dismissed menu,
 * and a choice is stored on the root.
 */
#include "gui/widgets/lists/popup_list.h"

#include <algorithm>

#include "core/events/event_queue.h"
#include "graphics/drawer/drawer.h"
#include "gui/caption/caption.h"
#include "gui/control/gui_context.h"
#include "gui/control/repaint_strategy.h"
#include "gui/definitions/layouts.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/values/scroll_bar.h"
#include "gui/window/window_system.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kCloseButtonKind = 2;
constexpr int32_t kPopupItemHeight = 8;
constexpr int32_t kLinkCursor = 4;
constexpr int32_t kNoCursor = 5;
// A loss of activation this soon after a popup's run started is the click that opened it.
constexpr int64_t kPopupDeactivationGraceMs = 100;

YPopupList* ChildOf(YMenuItem* item) { return item != nullptr ? dynamic_cast<YPopupList*>(item->ChildPopup()) : nullptr; }

int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

/// The control whose native window the server says is in front; null when none of ours is.
YControl* ForegroundControl(YWindowSystem* system) {
    if (system == nullptr) return nullptr;
    const auto handle = system->GetForegroundWindow();
    if (handle == 0) return nullptr;
    // A window the system has no record of gives null, which OnDeactivated takes as having left
    // the chain.
    auto record = system->Find(handle);
    return record != nullptr ? dynamic_cast<YControl*>(record->client) : nullptr;
}

}  // namespace

YPopupList::YPopupList(YControl* opener, const YString& name) : YListBox(GuiContext().rootContainer, name) {
    // One array under two names: items_ gives access to the rows as menu items, itemSource is what
    // the list box shows. ownsItemSource leaves its deletion to the base, so the destructor below
    // can still walk the rows.
    items_ = new YMenuItemArray();
    itemSource = items_;
    ownsItemSource = true;
    skipDisabled = true;
    SetContentType(kMenu);
    CreateWindow(opener, YString(), 0, 0, 0, 0);
    // The settings below are laid out together at the end: each of them (the hidden scroll bar,
    // the caption type, the "Close" button) laid the whole window out again, and a menu builds a
    // popup for each of its submenus.
    SetLayoutEnabled(false);
    OnSelectionChanged.Connect(this, &YPopupList::OnCurrentChanged);
    selectOnMove = true;
    scrollBar->SetVisible(false);
    minVisibleRows = 0;
    SetCaptionType(0);
    minClientSizeX = 100;
    moveToScreenCenter = false;
    saveWindowPos = false;
    autoSaveState = false;
    activateOnPress = true;
    closeOnDeactivation = true;
    YButton* close = YButton::YButton_Standard(this, YString("Close"), kCloseButtonKind);
    close->SetContentType(kNoBackground);
    close->tabStop = false;  // the keys stay with the rows
    AppendLayout<YSideLayout>(*this, YSideLayout::kBottom).AddControl(*close);
    AppendLayout<YOccupyBorderLayout>(*this, 0, 0, 0, 8);
    SetLayoutEnabled(true);
    if (LayoutEnabled()) LayoutWindow();
    Hide();  // shown by its opener; until then showing the owner window leaves it hidden
}

YPopupList::~YPopupList() {
    // The rows' child popups go after this part (with the rows), and a borrowed one may outlive
    // it: none may keep a link to it.
    if (openChild != nullptr && openChild->parentMenu == this) openChild->parentMenu = nullptr;
    // All rows are checked, not just openChild, because CloseChainBelow hides submenus without
    // clearing their parentMenu.
    for (int32_t i = 0; i < items_->GetCount(); ++i) {
        YPopupList* child = ChildOf(items_->ItemAt(i));
        if (child != nullptr && child->parentMenu == this) child->parentMenu = nullptr;
    }
    if (parentMenu != nullptr && parentMenu->openChild == this) parentMenu->openChild = nullptr;
}

void YPopupList::AddItem(YMenuItem* item) { items_->Add(item); }

void YPopupList::ShowAt(YControl* styleSource) {
    if (styleSource != nullptr) SetStyle(&styleSource->GetStyle());
    YWindowSystem* system = GuiContext().windowSystem;
    const YPixelPoint pointer = Native() != nullptr ? GetCursorScreenPos() : YPixelPoint{0, 0};
    const auto place = [&] {
        if (system == nullptr) return;
        const auto area = system->GetWorkArea(pointer.x, pointer.y);
        int32_t w = Width();
        int32_t h = Height();
        if (IsCollapsed()) {
            w = std::max(w, CollapsedSize().width);
            h = CollapsedSize().height;
        }
        // Moved back by what would stick out, but never past the area's left edge. With the
        // pointer at 1900, a width of 200 and a right edge of 1919, 180 pixels stick out and x
        // becomes 1720.
        const int32_t x = std::max(pointer.x - std::max(0, pointer.x + w - 1 - area.right), area.left);
        const int32_t y = std::max(pointer.y - std::max(0, pointer.y + h - 1 - area.bottom), area.top);
        if (Native() != nullptr) system->MoveWindow(Native()->handle, x, y);
    };
    // Placed once before the layout, because GetContentSize takes its limits from the work area of
    // the window's current place, and again afterwards, when the final size is known.
    place();
    if (LayoutEnabled()) {
        LayoutWindow();  // the minimal size, growing the window to it
    } else {
        UpdateMinimalSize(true);
    }
    place();
    // Links and results of an earlier run are dropped, so this popup starts as the root of its
    // chain. `owner` is cleared too, so it has to be set after this call.
    chosenItem = nullptr;
    chosenValue = -1;
    openChild = nullptr;
    parentMenu = nullptr;
    owner = nullptr;
}

void YPopupList::GetContentSize(int32_t& width, int32_t& height) {
    YListBox::GetContentSize(width, height);
    if (itemSource == nullptr) return;
    YWindowSystem* system = GuiContext().windowSystem;
    if (system == nullptr) return;
    const auto area = system->GetWorkAreaOfWindow(Native() != nullptr ? Native()->handle : 0);
    const int32_t workWidth = area.right - area.left + 1;
    const int32_t workHeight = area.bottom - area.top + 1;
    const MeasureDrawerScope measure(*this);
    YDrawer* drawer = measure.Drawer();
    const int32_t count = items_->GetCount();

    // Determined anew on each call. PaintItemText relies on this flag to reserve the same arrowGap
    // plus icon width that is added to `extra` here.
    hasSubmenus = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (ChildOf(items_->ItemAt(i)) != nullptr) hasSubmenus = 1;
    }
    YDrawerStyle& style = PaintStyle();
    int32_t extra = 0;
    if (hasSubmenus != 0) extra = arrowGap + style.GetStdIcon(kArrowIcon, this, DrawingStateFlags()).Width();
    if (itemChecks) extra += checkBoxSize + 2 * checkBoxSpacing;

    UpdateMetrics();
    const int32_t minimumRow = style.ScaleY(style.GetStdMetric(kPopupItemHeight));
    int32_t maxWidth = extra + 1;
    int32_t maxHeight = rowHeight - 2;
    if (drawer != nullptr) {
        std::vector<YCaptionRef> captions(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) items_->GetItem(i)->GetCaption(captions[static_cast<size_t>(i)], *this, 0);
        const auto shown = [&](int32_t i) {
            return dynamic_cast<const YCaption*>(captions[static_cast<size_t>(i)].Get());
        };
        bool wrap = false;
        for (int32_t i = 0; i < count; ++i) {
            const YCaption* caption = shown(i);
            const int32_t w = (caption != nullptr ? caption->GetWidthForHeight(*drawer, rowHeight - 2) : 0) + extra;
            if (w > workWidth) {
                // The one-line figures are thrown away, since a wrapped caption can be narrower
                // than its one-line width; the second pass measures the rows again.
                maxWidth = maxHeight = 1;
                wrap = true;
                break;
            }
            maxWidth = std::max(maxWidth, w);
        }
        // Wrapped to the work area, only when some caption does not fit it on one line.
        if (wrap) {
            const int32_t available = workWidth - extra;
            for (int32_t i = 0; i < count; ++i) {
                const YCaption* caption = shown(i);
                if (caption == nullptr) continue;
                int32_t used = 0;
                const int32_t h = caption->GetHeightForWidth(*drawer, available, &used);
                maxWidth = std::max(maxWidth, used + extra);
                maxHeight = std::max(maxHeight, h);
            }
        }
    }
    const int32_t row = std::max({maxHeight + 2, minimumRow, rowHeight, 1});
    itemHeight = row;
    itemHeightInPixels = true;

    const int32_t columnW = maxWidth + 4;
    const int32_t rowsPerColumn = std::max(1, workHeight / row);
    const int32_t needed = CeilDiv(count, rowsPerColumn);
    // columnCount is both input and result: a larger earlier count is kept as far as the width
    // allows. For 50 rows with room for 20 in a column, 3 columns are needed and the height
    // becomes 17 rows.
    int32_t columns = std::max(columnCount, needed);
    columns = std::min(columns, workWidth / columnW);
    // The division above gives 0 when a single column is wider than the work area.
    columns = std::max(columns, 1);
    columnCount = columns;
    width = std::max(width, columnW * columns);
    height = std::max(height, CeilDiv(count, columns) * row);
}

bool YPopupList::OnEvent(InputEvent& event) {
    if (event.kind == InputEvent::kKeyDown) {
        switch (event.key) {
            case VKey::kEnter:
            case ' ': ChooseCurrent(); return true;
            case VKey::kEscape:
                chosenValue = -1;
                Root()->EndChain(2);
                return true;
            case VKey::kLeft:
                if (parentMenu != nullptr) {
                    YPopupList* parent = parentMenu;
                    // The parent is activated while the links still stand: if the loss of
                    // activation arrives during this call, OnDeactivated finds the parent in the
                    // chain and leaves the menu open.
                    parent->ActivateWindow();
                    parent->openChild = nullptr;
                    parentMenu = nullptr;
                    CloseChainBelow();
                    Hide();
                } else if (owner != nullptr) {
                    ForwardEventTo(owner, event);
                }
                return true;
            case VKey::kRight: {
                const int32_t current = CurrentIndex();
                if (ChildOf(ItemAt(current)) != nullptr) {
                    OpenChildOf(current);
                    // OpenChild leaves the keyboard with this popup, so the Right key has to hand
                    // it over. A disabled row opens nothing, hence the test.
                    if (openChild != nullptr) openChild->ActivateWindow();
                } else if (owner != nullptr) {
                    ForwardEventTo(owner, event);
                }
                return true;
            }
            default: return YListBox::OnEvent(event);
        }
    }
    if (event.kind == InputEvent::kKeyUp) {
        switch (event.key) {
            case VKey::kEnter:
            case VKey::kEscape:
            case ' ':
            case VKey::kLeft:
            case VKey::kRight: return true;
            default: return YListBox::OnEvent(event);
        }
    }
    // The grace period counts from the start of the root window's modal run: a loss after 60 ms
    // goes to the list box, one after 100 ms or more reaches OnDeactivated.
    if (event.kind == InputEvent::kActivation && event.extra[0] == 0 && modalResult == 0 && closeOnDeactivation) {
        YControl* rootWindow = Root()->TopWindow();
        YWindowSystem* system = WindowSystem();
        if (rootWindow != nullptr && system != nullptr &&
            system->Server().NowMs() - rootWindow->ModalStartMs() >= kPopupDeactivationGraceMs) {
            OnDeactivated(ForegroundControl(system));
            return true;
        }
    }
    return YListBox::OnEvent(event);
}

int32_t YPopupList::HitTestFrame(YPixelPoint point) { return ItemAtPoint(point) >= 0 ? kLinkCursor : kNoCursor; }

void YPopupList::PaintItemText(YDrawer& drawer, const YCaptionRef& caption, const YPixelRect& rect, uint8_t drawState,
                               int32_t index) {
    YPixelRect text = rect;
    // Once any row has a submenu, every row gives up the arrow's width, so the captions share one
    // right edge. With rect.right 99 and arrowWidth 12, the arrow takes 88 to 99 and the text ends
    // at 87.
    if (hasSubmenus != 0) {
        YAlphaMask& icon = drawer.GetStdIcon(kArrowIcon);
        const int32_t arrowWidth = arrowGap + icon.Width();
        if (ChildOf(ItemAt(index)) != nullptr) {
            drawer.PaintBitmapFitted({rect.right - arrowWidth + 1, rect.top, rect.right, rect.bottom}, icon,
                                     {0, 0, icon.Width() - 1, icon.Height() - 1}, 0, drawer.GetStdColor(1),
                                     BlendMode::AlphaBlend);
        }
        text.right -= arrowWidth;
    }
    YListBox::PaintItemText(drawer, caption, text, drawState, index);
}

void YPopupList::OnItemClicked(InputEvent& event, int32_t index) {
    YListBox::OnItemClicked(event, index);
    // ChooseCurrent works from CurrentIndex(), not from `index`, so the choice falls on the row
    // that is current once the list box has handled the click.
    if (event.kind == InputEvent::kLeftUp) ChooseCurrent();
}

void YPopupList::CloseChainBelow() {
    for (YPopupList* child = openChild; child != nullptr;) {
        // Read before the link is cleared, or the walk would stop after the first popup.
        YPopupList* next = child->openChild;
        child->Hide();
        child->openChild = nullptr;
        child = next;
    }
    openChild = nullptr;
}

YPopupList* YPopupList::Root() {
    YPopupList* root = this;
    while (root->parentMenu != nullptr) root = root->parentMenu;
    return root;
}

void YPopupList::OpenChild(YPopupList* child, int32_t index) {
    if (child == openChild) return;
    CloseChainBelow();
    openChild = child;
    if (child == nullptr) return;
    child->SetStyle(&GetStyle());
    // The minimal size, with the window grown to it, so that the move below keeps the grown
    // window inside the work area.
    if (child->LayoutEnabled()) {
        child->LayoutWindow();
    } else {
        child->ComputeMinimalSize();
    }
    const YPixelPoint origin = WindowScreenPosition();
    // To the right of this window and level with the row: a window at 300, 200 that is 120 wide,
    // with the row's top at 44, asks for 420, 244.
    child->MoveWindowTo(origin.x + Width(), origin.y + GetItemRect(index).top);
    child->chosenItem = nullptr;
    child->openChild = nullptr;
    // Linked before it is shown, so that a loss of activation caused by ShowWindow counts in
    // OnDeactivated as staying inside the chain.
    child->parentMenu = this;
    child->ShowWindow();
    ActivateWindow();  // the keyboard stays here
}

void YPopupList::OpenChildOf(int32_t index) {
    YMenuItem* item = ItemAt(index);
    if (item == nullptr) return;
    // A null child is passed on as well, because OpenChild then closes the submenu left open by
    // another row.
    OpenChild(item->IsEnabled() != 0 ? ChildOf(item) : nullptr, index);
}

void YPopupList::OnCurrentChanged(YEventArgs24&) { OpenChildOf(CurrentIndex()); }

void YPopupList::ChooseCurrent() {
    const int32_t current = CurrentIndex();
    YMenuItem* item = ItemAt(current);
    if (item == nullptr) return;
    // A row with a submenu is never chosen itself: it opens the submenu or, when disabled, closes
    // the one that is open.
    if (YPopupList* child = ChildOf(item)) {
        OpenChild(item->IsEnabled() != 0 ? child : nullptr, current);
        return;
    }
    if (item->IsEnabled() == 0) return;
    YPopupList* root = Root();
    // The choice is stored on the root, the popup whose run EndChain ends. The item's own OnChosen
    // is posted before that end, the root's OnItemChosen after it with the same value.
    root->chosenItem = item;
    YEventArgs24 chosen;
    chosen.sender = item;
    item->OnChosen.Post(&GlobalEventQueue(), chosen);
    root->chosenValue = item->value;
    root->EndChain(1);
    YEventArgs24 record;
    record.value = root->chosenValue;
    root->OnItemChosen.Post(&GlobalEventQueue(), record);
}

void YPopupList::OnDeactivated(YControl* window) {
    YPopupList* root = Root();
    // With an owner, a loss of activation does not end the chain from here.
    if (root->owner != nullptr) return;
    // Moving between popups of one chain is no dismissal. A null window, meaning that no known
    // control is in front, skips both walks and ends the menu.
    if (window != nullptr) {
        for (YPopupList* below = openChild; below != nullptr; below = below->openChild) {
            if (below == window) return;
        }
        for (YPopupList* above = parentMenu; above != nullptr; above = above->parentMenu) {
            if (above == window) return;
        }
    }
    chosenValue = -1;
    root->EndChain(2);
}

void YPopupList::EndChain(int32_t result) {
    CloseChainBelow();
    // The owner receives this popup's address in extra[0] and the result in extra[1]. On this path
    // the popup itself is not hidden here and no modal run is ended.
    if (owner != nullptr) {
        InputEvent ended;
        ended.kind = InputEvent::kPopupChainEnded;
        ended.extra[0] = static_cast<int64_t>(reinterpret_cast<intptr_t>(this));
        ended.extra[1] = result;
        SendEvent(owner, ended);
        return;
    }
    EndModal(result);
}

}  // namespace veltrane::inline gui
