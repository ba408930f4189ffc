#pragma once
// The preset protocol: the object whose settings a preset holds. The preset manager saves the
// owner's settings into preset elements and loads them back through these five operations.
// Controls answer it with their own preset operations through ControlPresetOwner; the style's
// colour set is one too. GUI thread.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::inline core {
class YCaptionRef;
}
namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YControl;

class PresetOwner {
public:
    virtual ~PresetOwner() = default;
    /// True: compressed presets are expanded before their captions are made.
    virtual bool SupportsCompressedPresets() = 0;
    /// The caption of a preset for lists; false when the preset has no "name".
    virtual bool GetPresetName(YXmlNode* preset, YCaptionRef& caption) = 0;
    /// Writes the owner's settings into the element; unless quiet, asks name and information
    /// first (false when cancelled).
    virtual bool SavePreset(YXmlNode* preset, int32_t presetCount, YControl* control, bool quiet, const YString& name) = 0;
    /// Reads the owner's settings from the element; true when they were taken.
    virtual bool LoadPreset(YXmlNode* preset, YControl* control) = 0;
    /// Called after the randomizer loaded random settings into the owner.
    virtual void OnRandomized() = 0;
};

/// A control as preset owner: each operation is the control's own (borrowed control).
class ControlPresetOwner final : public PresetOwner {
public:
    explicit ControlPresetOwner(YControl* control = nullptr) : control(control) {}
    bool SupportsCompressedPresets() override;
    bool GetPresetName(YXmlNode* preset, YCaptionRef& caption) override;
    bool SavePreset(YXmlNode* preset, int32_t presetCount, YControl* window, bool quiet, const YString& name) override;
    bool LoadPreset(YXmlNode* preset, YControl* window) override;
    void OnRandomized() override;

    YControl* control;
};

}  // namespace veltrane::inline gui
