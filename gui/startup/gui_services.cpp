/*
 * Hooks the style, dialogs and widgets into the slots that lower GUI code calls through. Nothing
 * is shown or styled here; the stored functions run later, when a control needs them. StartGui
 * calls this before it obtains the default style.
 */
#include "gui/startup/gui_services.h"

#include <memory>

#include "gui/control/control_slots.h"
#include "gui/dialogs/edit_dialog.h"
#include "gui/dialogs/help_viewer.h"
#include "gui/dialogs/message_box.h"
#include "gui/style/built_in_images.h"
#include "gui/style/textured_style.h"
#include "gui/widgets/menus/widget_menus.h"
#include "gui/widgets/text/keyboard_edit_services.h"
#include "gui/widgets/text/text_entry.h"
#include "gui/widgets/widget_constructions.h"

namespace veltrane::inline gui {

void InstallGuiServices() {
    ControlSlots& slots = InstalledControlSlots();
    slots.makeStyle.store([]() -> std::unique_ptr<YControlStyle> { return std::make_unique<YTexturedStyle>(); });
    slots.runHelpViewer.store(&RunHelpViewer);
    slots.openHelpMenu.store(&OpenControlHelpMenu);
    InstallBuiltInStyleImages();
    InstallWidgetConstructions();
    // Only the address is passed, so the service must outlive its use.
    SetBuiltInTextEntryService(&DialogTextEntryService());
    SetEditErrorBox([](YControl* owner, const YString& message) { ShowErrorMessage(owner, message); });
}

}  // namespace veltrane::inline gui
