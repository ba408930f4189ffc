// Mesa's drivers for an EGL display on X11 keep a few blocks that they never free and are unloaded
// before the leak check runs, so the leaks cannot be told from ours by their module. These
// programs draw windows through such displays: the leak check is off for them alone (the address
// and undefined-behaviour checks stay on, and every other test binary keeps its leak check).
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
