#include "core/events/command.h"

#include <algorithm>

YCommand::YCommand(const YString& name, const YCaptionRef& caption, bool persist,
                   std::vector<uint8_t> value)
    : caption(caption), value(std::move(value)), name(name) {
    flags = static_cast<uint8_t>((flags & ~kSwitch) | (persist ? kSwitch : 0));
}

void YCommandList::Add(YCommand& command, YControl* owner, uint32_t colorizeColour) {
    commands_.push_back(&command);
    command.owner = owner;
    if ((command.colour >> 24) == 0) command.colour = colorizeColour;
}

void YCommandList::Remove(YCommand& command) {
    commands_.erase(std::remove(commands_.begin(), commands_.end(), &command), commands_.end());
}

void YCommandList::SaveState(const std::function<void(const YString& name, bool on)>& write) const {
    for (const YCommand* command : commands_)
        if (command->flags & YCommand::kSwitch) write(command->name, command->IsOn());
}

void YCommandList::LoadState(
    const std::function<std::optional<int64_t>(const YString& name)>& read) {
    for (YCommand* command : commands_) {
        if (!(command->flags & YCommand::kSwitch)) continue;
        std::optional<int64_t> saved = read(command->name);
        if (!saved) continue;
        if (command->value.empty()) command->value.resize(1);
        command->value[0] = *saved != 0 ? 1 : 0;
    }
}

std::vector<YString> YCommandList::HelpTexts() const {
    std::vector<YString> texts;
    for (const YCommand* command : commands_)
        if ((command->flags & YCommand::kListedInHelp) == YCommand::kListedInHelp &&
            !command->helpText.IsEmpty())
            texts.push_back(command->helpText);
    return texts;
}

std::vector<YCaptionBarButton> YCommandList::CaptionBarButtons(bool windowAllowsEnabling) const {
    std::vector<YCommand*> ordered = commands_;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const YCommand* a, const YCommand* b) { return a->code < b->code; });
    std::vector<YCaptionBarButton> buttons;
    buttons.reserve(ordered.size());
    for (YCommand* command : ordered) {
        YCaptionBarButton button;
        button.command = command;
        button.caption = command->caption;
        if (command->flags2 & YCommand::kUsesSwitchedCaption)
            button.switchedCaption = command->switchedCaption;
        button.flaggedCaption = command->flaggedCaption;
        if (command->flags2 & YCommand::kUsesWideCaption) button.wideCaption = command->wideCaption;
        button.helpText = command->helpText;
        button.colour = command->colour;
        button.minWidth = command->minWidth;
        button.maxWidth = command->maxWidth;
        button.buttonValue = command->buttonValue;
        button.displayFlags = command->flags & YCommand::kDisplayFlags;
        button.displayFlags2 = command->flags2 & YCommand::kDisplayFlags2;
        button.opacity = (command->flags2 & YCommand::kOpaque) ? 255 : 180;
        button.shown = (command->flags & YCommand::kShown) != 0;
        button.enabled = (command->flags & YCommand::kEnabled) != 0 &&
                         (!(command->flags & YCommand::kEnabledWhileAllowed) || windowAllowsEnabling);
        button.toggles = (command->flags & YCommand::kSwitch) != 0;
        button.switchedOn = command->IsOn();
        button.flagged = command->IsFlagged();
        buttons.push_back(std::move(button));
    }
    return buttons;
}

void ClickCommandButton(YCommand& command, void* window, bool switchState) {
    if (command.value.empty()) command.value.resize(1);
    command.value[0] = switchState ? 1 : 0;
    YEventArgs32B args;
    args.queue = nullptr;
    args.sender = window;
    args.value = 0;
    args.object = &command;
    command.OnExecute.ExecuteImmediately(args);
}
