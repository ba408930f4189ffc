// The commands a control registers (its caption-bar switches and actions); the click of their
// caption-bar buttons is in gui/widgets/basic/button_rows.cpp, beside the buttons.

#include "core/events/command.h"
#include "gui/control/control.h"

namespace veltrane::inline gui {

YCommand& YControl::AddStateItem(std::unique_ptr<YCommand> command) {
    YCommand& added = *command;
    stateItems_.push_back(std::move(command));
    added.owner = this;
    if ((added.colour >> 24) == 0) added.colour = colorize_;
    return added;
}

}  // namespace veltrane::inline gui
