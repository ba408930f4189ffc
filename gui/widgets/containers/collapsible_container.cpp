/*
 * Folds a content panel away and back by flipping one byte, the collapsed state, then bringing the
 * buttons, content, ratios and client control into line with it. A click goes through OnToggle,
 * which measures the top window, calls ApplyCollapsedState and corrects the window size
 * afterwards. Loading only stores the state; Actualise applies it once it differs from the state
 * last applied.
 */
#include "gui/widgets/containers/collapsible_container.h"

#include <algorithm>

#include "gui/definitions/layouts.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/basic/static_texts.h"
#include "xml/dom/widget_xml.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kIconCollapseSideways = 32;  // "collapseh"
constexpr int32_t kIconCollapse = 31;          // "collapse"
constexpr uint8_t kCollapsibleSingleLine = 24;
const char* const kHelp =
    "<name><img icon=collapse> Collapse</name> button minimizes or enlarges the panel to release space for other "
    "editors.";

/// Suspends the top window's layout for a scope and restores the flag afterwards.
class LayoutSuspension {
public:
    // Scopes nest: OnToggle holds one while ApplyCollapsedState opens another, and the inner one
    // puts back the value it found, so the outer one still decides when layout resumes.
    explicit LayoutSuspension(YControl* window) : window_(window) {
        if (window_ == nullptr) return;
        enabled_ = window_->LayoutEnabled();
        window_->SetLayoutEnabled(false);
    }
    ~LayoutSuspension() { Restore(); }
    LayoutSuspension(const LayoutSuspension&) = delete;
    LayoutSuspension& operator=(const LayoutSuspension&) = delete;
    /// Restores the flag; true when layout was enabled.
    bool Restore() {
        if (window_ != nullptr) window_->SetLayoutEnabled(enabled_);
        // Forgetting the window makes the destructor's second Restore a no-op after OnToggle has
        // restored the flag early.
        window_ = nullptr;
        return enabled_;
    }

private:
    YControl* window_;
    bool enabled_ = false;
};

void SetRatios(YControl& control, const YCollapsibleContainer::Ratios& ratios) {
    control.layoutRatioX = ratios.x;
    control.layoutRatioY = ratios.y;
}

}  // namespace

YCollapsibleContainer::YCollapsibleContainer(YControl* parent, const YString& name, const YString& titleText,
                                             int32_t buttonSide, int32_t panelSide, YControl* expandParent,
                                             YLayout* expandButtonLayout, bool titleOnCollapseButton, bool verticalTitle)
    : YControl(parent, name), title(titleText), horizontal(panelSide < 2) {
    tabStop = false;
    passCursorToParent = true;
    SetContentType(kEmpty);
    helpRoot = true;
    useParentHelp = true;
    const int32_t icon = horizontal ? kIconCollapseSideways : kIconCollapse;
    const YCaptionRef collapseCaption = titleOnCollapseButton ? YCaptionRef(title, kCollapsibleSingleLine)
                                                              : YCaptionRef::FromStdIcon(icon, 0);
    // A titled panel that folds sideways gets the icon here and its title as vertical text below.
    const YCaptionRef expandCaption = (horizontal || title.IsEmpty()) ? YCaptionRef::FromStdIcon(icon, 0)
                                                                      : YCaptionRef(title, kCollapsibleSingleLine);

    YString contentName(name);
    contentName.Append(YString("Container"));
    content = new YPanel(this, contentName, false);
    SetClientControl(content);

    collapseButton = new YButton(this, YString("Collapse"), collapseCaption);
    collapseButton->clickEvent.Connect(this, &YCollapsibleContainer::OnToggleClick);
    collapseButton->SetHelp(YString(kHelp));
    collapseButton->useParentHelp = false;
    collapseButton->layoutRatioX = 100;
    collapseButton->layoutRatioY = 100;
    AppendLayout<YSideLayout>(*this, buttonSide).AddControl(*collapseButton);

    // A null parent or the panel itself counts as not elsewhere; the panel then stays visible when
    // collapsed, because it contains the button.
    expandButtonElsewhere = expandParent != nullptr && expandParent != this;
    expandButton = new YButton(expandButtonElsewhere ? expandParent : this, YString("Expand"), expandCaption);
    expandButton->clickEvent.Connect(this, &YCollapsibleContainer::OnToggleClick);
    expandButton->SetHelp(YString(kHelp));
    expandButton->useParentHelp = false;
    if (!title.IsEmpty() && (verticalTitle || horizontal)) expandButton->SetVerticalText(title, 1);
    expandLayout = expandButtonLayout;
    if (expandLayout != nullptr) expandLayout->AddControl(*expandButton);
    // ownRatios is still false here, so this call leaves the panel's layout ratios alone until the
    // first UpdateLayoutBorder reads them.
    ApplyCollapsedState();
}

void YCollapsibleContainer::OnToggleClick(YEventArgs32B&) { OnToggle(); }

bool YCollapsibleContainer::ExpandButtonMayShow() const {
    if (!expandButtonElsewhere) return true;
    // A button outside the panel is not hidden along with the panel's ancestors, so they are
    // checked here. The topmost control, which has no parent, is not asked.
    for (const YControl* c = Parent(); c != nullptr && c->Parent() != nullptr; c = c->Parent()) {
        if (!c->IsVisible()) return false;
    }
    return true;
}

void YCollapsibleContainer::ApplyCollapsedState() {
    LayoutSuspension suspension(TopWindow());
    const bool collapsed = collapsedState.Get() != 0;
    const bool stateChanged = collapsed != applied;
    collapseButton->SetVisible(!collapsed);
    expandButton->SetVisible(collapsed && ExpandButtonMayShow());
    content->SetVisible(!collapsed);
    SetVisible(!(collapsed && expandButtonElsewhere));
    if (linkedRatioControl != nullptr) {
        SetRatios(*linkedRatioControl, collapsed ? linkedCollapsedRatios : linkedExpandedRatios);
    }
    if (collapsed) {
        if (stateChanged) {
            // The old size and minimum are dropped only on the change to collapsed; repeated calls
            // while collapsed, as from UpdateLayoutBorder, do not reset the size again.
            SetMinimalSize(1, 1);
            SetSize(1, 1);
        }
        if (options & kAdjustExpandButton) {
            expandButton->layoutRatioX = horizontal ? 100 : 0;
            expandButton->layoutRatioY = horizontal ? 0 : 100;
            expandButton->layoutPlacement = horizontal ? kBottom : kLeft;
        }
        SetClientControl(expandButtonElsewhere ? nullptr : expandButton);
    } else {
        SetClientControl(content);
    }
    applied = collapsed;
    if (ownRatios) SetRatios(*this, collapsed ? collapsedRatios : expandedRatios);
}

void YCollapsibleContainer::OnToggle() {
    collapsedState.Set(collapsedState.Get() != 0 ? 0 : 1);
    changed = true;
    YControl* window = TopWindow();
    // Taken before anything changes, because the later steps work with the differences from these
    // values.
    const int32_t w = window != nullptr ? window->Width() : 0;
    const int32_t h = window != nullptr ? window->Height() : 0;
    const int32_t minW = window != nullptr ? window->MinWidth() : 0;
    const int32_t minH = window != nullptr ? window->MinHeight() : 0;
    LayoutSuspension suspension(window);
    ApplyCollapsedState();
    const bool collapsed = collapsedState.Get() != 0;
    if (window != nullptr) {
        if ((options & kRestoreWindowSize) && collapsed) {
            int32_t newW, newH;
            // Growth is -1 until a toggle has expanded the panel; until then the window shrinks by
            // the drop in its minimal size. A width of 800 with a minimum going from 500 to 380
            // becomes 680. Once growth is known it is subtracted instead: 800 less a growth of 200
            // gives 600.
            if (windowGrowthX < 0 && windowGrowthY < 0) {
                window->ComputeMinimalSize();
                newW = w - std::max(0, minW - window->MinWidth());
                newH = h - std::max(0, minH - window->MinHeight());
            } else {
                newW = w - windowGrowthX;
                newH = h - windowGrowthY;
            }
            window->SetSize(std::max(0, newW), std::max(0, newH));
        }
        // Layout must be on again before the window is laid out, and growth is measured only
        // afterwards, when the expanded content has had its effect on the window size.
        if (suspension.Restore()) window->LayoutWindow();
        if (!collapsed) {
            windowGrowthX = std::max(0, window->Width() - w);
            windowGrowthY = std::max(0, window->Height() - h);
        }
    }
    PostOnChange();
}

void YCollapsibleContainer::UpdateLayoutBorder() {
    YControl::UpdateLayoutBorder();
    if (!ownRatios) {
        // Later calls keep the pairs taken here. Ratios of 30 and 100 on a sideways fold give
        // collapsed ratios of 0 and 100, and expanding writes 30 and 100 back.
        ownRatios = true;
        expandedRatios = {layoutRatioX, layoutRatioY};
        collapsedRatios = expandedRatios;
        (horizontal ? collapsedRatios.x : collapsedRatios.y) = 0;
    }
    ApplyCollapsedState();
}

void YCollapsibleContainer::Actualise() {
    if (applied != (collapsedState.Get() != 0)) ApplyCollapsedState();
}

void YCollapsibleContainer::ResetState() {
    YControl::ResetState();
    changed = true;
    if (collapsedState.Get() != 0) {
        collapsedState.Set(0);
        ApplyCollapsedState();
    }
}

void YCollapsibleContainer::NotifyChange(YControl*) { PostOnChange(); }

bool YCollapsibleContainer::SaveState(YXmlNode& node) {
    YControl::SaveState(node);
    widgetxml::SetInt8(node, "CollapsedState", collapsedState.Get());
    return true;
}

void YCollapsibleContainer::LoadState(YXmlNode& node) {
    LoadBaseState(node);
    YVariant* v = widgetxml::Find(node, "CollapsedState");
    // A linked byte is written as well, so its owner sees the loaded state before Actualise shows
    // it.
    collapsedState.Set(v == nullptr ? 1 : (v->ToInt() != 0 ? 1 : 0));
    changed = true;
    RaiseStateLoaded();
}

}  // namespace veltrane::inline gui
