#pragma once
// The services the program installs at its start, before the module and the GUI start: each
// area's implementation of the framework's service slots (the font library's hooks, path icons,
// the preset library's start, the editors' control classes and windows, the documentation's
// progress window). Nothing of this is left to static initialisers: the static link drops the
// object files that nothing refers to, and with them such an initialiser.
//
// The GUI start (StartGui) installs the GUI's own (captions, clipboard, dialogs' creators, the
// file-selection window). Main thread.

namespace veltrane::inline app {

/// Installs them all; calling it again is harmless.
void InstallProgramServices();
/// The start-up services of the editors every run needs once (colour editors, view zoom
/// exchange, envelope editor creator), beside what the GUI start installs; later calls do
/// nothing. Part of InstallProgramServices; a test that builds the manager window without the
/// program's start calls it itself.
void InstallManagerStartupServices();

}  // namespace veltrane::inline app
