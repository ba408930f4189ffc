/*
 * Builds commands and turns a control's list of them into help texts and caption-bar buttons. Both
 * list functions only read the commands, which stay owned by the caller's vector. The results are
 * copies, so a later change to a command shows only after a rebuild. Each button also keeps a raw
 * pointer to its command and must not use it once that command is destroyed.
 */
#include "core/events/command.h"

#include <algorithm>

namespace veltrane::inline core {

YCommand::YCommand(const YString& name, const YCaptionRef& caption, bool persist, std::vector<uint8_t> value)
    : caption(caption), value(std::move(value)), name(name) {
    // Only the switch bit changes: the default 0xD3 becomes 0xF3 with persist and stays 0xD3
    // without.
    flags = static_cast<uint8_t>((flags & ~kSwitch) | (persist ? kSwitch : 0));
}

std::vector<YString> CommandHelpTexts(const std::vector<std::unique_ptr<YCommand>>& commands) {
    std::vector<YString> texts;
    // Both bits of 0x81 are compared, since a plain non-zero test would also accept a command with
    // just 0x01, the shown bit.
    for (const auto& command : commands)
        if ((command->flags & YCommand::kListedInHelp) == YCommand::kListedInHelp && !command->helpText.IsEmpty())
            texts.push_back(command->helpText);
    return texts;
}

std::vector<YCaptionBarButton> CaptionBarButtons(const std::vector<std::unique_ptr<YCommand>>& commands,
                                                 bool windowAllowsEnabling) {
    // Raw pointers are sorted because the const vector's unique_ptrs cannot be moved.
    std::vector<YCommand*> ordered;
    ordered.reserve(commands.size());
    for (const auto& command : commands) ordered.push_back(command.get());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const YCommand* a, const YCommand* b) { return a->code < b->code; });
    std::vector<YCaptionBarButton> buttons;
    buttons.reserve(ordered.size());
    for (YCommand* command : ordered) {
        YCaptionBarButton button;
        button.command = command;
        button.caption = command->caption;
        if (command->flags2 & YCommand::kUsesSwitchedCaption) button.switchedCaption = command->switchedCaption;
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
        // The default flags 0xD3 hold 0x02 and 0x10, so the window decides; 0xC3 is enabled
        // regardless.
        button.enabled = (command->flags & YCommand::kEnabled) != 0 &&
                         (!(command->flags & YCommand::kEnabledWhileAllowed) || windowAllowsEnabling);
        button.toggles = (command->flags & YCommand::kSwitch) != 0;
        // Read from the value byte even when the command does not toggle.
        button.switchedOn = command->IsOn();
        button.flagged = command->IsFlagged();
        buttons.push_back(std::move(button));
    }
    return buttons;
}

}  // namespace veltrane::inline core
