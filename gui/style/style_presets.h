#pragma once
// Colour schemes: the presets of the preset set "StyleSettings_" + the style name's letters and
// digits. The style reaches the preset manager through YStylePresetStore, which the preset
// subsystem implements (installed with SetStylePresetStoreFactory). The built-in style's schemes
// are factory presets (StyleFactoryPresets); until the preset subsystem is installed, a store
// serves those alone, and every other set fails as with no presets file, so the definition's own
// colours apply. GUI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/events/event.h"
#include "core/base/ystring.h"
#include "graphics/bitmap/bitmap.h"
#include "gui/control/preset_owner.h"

namespace veltrane::inline core {
class YCaptionRef;
}
namespace veltrane::inline xml {
class YXmlNode;
}

namespace veltrane::inline gui {

class YBaseStyle;
class YControl;

/// The preset manager's owner: how presets are shown, saved and loaded.
using YPresetOwner = PresetOwner;

/// What the style needs of a preset manager.
class YStylePresetStore {
public:
    virtual ~YStylePresetStore() = default;
    /// Binds the store to the owner and the preset set; a changed set drops loaded presets.
    virtual void Setup(YPresetOwner* owner, const YString& presetSet) = 0;
    /// Loads the set's presets (the user's file, else the factory file). Throws YException.
    virtual void LoadPresets() = 0;
    /// Copies the settings of the index-th preset into the node; throws YException ("Preset
    /// hasn't been found.") when there are fewer presets.
    virtual void CopyPresetByIndex(int32_t index, YXmlNode& node) = 0;
    /// Builds the preset bar on the parent: a "Presets" button (showing the current preset's
    /// name when showName is non-zero; alternativeClick picks its other click handler), "Random"
    /// when random is non-zero, "Previous" and "Next" when browse is, and with showName too
    /// "Create" (after "Save" when the preset subsystem's switch for it is on). The store
    /// without the preset subsystem throws YException (code 1, "Service
    /// \"YPresetManager::CreatePresetBar\" is not implemented.").
    virtual void CreatePresetBar(YControl& parent, int32_t showName, int32_t alternativeClick, int32_t random,
                                 int32_t browse);
    /// The preset window the bar opened (borrowed), null while none is open.
    virtual YControl* PresetWindow();

    /// Raised at once with {no queue, the store, 0} after a preset was loaded through the bar
    /// or the preset window (the owner's LoadPreset has run).
    YEvent24 PresetLoaded;
};

using YStylePresetStoreFactory = std::function<std::unique_ptr<YStylePresetStore>()>;
/// What StylePresetManager builds its store with; null restores the store without presets.
void SetStylePresetStoreFactory(YStylePresetStoreFactory factory);

/// The factory presets shipped for a preset set, in order: "preset" children of the tree, each
/// with its "name" and the settings attributes. False (tree untouched) when the set has none.
bool StyleFactoryPresets(const YString& presetSet, YXmlNode& tree);

/// "StyleSettings_" + the letters and digits of the style name (ASCII only).
YString StylePresetSetName(const YString& styleName);

/// The owner object through which the preset manager reads and writes a style's colours.
class StyleColorSet : public YEventReceiver, public YPresetOwner {
public:
    StyleColorSet() = default;
    ~StyleColorSet() override;

    bool SupportsCompressedPresets() override { return true; }
    /// The caption's image becomes five swatches of the preset's main colours (missing ones
    /// white), each swatchWidth x swatchHeight; the bitmap lives as long as this owner.
    bool GetPresetName(YXmlNode* preset, YCaptionRef& caption) override;
    /// Writes the style's configured main colours and switches into the node.
    bool SavePreset(YXmlNode* preset, int32_t presetCount, YControl* window, bool quiet, const YString& name) override;
    /// The style takes the preset's colours (missing ones white) and switches; they show with
    /// the next ReadDefinition.
    bool LoadPreset(YXmlNode* preset, YControl* control) override;
    void OnRandomized() override {}

    /// Draws the swatch bitmap of a preset's colours.
    void MakeSwatches(YXmlNode& preset, YBitmap& bitmap) const;

    YBaseStyle* style = nullptr;
    int32_t swatchWidth = 24;
    int32_t swatchHeight = 24;

private:
    std::vector<std::unique_ptr<YBitmap>> swatches_;
};

class StylePresetManager {
public:
    StylePresetManager();
    ~StylePresetManager();
    StylePresetManager(const StylePresetManager&) = delete;
    StylePresetManager& operator=(const StylePresetManager&) = delete;

    /// Binds the store to the style's preset set.
    void SelectStyle(const YString& styleName);
    YStylePresetStore& Store() { return *store_; }
    StyleColorSet& ColorSet() { return colorSet_; }

private:
    std::unique_ptr<YStylePresetStore> store_;
    StyleColorSet colorSet_;
};

}  // namespace veltrane::inline gui
