/*
 * Reports a child's change as one queued by the container.
 */
#include "gui/widgets/container.h"

void YContainer::NotifyChange(YControl*) { PostOnChange(); }
