/*
 * Routes merge calls through one process-wide function pointer that is installed at run time.
 */
#include "xml/archive/preset_merge.h"

#include <atomic>

#include "core/base/exception.h"

namespace veltrane::inline xml {

namespace {
std::atomic<PresetFileMerger> g_installedMerger{nullptr};
}

void SetPresetFileMerger(PresetFileMerger merger) { g_installedMerger.store(merger); }
PresetFileMerger GetPresetFileMerger() { return g_installedMerger.load(); }

int32_t MergePresetFile(YProgressControl& owner, const YString& path, YStream& presets, const YDateTime& time,
                        YString& report) {
    // Loaded once into a local, so the null check and the call use the same pointer even if
    // another thread swaps it.
    PresetFileMerger merger = g_installedMerger.load();
    if (!merger) YException::NotImplemented("MergePresetFile");
    return merger(owner, path, presets, time, report);
}

}  // namespace veltrane::inline xml
