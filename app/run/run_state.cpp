#include "app/run/run_state.h"

namespace veltrane::inline app {

// The constant texts, constructed at start-up and destroyed at exit.
YString ProductName("YVeltrane");
YString LockedFileMessage(
    "<b>Could not rewrite file</b><p><p singleline=1>{0}<p><p>Make sure all applications have been closed. "
    "Try switching off your DAW or restarting your computer and trying again.<p><p>Click <cred>Try again</cred> "
    "to retry installing the file.<p>Click <cred>Ignore</cred> to continue without installing the file.<p>Click "
    "<cred>Cancel</cred> to abort the installation.<p><p>Consider cancelling the installation and running the "
    "installer and installation again. You can also try to use the repair installaton function. If it won't "
    "help, please contact our support.<p><p><i>Error: {1}");

}  // namespace veltrane::inline app
