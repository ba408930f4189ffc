#pragma once
// The colour schemes of the styles kept by the preset manager: a YStylePresetStore over one
// YPresetManager, so that a style's schemes are the presets of the set "StyleSettings_<name>",
// listed, saved, renamed and deleted through the preset bar and the presets window, and kept in
// the user's "StyleSettings_<name>.presets". A set that ships schemes of its own (the built-in
// style's) has them written once as its factory file, "StyleSettings_<name>presets.xml" in the
// user data folder, which the manager reads while the user has no file of the set. GUI thread.

#include <cstdint>
#include <memory>

#include "gui/style/style_presets.h"
#include "presets/preset_manager.h"

namespace veltrane::inline presets {

class PresetManagerStyleStore final : public YStylePresetStore, public YEventReceiver {
public:
    PresetManagerStyleStore();
    ~PresetManagerStyleStore() override;

    void Setup(YPresetOwner* owner, const YString& presetSet) override;
    void LoadPresets() override;
    /// The index-th top-level preset without its "name"; "Preset hasn't been found." when the
    /// set has fewer.
    void CopyPresetByIndex(int32_t index, YXmlNode& node) override;
    /// The preset manager's bar on the parent (alternativeClick: the menu mode of its "Presets"
    /// button); the parent is re-laid out after each load.
    void CreatePresetBar(YControl& parent, int32_t showName, int32_t alternativeClick, int32_t random,
                         int32_t browse) override;
    YControl* PresetWindow() override;

    YPresetManager& Manager() { return manager_; }

private:
    void OnManagerLoaded(YEventArgs24& record);

    YPresetManager manager_;
    YControl* editor_ = nullptr;
};

/// Writes the set's shipped schemes as its factory file when the set has some and neither the
/// user's file, its all-users twin nor a factory file exists. A failing write is left alone (the
/// set then starts without schemes).
void WriteStyleFactoryPresets(const YPresetManager& manager);

/// Makes the preset manager the store of every StylePresetManager.
void InstallStylePresetStore();

}  // namespace veltrane::inline presets
