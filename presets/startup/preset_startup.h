#pragma once
// The preset library's start-up wiring: the one place that knows both the library and its
// presets window.

namespace veltrane::inline presets {

/// The preset library's start: the presets window, the merger of installed preset files, the
/// naming step of the controls and the style colour-scheme store on the preset manager. The
/// program calls it at its start, before any window exists; calling it again is harmless.
void InstallPresetServices();

}  // namespace veltrane::inline presets
