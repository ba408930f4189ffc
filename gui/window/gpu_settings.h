#pragma once
// The global GUI settings kept in "GPU.xml" in the user's data folder: GPU drawing, the frame
// rate, the YBX switch, performance cores, input and colourising switches, the sample root and
// the documentation mode. Reading keeps every attribute it does not know, so a save writes them
// back. The values are process-wide atomics: any thread may read them.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

struct GpuSettings {
    /// 0 software, 1 OpenGL, 2 OpenGL without framebuffer objects. A file without it: 1 with a
    /// display, 0 headless. A failed OpenGL context sets it to 0 for the process.
    std::atomic<int32_t> enable{1};
    /// Frames per second of the frame tick, kept within 1..1000.
    std::atomic<int32_t> fps{40};
    std::atomic<bool> disableYbx{false};
    std::atomic<bool> usePerformanceCores{true};
    std::atomic<bool> rightClickDefault{false};
    std::atomic<bool> tabletMode{false};
    std::atomic<bool> enableScrollingWithoutCtrl{false};
    /// Read only: never written back.
    std::atomic<int32_t> secretFeatures{0};
    std::atomic<int32_t> doc{0};
    std::atomic<bool> enablePluginKeyboardInput{true};
    /// Colourising of controls with content types up to 6 ("ColorizeBackgrounds") and of all
    /// others ("ColorizeWidgets").
    std::atomic<bool> colorizeBackgrounds{true};
    std::atomic<bool> colorizeWidgets{true};

    YString SampleRoot() const;
    void SetSampleRoot(const YString& path);

    /// The defaults (Enable by `hasDisplay`, SampleRoot the program-files folder + "Samples").
    void Reset(bool hasDisplay);
    /// Reads the attributes present in the element; missing ones keep their values.
    void Read(YXmlNode& element);
    /// Writes every setting but "SecretFeatures" into the element, keeping its other attributes;
    /// "SampleRoot" only when it differs from its default.
    void Write(YXmlNode& element) const;

private:
    mutable std::mutex mutex_;
    YString sampleRoot_;
};

/// The process's settings.
GpuSettings& GlobalGuiSettings();

/// The application's switch from SettingsPackage.xml (default 1): OpenGL only when it and
/// "Enable" are both non-zero.
std::atomic<int32_t>& GPUEnabled();

/// What decides whether this machine's OpenGL is only a software rasteriser.
struct OpenGLHost {
    bool forced = false;         // VELTRANE_FORCE_OPENGL set (and not "0"): OpenGL whatever it is
    bool softwareAsked = false;  // LIBGL_ALWAYS_SOFTWARE set (and not "0")
    bool gpuDevice = true;       // a render node (/dev/dri/renderD*) or a vendor driver's device
    std::string renderer;        // GL_RENDERER of the first context made; empty before
};
/// True when OpenGL would be emulated on the processor: not forced, and software rendering was
/// asked for, the machine has no GPU device, or the renderer is a software rasteriser. Such a
/// machine counts as having no GPU for the run: windows draw in software, no warning is shown and
/// "Enable" keeps its value, so the same settings use a GPU once there is one.
bool SoftwareOpenGLOnly(const OpenGLHost& host);
/// The host as this process sees it (the device look-up is made once).
OpenGLHost ThisOpenGLHost();
/// SoftwareOpenGLOnly(ThisOpenGLHost()).
bool SoftwareOpenGLOnly();

/// The full path of "GPU.xml" in the user's data folder.
YString GpuSettingsPath();

/// Loads the file into the settings (defaults first). False when it exists but cannot be read:
/// the defaults stand and the file must be left as it is. A missing file is not a failure.
bool LoadGpuSettings(GpuSettings& settings, const YString& path, bool hasDisplay);
/// Reads the file (when it reads), writes the settings into its root "GPU" element and saves it
/// whole. Throws what the save throws.
void SaveGpuSettings(const GpuSettings& settings, const YString& path);

}  // namespace veltrane::inline gui
