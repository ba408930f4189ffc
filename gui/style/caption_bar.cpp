// The caption bar's controls: the panel over the caption band, its text space, the caption
// buttons with their actions, and the bar that lays them out on each update.

#include "gui/style/caption_bar.h"

#include <algorithm>
#include <memory>

#include "core/events/command.h"
#include "gui/caption/caption.h"
#include "gui/control/repaint_strategy.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/style/caption_variant.h"
#include "gui/style/textured_style.h"
#include "gui/window/input_event.h"
#include "gui/window/window_system.h"

namespace veltrane::inline gui {

namespace {

constexpr int32_t kHelpIcon = 30, kCollapseIcon = 31, kMinimizeIcon = 29, kMaximizeIcon = 33, kCloseIcon = 26;
// A collapsed control's Collapse button shows the chevron that points down, the way it opens.
constexpr int32_t kOpenIcon = 3;

/// The first free slot of a command's table, from slot 1 upward and wrapping to 0; -1 when full.
int32_t FreeCommandSlot(YCommand& command) {
    for (int32_t i = 1; i <= 8; ++i) {
        const int32_t slot = i % 8;
        if (command.attachments[slot].tag == -1) return slot;
    }
    return -1;
}

YControl* CaptionedControl(YEventArgs& args) {
    auto* sender = static_cast<YControl*>(args.sender);
    auto* panel = sender != nullptr ? dynamic_cast<CaptionPanel*>(sender) : nullptr;
    if (panel == nullptr && sender != nullptr) panel = dynamic_cast<CaptionPanel*>(sender->Parent());
    return panel != nullptr ? panel->Parent() : nullptr;
}

}  // namespace

// ---- text space ----

CaptionTextSpace::CaptionTextSpace(YControl* panel, const CaptionVariant* captionVariant)
    : YPanel(panel, "Dummy", false), variant(captionVariant) {
    // The fill flag gives it the room the buttons leave; a ratio lets it stretch into that room.
    layoutRatioX = 100;
    captionPart = true;
    enableSaveState = false;
}

void CaptionTextSpace::GetContentSize(int32_t& width, int32_t&) {
    YControl* panel = Parent();
    YControl* control = panel != nullptr ? panel->Parent() : nullptr;
    width = 8;
    if (control == nullptr || variant == nullptr) return;
    const int32_t font = std::clamp(variant->font, 0, 7);
    // Measured as PaintCaption paints it: a caption in the variant's font with the caption's
    // upper-case flag, mark-up and images included.
    auto* textured = dynamic_cast<YTexturedStyle*>(&StyleInstance());
    const bool upperCase = textured != nullptr ? textured->CaptionUpperCase(*control) : control->styleFlags.upperCase;
    if (const auto* held = dynamic_cast<const YCaption*>(control->CaptionHolder().Get())) {
        YCaption caption(*held);
        caption.fontIndex = font;
        YControl::ScopedFont flags(*this);
        styleFlags.upperCase = upperCase;
        MeasureDrawerScope measure(*this);
        if (measure.Drawer() != nullptr) {
            width += caption.GetNaturalSize(*measure.Drawer()).width;
            return;
        }
    }
    YControl::ScopedFont flags(*control);
    control->styleFlags.upperCase = upperCase;
    width += StyleInstance().GetStdFont(font, control, 0).GetTextWidth(control->GetCaption());
}

void CaptionTextSpace::Arrange() {
    ComputeMinimalSize();
    YControl::Arrange();
}

// ---- panel ----

CaptionPanel::CaptionPanel(YControl* control, const CaptionVariant* captionVariant)
    : YPanel(control, "CaptionPanel", false), variant(captionVariant) {
    overlayControl = true;
    captionPart = true;
    enableSaveState = false;
    // A failure here unwinds the panel's own construction, which takes it out of the control.
    textSpace = new CaptionTextSpace(this, captionVariant);
}

void CaptionPanel::AdjustMinimalSize(int32_t& width, int32_t&) {
    if (variant != nullptr) width += variant->contentLeftBorder + variant->contentRightBorder;
}

bool CaptionPanel::OnEvent(InputEvent& event) {
    if (event.kind == InputEvent::kLeftDown) {
        YControl* c = Parent();
        openedByPress_ = c != nullptr && c->collapsible && c->IsCollapsed() && !c->IsTopWindow();
        if (openedByPress_) {
            c->SetCollapsed(false);
            return true;
        }
    }
    if (event.kind == InputEvent::kLeftDoubleClick && openedByPress_) {
        openedByPress_ = false;  // the press that began it opened the control already
        return true;
    }
    if (event.kind == InputEvent::kLeftDoubleClick) {
        YControlEventArgs args;
        args.sender = this;
        doubleClickEvent.ExecuteImmediately(args);
        return true;
    }
    return YControl::OnEvent(event);
}

void CaptionPanel::OnDoubleClick(YEventArgs& args) {
    YControl* c = CaptionedControl(args);
    if (c == nullptr) return;
    if (c->collapsible) {
        c->SetCollapsed(!c->IsCollapsed());
        return;
    }
    if (!c->IsTopWindow()) return;
    const bool ctrl = (c->GetKeyModifiers() & InputEvent::kCtrl) != 0;
    if (c->IsSizeable() && !ctrl) {
        if (c->IsMaximized()) c->RestoreWindow();
        else c->MaximizeWindow();
        return;
    }
    if (c->IsMaximized()) c->RestoreWindow();
    c->UpdateMinimalSize(false);
    c->UpdateLayout();
}

void CaptionPanel::OnHelpClick(YEventArgs32B&) {
    if (YControl* c = Parent()) c->OnHelpKey();
}

void CaptionPanel::OnCollapseClick(YEventArgs32B&) {
    if (YControl* c = Parent()) c->SetCollapsed(!c->IsCollapsed());
}

void CaptionPanel::OnMinimizeClick(YEventArgs32B&) {
    // The window and the windows it depends on go together.
    for (YControl* w = Parent() != nullptr ? Parent()->TopWindow() : nullptr; w != nullptr; w = w->OwnerWindow())
        if (w->Native() != nullptr && w->WindowSystem() != nullptr) w->WindowSystem()->MinimizeWindow(w->Native()->handle);
}

void CaptionPanel::OnMaximizeClick(YEventArgs32B&) {
    YControl* c = Parent();
    if (c == nullptr) return;
    if (c->IsMaximized()) c->RestoreWindow();
    else c->MaximizeWindow();
}

void CaptionPanel::OnCloseClick(YEventArgs32B&) {
    YControl* c = Parent();
    if (c != nullptr && c->QueryClose()) c->Close();
}

// ---- buttons ----

CaptionButton::CaptionButton(CaptionPanel* captionPanel, const YString& name, const YCaptionRef& caption)
    : YButton(captionPanel, name, caption), panel(captionPanel) {}

void CaptionButton::ForwardInput(YEventArgs24& args) {
    if (command == nullptr) return;
    YEventArgs32B record;
    record.queue = args.queue;
    record.sender = args.sender;
    record.value = args.value;
    record.object = command;
    command->OnClick.Raise(record);
}

CommandButtonHolder::~CommandButtonHolder() {
    if (button == nullptr) return;
    button->BeforeDestroy();
    delete button;
}

CommandButtonHolder* FindCommandButtonHolder(YCommand& command) {
    for (int32_t i = 1; i <= 8; ++i) {
        YCommandAttachment& slot = command.attachments[i % 8];
        if (slot.tag == CaptionBar::kCommandTag) return static_cast<CommandButtonHolder*>(slot.object.get());
    }
    return nullptr;
}

void SortCommandsByOrder(std::vector<YCommand*>& list) {
    std::stable_sort(list.begin(), list.end(), [](const YCommand* a, const YCommand* b) {
        return static_cast<int8_t>(a->code) < static_cast<int8_t>(b->code);
    });
}

// ---- the bar ----

bool CaptionBar::UpdateButton(CaptionButton*& slot, bool visible, const YString& name, const YCaptionRef& caption,
                              const YListenerRecord& click, const YListenerRecord& second, bool spacerWanted,
                              YCommand* c) {
    if (!visible) {
        if (slot != nullptr) slot->SetVisible(false);
        return false;
    }
    bool made = false;
    if (slot != nullptr) {
        slot->SetCaption(caption);
        slot->SetVisible(true);
    } else {
        auto* button = new CaptionButton(panel, name, caption);
        try {
            const bool plain = c != nullptr && (c->flags & 0x08) != 0;
            button->SetContentType(plain ? YControl::kNoBackground : 9);
            if (plain) button->pressedAlpha = button->backgroundAlpha = 0;
            button->tabStop = false;
            button->showFocus = false;
            button->layoutRatioX = 0;
            if (c != nullptr) {
                button->captionAlpha = (c->flags2 & YCommand::kOpaque) != 0 ? 255 : 180;
                button->minClientSizeX = c->minWidth;
                button->maxWidth = c->maxWidth;
                button->styleFlags.upperCase = (c->flags2 & 0x02) != 0;
                button->autoMinimalWidth = button->autoMinimalHeight = (c->flags2 & 0x01) != 0;
                if ((c->flags2 & YCommand::kUsesWideCaption) != 0) {
                    button->buttonFlags |= YButton::kWideCaption;
                    button->SetWideCaption(c->wideCaption);
                }
            }
            button->ComputeMinimalSize();
            if (click.receiver != nullptr) button->clickEvent.ConnectRecord(click);
            if (second.receiver != nullptr) button->LeftClickEvent.ConnectRecord(second);
        } catch (...) {
            delete button;
            throw;
        }
        slot = button;
        made = true;
    }
    // The line keeps a button at its own size: at least its minimal one.
    slot->ComputeMinimalSize();
    slot->SetSize(std::max(slot->Width(), slot->MinWidth()), std::max(slot->Height(), slot->MinHeight()));
    if (!panel->Layouts().empty()) panel->Layouts().back()->AddControl(*slot);
    slot->SetColorizeColor(panel->ColorizeColor());
    ++count;
    if (spacerWanted) {
        if (slot->spacer == nullptr) {
            auto* spacer = new YPlainControl(panel, "Spacer");
            spacer->SetContentType(YControl::kEmpty);
            spacer->minClientSizeX = 8;
            spacer->minClientSizeY = 1;
            spacer->layoutRatioX = spacer->layoutRatioY = 0;
            spacer->ComputeMinimalSize();
            spacer->SetSize(spacer->MinWidth(), spacer->MinHeight());
            slot->spacer = spacer;
        }
        if (!panel->Layouts().empty()) panel->Layouts().back()->AddControl(*slot->spacer);
    }
    return made;
}

int32_t CaptionBar::Update(YTexturedStyle& style, YControl& control) {
    if (updating) return 0;
    updating = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{updating};
    const int32_t k = control.CaptionType();
    const CaptionVariant* v = k != 0 ? style.GetCaptionVariant(control.ContentType(), k) : nullptr;
    if (v == nullptr) return panel->SetVisible(false);
    // The variant lives in the style instance that serves the control now.
    if (panel->variant != v || panel->textSpace->variant != v) {
        panel->variant = v;
        panel->textSpace->variant = v;
        panel->textSpace->InvalidateMinimalSize();
    }
    // Collapsed, the control keeps its caption band, so its caption buttons can open it again.
    if (control.collapsible && control.CollapsedSize().height != v->captionImageHeight)
        control.SetCollapsedSize(control.CollapsedSize().width, v->captionImageHeight);

    int32_t w = control.Width();
    if (control.IsCollapsed()) w = std::max(w, control.CollapsedSize().width);
    panel->SetPosition(v->contentLeftBorder, v->contentTopBorder);
    panel->SetSize(w - v->contentLeftBorder - v->contentRightBorder,
                   v->captionImageHeight - v->contentTopBorder - v->contentBottomBorder);
    panel->SetColorizeColor(control.ColorizeColor());

    panel->DeleteLayouts();
    auto& layout = AppendLayout<YStackLayout>(*panel, YStackLayout::kHorizontal);
    layout.AddControl(*panel->textSpace);
    layout.reverse = true;

    count = 0;
    std::vector<YCommand*> commands;
    for (const auto& c : control.StateItems()) commands.push_back(c.get());
    SortCommandsByOrder(commands);
    for (YCommand* c : commands) {
        CommandButtonHolder* holder = FindCommandButtonHolder(*c);
        if (holder == nullptr) {
            if (std::find(refused.begin(), refused.end(), c) != refused.end()) continue;
            const int32_t free = FreeCommandSlot(*c);
            if (free < 0) {
                refused.push_back(c);
                ReportFault("CaptionBar::Update", YString("The attachment table of the command is full."));
                continue;
            }
            auto made = std::make_shared<CommandButtonHolder>();
            holder = made.get();
            c->attachments[free].tag = kCommandTag;
            c->attachments[free].kind = YAttachmentTable::kObject;
            c->attachments[free].object = std::move(made);
        }
        const bool spacerWanted = count > 0 && (c->flags2 & 0x04) != 0;
        const bool made = UpdateButton(holder->button, true, c->name, c->caption,
                                       YEvent::MakeListener(&control, &YControl::OnCommandButtonClick), {}, spacerWanted,
                                       c);
        CaptionButton& b = *holder->button;
        b.command = c;
        if (made) {
            // A fresh button's table has every slot free.
            b.Attachments().InsertBorrowed(YControl::kCommandButtonTag, c);
            b.InputEventRaised.Connect(&b, &CaptionButton::ForwardInput);
        }
        b.SetHelp(c->helpText);
        b.SetVisible((c->flags & YCommand::kShown) != 0);
        b.SetEnabled((c->flags & YCommand::kEnabled) != 0 &&
                     ((c->flags & YCommand::kEnabledWhileAllowed) == 0 || control.IsEnabled()));
        if ((c->flags & YCommand::kSwitch) != 0) {
            b.buttonFlags |= YButton::kSwitchable;
            if ((c->flags2 & YCommand::kUsesSwitchedCaption) != 0) b.SetSwitchedCaption(c->switchedCaption);
            if (c->value.empty()) c->value.resize(1);
            if (b.switchedState.linked != c->value.data()) {
                b.switchedState = YCell::Linked(c->value.data());
                b.Invalidate();
            }
        } else {
            b.buttonFlags &= static_cast<uint8_t>(~YButton::kSwitchable);
        }
        b.SetFlaggedCaption(c->flaggedCaption);
        if (c->flagState.empty()) c->flagState.resize(1);
        if (b.flagState.linked != c->flagState.data()) {
            b.flagState = YCell::Linked(c->flagState.data());
            b.Invalidate();
        }
        b.SetColorizeColor(c->colour);
    }

    const YListenerRecord developer = YEvent::MakeListener(&control, &YControl::OnDeveloperKey);
    auto standard = [&](CaptionButton*& slot, bool visible, const char* name, int32_t icon,
                        void (CaptionPanel::*handler)(YEventArgs32B&)) {
        return UpdateButton(slot, visible, YString(name), YCaptionRef::FromStdIcon(icon, 0),
                            YEvent::MakeListener(panel, handler), developer, false, nullptr);
    };
    const bool top = control.IsTopWindow();
    const uint8_t mask = control.captionButtons;
    // A window's band is its title bar: a press on it (not on its buttons) moves the window.
    panel->movesWindow = panel->textSpace->movesWindow = top;
    standard(help, control.helpMarker && !control.useParentHelp, "Help", kHelpIcon, &CaptionPanel::OnHelpClick);
    standard(collapse, control.collapsible && (mask & YControl::kCollapseButton) != 0, "Collapse",
             control.IsCollapsed() ? kOpenIcon : kCollapseIcon, &CaptionPanel::OnCollapseClick);
    if (collapse != nullptr) {
        // The one caption button the keys reach: a folded panel opens from the keyboard too.
        collapse->tabStop = true;
        collapse->showFocus = true;
    }
    standard(minimize, (mask & YControl::kMinimizeButton) != 0 && top && control.CanMinimize(), "Minimize", kMinimizeIcon,
             &CaptionPanel::OnMinimizeClick);
    standard(maximize, control.IsSizeable(), "Maximize", kMaximizeIcon, &CaptionPanel::OnMaximizeClick);
    if (maximize != nullptr) {
        maximize->buttonFlags |= YButton::kSwitchable;
        maximize->SetSwitched(control.IsMaximized());
    }
    standard(close, (mask & YControl::kCloseButton) != 0 && top, "Close", kCloseIcon, &CaptionPanel::OnCloseClick);
    return panel->SetVisible(true);
}

}  // namespace veltrane::inline gui
