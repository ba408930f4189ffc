/*
 * Passes a child's change on as the container's own event.
 */
#include "gui/widgets/containers/container.h"

namespace veltrane::inline gui {

void YContainer::NotifyChange(YControl*) { PostOnChange(); }

}  // namespace veltrane::inline gui
