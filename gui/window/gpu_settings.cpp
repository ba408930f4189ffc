/*
 * Keeps the GUI and GPU settings, moves them to and from an XML file, and decides whether OpenGL
 * would run in software only. Loading resets everything to defaults and then overlays the
 * attributes the file has; saving writes into the existing document so that its other content
 * survives. The OpenGL decision is a pure function of an OpenGLHost record, which ThisOpenGLHost
 * fills from the environment, the device files and the shared context's renderer name.
 */
#include "gui/window/gpu_settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/containers/hashed_name.h"
#include "core/base/exception.h"
#include "graphics/gl/opengl_shared.h"
#include "gui/window/window_settings.h"
#include "io/files/file.h"
#include "io/text/variant.h"
#include "xml/dom/xml_node.h"
#include "xml/module/module.h"

namespace veltrane::inline gui {

namespace {

// Clamps in 64 bits before narrowing, so 5000000000 becomes 1000 and does not wrap to an unrelated
// number.
int32_t ClampFps(int64_t fps) { return static_cast<int32_t>(std::clamp<int64_t>(fps, 1, 1000)); }

// A successful lookup also selects the attribute that the argument-less GetAttribute() in Read
// then returns, so no other lookup may come between the two.
bool Has(YXmlNode& element, const char* name) { return element.HasAttribute(YHashedName::FromLiteral(name)); }

// The eight-bit form suits the flags and Enable (0..2); FPS can reach 1000 and would be cut off,
// so it is stored in 32 bits.
void SetInt(YXmlNode& element, const char* name, int32_t value, bool eightBit) {
    YVariant v;
    if (eightBit) v.SetInt8(static_cast<int8_t>(value));
    else v.SetInt32(value);
    element.SetAttribute(YHashedName::FromLiteral(name), v);
}

}  // namespace

// Returns a copy made under the mutex, so the caller's string is unaffected by a later
// SetSampleRoot.
YString GpuSettings::SampleRoot() const {
    std::lock_guard hold(mutex_);
    return sampleRoot_;
}

void GpuSettings::SetSampleRoot(const YString& path) {
    std::lock_guard hold(mutex_);
    sampleRoot_ = path;
}

void GpuSettings::Reset(bool hasDisplay) {
    enable = hasDisplay ? 1 : 0;
    fps = 40;
    disableYbx = false;
    usePerformanceCores = true;
    rightClickDefault = false;
    tabletMode = false;
    enableScrollingWithoutCtrl = false;
    secretFeatures = 0;
    doc = 0;
    enablePluginKeyboardInput = true;
    colorizeBackgrounds = true;
    colorizeWidgets = true;
    SetSampleRoot(DefaultSampleRoot());
}

// An absent attribute leaves its setting as it was, which is why LoadGpuSettings calls Reset
// first. Enable is forced into 0..2, so 7 becomes 2 and -3 becomes 0.
void GpuSettings::Read(YXmlNode& element) {
    if (Has(element, "Enable")) enable = std::clamp(element.GetAttribute().ToInt(), 0, 2);
    if (Has(element, "FPS")) fps = ClampFps(element.GetAttribute().ToInt64());
    if (Has(element, "DisableYBX")) disableYbx = element.GetAttribute().ToInt() != 0;
    if (Has(element, "UsePerformanceCores")) usePerformanceCores = element.GetAttribute().ToInt() != 0;
    if (Has(element, "RightClickDefault")) rightClickDefault = element.GetAttribute().ToInt() != 0;
    if (Has(element, "TabletMode")) tabletMode = element.GetAttribute().ToInt() != 0;
    if (Has(element, "EnableScrollingWithoutCtrl")) enableScrollingWithoutCtrl = element.GetAttribute().ToInt() != 0;
    if (Has(element, "SecretFeatures")) secretFeatures = element.GetAttribute().ToInt();
    if (Has(element, "SampleRoot")) SetSampleRoot(element.GetAttribute().ToString());
    if (Has(element, "Doc")) doc = element.GetAttribute().ToInt();
    if (Has(element, "EnablePluginKeyboardInput")) enablePluginKeyboardInput = element.GetAttribute().ToInt() != 0;
    if (Has(element, "ColorizeBackgrounds")) colorizeBackgrounds = element.GetAttribute().ToInt() != 0;
    if (Has(element, "ColorizeWidgets")) colorizeWidgets = element.GetAttribute().ToInt() != 0;
}

// SecretFeatures is read but not written here; a value already in the element stays untouched.
void GpuSettings::Write(YXmlNode& element) const {
    SetInt(element, "Enable", enable, true);
    SetInt(element, "FPS", fps, false);
    SetInt(element, "DisableYBX", disableYbx ? 1 : 0, true);
    SetInt(element, "UsePerformanceCores", usePerformanceCores ? 1 : 0, true);
    SetInt(element, "RightClickDefault", rightClickDefault ? 1 : 0, true);
    SetInt(element, "TabletMode", tabletMode ? 1 : 0, true);
    SetInt(element, "EnableScrollingWithoutCtrl", enableScrollingWithoutCtrl ? 1 : 0, true);
    // The sample root only when it is not the default.
    const YString root = SampleRoot();
    // The element may come from an existing file, so an earlier root has to be removed, or the
    // next load would bring it back.
    if (root == DefaultSampleRoot()) {
        element.RemoveAttribute(YHashedName::FromLiteral("SampleRoot"));
    } else {
        YVariant text;
        text.SetText(root);
        element.SetAttribute(YHashedName::FromLiteral("SampleRoot"), text);
    }
    SetInt(element, "Doc", doc, false);
    SetInt(element, "EnablePluginKeyboardInput", enablePluginKeyboardInput ? 1 : 0, true);
    SetInt(element, "ColorizeBackgrounds", colorizeBackgrounds ? 1 : 0, true);
    SetInt(element, "ColorizeWidgets", colorizeWidgets ? 1 : 0, true);
}

GpuSettings& GlobalGuiSettings() {
    static GpuSettings settings;
    return settings;
}

// A separate value that starts at 1; loading or resetting the settings in this code does not
// change it.
std::atomic<int32_t>& GPUEnabled() {
    static std::atomic<int32_t> enabled{1};
    return enabled;
}

namespace {

// Unset, empty and exactly "0" mean off. Any other text means on, even "false" or "00".
bool EnvironmentSwitch(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// Mesa drives a GPU only through a render node; a vendor's own driver has its control device.
bool HasGpuDevice() {
    // The result is computed on the first call and kept for the life of the process, so a device
    // that appears later goes unnoticed.
    static const bool present = [] {
        namespace fs = std::filesystem;
        std::error_code error;
        // The error_code forms keep a missing or unreadable /dev/dri from throwing; the loop then
        // ends and the control device is tried.
        for (fs::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error))
            if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
        return fs::exists("/dev/nvidiactl", error);
    }();
    return present;
}

}  // namespace

// The force switch outranks everything else. Without it, one sign of software rendering is enough:
// an explicit request, no GPU device, or a software renderer name.
bool SoftwareOpenGLOnly(const OpenGLHost& host) {
    if (host.forced) return false;
    return host.softwareAsked || !host.gpuDevice || IsSoftwareRenderer(host.renderer);
}

OpenGLHost ThisOpenGLHost() {
    OpenGLHost host;
    host.forced = EnvironmentSwitch("VELTRANE_FORCE_OPENGL");
    host.softwareAsked = EnvironmentSwitch("LIBGL_ALWAYS_SOFTWARE");
    host.gpuDevice = HasGpuDevice();
    host.renderer = SharedOpenGL().renderer;
    return host;
}

bool SoftwareOpenGLOnly() { return SoftwareOpenGLOnly(ThisOpenGLHost()); }

YString GpuSettingsPath() { return YModule::GetDataPath_File_User("GPU.xml", false); }

// A missing file counts as success with defaults. An unreadable one gives false, also with
// defaults in place, because Read runs only after the whole document has loaded.
bool LoadGpuSettings(GpuSettings& settings, const YString& path, bool hasDisplay) {
    settings.Reset(hasDisplay);
    if (!YFile::Exists(path)) return true;
    YXmlNode document("GPU");
    try {
        document.LoadOwnFile(path);
    } catch (const YException&) {
        return false;
    }
    settings.Read(document);
    return true;
}

void SaveGpuSettings(const GpuSettings& settings, const YString& path) {
    YXmlNode document("GPU");
    if (YFile::Exists(path)) {
        try {
            document.LoadOwnFile(path);
        } catch (const YException&) {
            // The failed load may have left the first document partly filled, so a new one is
            // written and replaces the unreadable file, whose other content is lost.
            YXmlNode fresh("GPU");
            settings.Write(fresh);
            fresh.SaveFile(path, false);
            return;
        }
    }
    settings.Write(document);
    document.SaveFile(path, false);
}

}  // namespace veltrane::inline gui
