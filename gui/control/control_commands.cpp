// The commands a control registers (its caption-bar switches and actions) and the click of
// their caption-bar buttons.

#include "core/events/command.h"
#include "gui/control/control.h"
#include "gui/widgets/basic/button.h"

YCommand& YControl::AddStateItem(std::unique_ptr<YCommand> command) {
    YCommand& added = *command;
    stateItems_.push_back(std::move(command));
    added.owner = this;
    if ((added.colour >> 24) == 0) added.colour = colorize_;
    return added;
}

void YControl::OnCommandButtonClick(YEventArgs32B& args) {
    auto* sender = static_cast<YControl*>(args.sender);
    if (sender == nullptr) return;
    auto* command = sender->Attachments().FindObject<YCommand>(kCommandButtonTag);
    if (command == nullptr) return;
    const auto* button = dynamic_cast<const YButton*>(sender);
    if (command->value.empty()) command->value.resize(1);
    command->value[0] = button != nullptr && button->IsOn() ? 1 : 0;
    YEventArgs32B record;
    record.queue = nullptr;
    record.sender = this;
    record.value = 0;
    record.object = command;
    command->OnExecute.ExecuteImmediately(record);
}
