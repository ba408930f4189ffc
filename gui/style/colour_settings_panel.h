#pragma once
// ColorSettingsPanel: the textured style's configuration window. The user picks the style
// package, its size, its five main colours, inversion and upper-case labels, and loads or keeps
// colour schemes through the preset bar; each edit is applied to the style at once (see
// YBaseStyleConfiguration). GUI thread.

#include <cstdint>

#include "core/base/array.h"
#include "core/base/ystring.h"
#include "gui/style/style_config_window.h"
#include "gui/values/choice_values.h"

namespace veltrane::inline core {
class YCommand;
}

namespace veltrane::inline gui {

class YBaseStyle;
class YSelector;

class ColorSettingsPanel : public YBaseStyleConfiguration {
public:
    static constexpr int32_t kSizeCount = 12;
    /// The percent of each size choice, 60 to 300; choice 4 is 100 %.
    static const int32_t kSizePercents[kSizeCount];
    /// The size choice a "Resize" factor opens with: the first at least as large as the factor
    /// in whole percent (halves away from zero), 100 % past 300 %.
    static int32_t SizeIndexForResize(double resize);

    /// Builds the window for forControl's window on the style (see YBaseStyleConfiguration).
    /// Throws what the window, the selectors or the preset bar throw.
    ColorSettingsPanel(YControl* forControl, YBaseStyle& style);
    ~ColorSettingsPanel() override;

    /// The style's settings, overwritten (unless a preset was loaded) by the chosen package,
    /// the colours (unless the package changed), the size (once the user chose one), the two
    /// switches and, for a new package, "SetDefaultColors"; then applied and reloaded.
    void Apply(bool styleChanged, bool presetLoaded) override;

    /// The chosen package's name; empty when none is chosen.
    YString SelectedStyleName() const;
    /// Whose colour schemes the presets show: the selected style, else (no package chosen,
    /// as when the built-in package serves) the name of the style in use.
    YString SchemeStyleName() const;

    YSelector* stylesSelector = nullptr;
    YArray<YString> styleNames;
    int32_t sizeIndex = 4;
    YValueList size;
    uint8_t invert = 0;
    uint8_t upperCase = 0;
    uint32_t colors[5] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

private:
    /// The controls, in their order; see the constructor.
    void Build(YBaseStyle& style);
    /// Takes the style's configured colours and switches into the controls.
    void ShowStyleColors();
    void OnSizeChosen(YEventArgs& args);
    void OnSwitch(YEventArgs& args);
    void PostChange(YEventArgs& args);

    YSelector* sizeSelector_ = nullptr;
    YCommand* invertCommand_ = nullptr;
    YCommand* upperCaseCommand_ = nullptr;
    YControl* colorButtons_[5] = {};
    bool sizeChosen_ = false;
};

}  // namespace veltrane::inline gui
