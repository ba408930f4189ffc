#pragma once
// Product libraries ("yproduct" packs): presets merged into the product's presets file, device
// files into the product's device folder, samples into the sample root, with an install log.
//
// Threads: the worker thread; the sample-root question and the progress window are shown from
// there.

#include "core/progress_port.h"
#include "core/base/ystring.h"

namespace veltrane::inline presets {
class YPresetManager;
}

namespace veltrane::inline app {

class ManagerModel;

/// Whether a product identifier may name folders and files: not empty, only ASCII letters,
/// digits, blanks, '-' and '_'.
bool IsPlainProductId(const YString& id);

/// Returns when the sample root is set; otherwise explains it, lets the user pick a folder
/// (state name "SampleRoot") and stores it in GPU.xml. Throws YException "Sample root folder
/// needs to be specified first." when the pick is cancelled or empty.
void EnsureSampleRoot(ManagerModel& window);

/// The device folder of a product in the user's data folder: "TonalithInstruments" for
/// "Tonalith", "Corvanta YXXX/ActivePresets" for "YXXX", else the identifier + "Devices"
/// (ignoring case). A missing one is copied from the all-users data folder, else created when
/// `create` is set (else the empty text). Throws YException (code 2) for an identifier that is
/// not plain (IsPlainProductId).
YString GetTonalithPresetPaths(const YString& productId, bool create);

/// Installs the library at `packPath` named `packName`: sample root first, then presets, devices
/// and samples, then the install log. Device files are recorded in a "Tonalith" section for
/// Tonalith, else in a "Devices" section with the log's "PluginID". When the reporter has no
/// target a progress window is shown while it runs. `presets` (may be null) reloads after the
/// merge. Before anything is written, the presets file, the device folder and the sample root
/// (those the library's sections use) pass the window's ContentTargets. A failure removes the
/// files and folders the extraction created, writes no log and is thrown on.
void InstallTonalithLibrary(ManagerModel& window, YPresetManager* presets, const YString& packPath,
                            ProgressReporter reporter, const YString& packName);

}  // namespace veltrane::inline app
