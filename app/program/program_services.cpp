#include "app/program/program_services.h"

#include "app/manager/manager_window.h"
#include "graphics/font/font_library.h"
#include "graphics/image/path_icons.h"
#include "gui/dialogs/progress_window.h"
#include "presets/startup/preset_startup.h"

void InstallProgramServices() {
    InstallFontLibraryHooks();
    InstallPathIconProvider();
    InstallDocumentationProgressWindow();
    InstallPresetServices();
    // The editors' control classes, the envelope tools and the signal generator's windows.
    InstallManagerStartupServices();
}
