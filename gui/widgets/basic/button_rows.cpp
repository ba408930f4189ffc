// The standard button rows of dialogs (Ok, Ok and Cancel, Close), the labelled knobs that code
// adds to a control and the click of a command's caption-bar button: the parts of YControl that
// build or read buttons live here, beside them.

#include <memory>

#include "core/events/command.h"
#include "gui/control/control.h"
#include "gui/control/layout.h"
#include "gui/definitions/grid_layout.h"
#include "gui/definitions/layouts.h"
#include "gui/definitions/side_layout.h"
#include "gui/widgets/basic/button.h"
#include "gui/widgets/values/knob.h"

namespace veltrane::inline gui {

namespace {

struct ButtonKind {
    const char* name;
    const char* text;
    int32_t icon;
    int32_t modalValue;
};

// The three kinds share one table shape. Close carries modal value 1 just as Ok does, so the value
// alone does not tell these two apart; Cancel has 2.
constexpr ButtonKind kOk{"Ok", "Ok", 45, 1};
constexpr ButtonKind kCancel{"Cancel", "Cancel", 46, 2};
constexpr ButtonKind kClose{"Close", "Close", 26, 1};

// An empty caption falls back to the kind's own text, while the control name is fixed by the kind.
// The button is built as a child of the parent and then placed in the row; asking for a relayout
// is left to the caller, so that a pair of buttons needs one request.
YButton* MakeButton(YControl& parent, YLayout& row, const ButtonKind& kind, const YString& caption) {
    const YString text = caption.IsEmpty() ? YString(kind.text) : caption;
    auto* button = new YButton(&parent, YString(kind.name), YCaptionRef::FromTextAndStdIcon(text, kind.icon, 1));
    button->modalValue = kind.modalValue;
    row.AddControl(*button);
    return button;
}

// The reference is taken before the pointer is moved into the control's list. It stays valid
// because the move hands over ownership and leaves the layout object where it is.
YLayout& BottomRowFirst(YControl& control) {
    auto row = std::make_unique<YSideLayout>(control, YSideLayout::kBottom);
    YLayout& made = *row;
    control.InsertLayoutFirst(std::move(row));
    return made;
}

}  // namespace

// Puts the layout ahead of those already present, shifting the owning pointers but not the layouts
// themselves. A null layout inserts nothing, yet the minimal size is still invalidated.
void YControl::InsertLayoutFirst(std::unique_ptr<YLayout> layout) {
    if (layout != nullptr) layouts_.insert(layouts_.begin(), std::move(layout));
    InvalidateMinimalSize();
}

// Appends its row instead of inserting it first, and does not make the button the default one,
// unlike the two functions below.
YButton* YControl::AddOkButton(const YString& caption) {
    YLayout& row = AppendLayout<YSideLayout>(*this, YSideLayout::kBottom);
    YButton* ok = MakeButton(*this, row, kOk, caption);
    RequestRelayout();
    return ok;
}

// Returns the Cancel button; the Ok button is handed out through the pointer, which may be null.
// Exactly one of the two becomes the default button.
YButton* YControl::AddOkCancelButtons(bool cancelIsDefault, YButton** ok, const YString& okCaption,
                                      const YString& cancelCaption) {
    YLayout& row = BottomRowFirst(*this);
    YButton* okButton = MakeButton(*this, row, kOk, okCaption);
    YButton* cancel = MakeButton(*this, row, kCancel, cancelCaption);
    (cancelIsDefault ? cancel : okButton)->SetDefaultButton();
    if (ok != nullptr) *ok = okButton;
    RequestRelayout();
    return cancel;
}

YButton* YControl::AddCloseButton(const YString& caption) {
    YLayout& row = BottomRowFirst(*this);
    YButton* close = MakeButton(*this, row, kClose, caption);
    close->SetDefaultButton();
    RequestRelayout();
    return close;
}

YControl* YControl::AddKnob(const YString& caption, const YString& name, YValue* value, bool ownsValue) {
    auto* knob = new YKnob(this, name, value, ownsValue);
    knob->SetLabel(YCaptionRef(caption, 24));
    // The knob joins whichever layout is last at the time of the call, so the order of calls
    // decides where it lands. A row inserted first is last only when the control had no other
    // layout.
    YLayout& layout = layouts_.empty() ? AppendLayout<YGridLayout>(*this, 2) : *layouts_.back();
    layout.AddControl(*knob);
    RequestRelayout();
    return knob;
}

// Copies the button's switch state into the command's first value and then runs the command at
// once. A sender without an attached command is ignored, and one that is not a YButton counts as
// off. Listeners see this control as the sender, not the button.
void YControl::OnCommandButtonClick(YEventArgs32B& args) {
    auto* sender = static_cast<YControl*>(args.sender);
    if (sender == nullptr) return;
    auto* command = sender->Attachments().FindObject<YCommand>(kCommandButtonTag);
    if (command == nullptr) return;
    const auto* button = dynamic_cast<const YButton*>(sender);
    // Grows only an empty list, so further values of the command are kept.
    if (command->value.empty()) command->value.resize(1);
    command->value[0] = button != nullptr && button->IsOn() ? 1 : 0;
    YEventArgs32B record;
    record.queue = nullptr;
    record.sender = this;
    record.value = 0;
    record.object = command;
    command->OnExecute.ExecuteImmediately(record);
}

}  // namespace veltrane::inline gui
