#pragma once
// The keyboard shortcuts of controls as the input routing asks them: the composite widgets'
// KeyShortcutEvent tables install the real service; until then no key is a shortcut. GUI thread.

#include "gui/window/input_event.h"

class YControl;

class YShortcutService {
public:
    virtual ~YShortcutService() = default;
    /// Offers a key-down event to the control's shortcut table; true when a shortcut took it.
    virtual bool Handle(YControl& control, InputEvent& event) = 0;
};

/// The installed service (a service that takes nothing while none is installed).
YShortcutService& ShortcutService();
/// Borrowed; null restores the empty service.
void SetShortcutService(YShortcutService* service);
