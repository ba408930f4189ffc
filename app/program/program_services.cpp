#include "app/program/program_services.h"

#include "app/catalogue/installer_definition.h"
#include "app/run/manager_log.h"
#include "editors/colour/colour_select_button.h"
#include "editors/graph/envelope_editor.h"
#include "editors/graph/graph_editor.h"
#include "editors/signal_generator/signal_generator_editor.h"
#include "graphics/font/font_library.h"
#include "graphics/image/path_icons.h"
#include "gui/dialogs/progress_window.h"
#include "presets/startup/preset_startup.h"
#include "app/run/manager_log.h"
#include "io/streams/file_stream.h"

namespace veltrane::inline app {

void InstallManagerStartupServices() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    RegisterCatalogueNames();
    // The GUI start has installed the caption, the clipboard and the dialogs' creators already.
    editors::InstallColourEditorCreators();
    veltrane::editors::InstallViewZoomExchange();
    veltrane::editors::InstallEnvelopeEditorCreator();
    veltrane::editors::InstallSignalGeneratorEditor();
    veltrane::editors::InstallSignalGeneratorToolWindows();
}

void InstallProgramServices() {
    // What the guards swallow goes to the manager's log.
    InstallLogErrorReports();
    // A settings document refused at the start (no regular file, too large) is named in the log.
    SetRefusedFileReporter(&WriteToLogOrKeep);
    InstallFontLibraryHooks();
    InstallPathIconProvider();
    InstallDocumentationProgressWindow();
    InstallPresetServices();
    // The editors' control classes, the envelope tools and the signal generator's windows.
    InstallManagerStartupServices();
}

}  // namespace veltrane::inline app
