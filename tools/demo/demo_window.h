#pragma once
// The demo's window steps: the manager window run in this process, as `veltrane` runs it, with
// the demo in the user's place. Clicks go through the window system as the server's own input
// (SDL with a display, the headless server otherwise); the boxes the run asks are answered
// through the modal-run hook. Headless, the virtual clock moves with the real one.

#include <string>

struct WindowStepOptions {
    /// "repair", "remove-one" (the plug-in deselected, INSTALL / CHANGE), "repair-deselected"
    /// (the plug-in deselected, Repair installation), "offline-make", "offline-default" (made in
    /// the folder the page offers, not typed), "offline-load" (loaded,
    /// then every shown plug-in installed in the same window), "offline-install",
    /// "content-install" (Demo Kit), "library-install" (Demo Strings), "content-install-all",
    /// "content-uninstall" (Demo Kit), "install-again" (every shown plug-in installed, the tiles
    /// reported, then INSTALL / CHANGE once more), "switch-formats" (every shown plug-in
    /// installed with VST alone, then VST3 ticked, VST unticked and INSTALL / CHANGE pressed
    /// again), "tiles" (the tiles as the window opens),
    /// "uninstall-start" (the window of "veltrane /uninstall"), "uninstall-all" (Uninstall all,
    /// answered Yes), "locked-cancel" (every shown plug-in installed while `locked` cannot be
    /// written, the question answered Cancel), "locked-closed" (the same, the question closed
    /// without a button, then answered Try again once the file can be written), "self-update" or
    /// "open" (the window left to the user until they close it).
    std::string step;
    std::string plugin = "DemoEcho";  // the plug-in the "remove-one" and "repair-deselected" steps deselect
    std::string offlineFolder;        // the folder the offline steps make or load
    std::string report;               // the step's report: one line per thing done or seen
    std::string image;                // not empty, headless: the window's image is saved there as PNG
    std::string locked;               // a file the run cannot write (as one another program holds open)
};

/// Runs the step; returns the program's exit code. The report ends with "end <code>".
int RunWindowStep(const WindowStepOptions& options);
