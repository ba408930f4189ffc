#include "gui/widgets/containers/container.h"

void YContainer::NotifyChange(YControl*) { PostOnChange(); }
