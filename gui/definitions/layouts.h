#pragma once
// Every layout of the GUI definitions, and the one way code makes them: AppendLayout builds a
// layout and hands it to its owner, whose layout list owns it from then on. GUI thread.

#include <memory>
#include <utility>

#include "gui/control/control.h"
#include "gui/definitions/corner_layout.h"
#include "gui/definitions/grid_layout.h"
#include "gui/definitions/occupy_border_layout.h"
#include "gui/definitions/overlay_layout.h"
#include "gui/definitions/side_layout.h"

namespace veltrane::inline gui {

/// A new layout of the owner, appended to its layouts (run after the earlier ones); the owner
/// owns it, the reference is borrowed.
template <class Layout, class... Args>
Layout& AppendLayout(YControl& owner, Args&&... args) {
    auto layout = std::make_unique<Layout>(owner, std::forward<Args>(args)...);
    Layout& made = *layout;
    owner.AddLayout(std::move(layout));
    return made;
}

}  // namespace veltrane::inline gui
