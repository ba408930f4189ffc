#pragma once
// YColorEditor ("coloreditor"): a panel that edits one colour (0xAARRGGBB) every usual way at
// once: palette buttons of greys and hues, the HSV colour field, red, green, blue and alpha
// trackers, hue, saturation and value trackers with the choice of the field's strip component,
// the hex text, the current colour and the colour the editor started with (a click on it brings
// that colour back), two random-colour commands and the "ycolor" colour presets with their bar
// and clipboard commands. Every part follows SetColor. The change event tells the owner that
// the colour changed. GUI thread.

#include <cstdint>
#include <vector>

#include "core/events/event.h"
#include "gui/values/numeric_value.h"
#include "gui/widgets/basic/bindable_cell.h"
#include "gui/widgets/basic/check_box.h"
#include "gui/widgets/basic/static_texts.h"
#include "presets/preset_manager.h"

namespace veltrane::inline gui {
class YColorField;
class YColorRect;
class YEdit;
class YTracker;
}  // namespace veltrane::inline gui

namespace veltrane::editors {

/// One colour component (0..255, default 128, starting at 255) that the editor writes itself.
class YColorComponentValue : public YValueInt32 {
public:
    YColorComponentValue();
    /// Stores the number (written flag set, clamped); true when it changed.
    bool Set(int32_t number) { return Store(number); }
};

class YColorEditor : public YPanel {
public:
    static constexpr int32_t kPaletteGreys = 9;
    static constexpr int32_t kPaletteHues = 10;
    static constexpr int32_t kPaletteColumns = 21;

    /// Builds every part (see the class comment). The record binds the colour cell to another
    /// colour, or gives the colour; any other record keeps the own colour 0xFFFFFFFF. The parts
    /// show the colour only from the first SetColor on (the rectangles at once).
    YColorEditor(YControl* parent, const YString& name, const YValueRecord<uint32_t>& colour = {});
    ~YColorEditor() override;

    // ---- The preset owner ----
    bool SupportsCompressedPresets() override { return true; }
    /// A swatch of ScaleX(48) x ScaleY(24) in the colour of the preset's "value".
    bool GetPresetName(YXmlNode* element, YCaptionRef& caption) override;
    /// "value": the hex text of the red, green, blue and alpha values; never asks.
    bool SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet, const YString& name) override;
    /// SetColor of "value" (missing: opaque black), the field updated, the previous colour kept.
    bool LoadPreset(YXmlNode* element, YControl* control) override;

    /// The panel's reading, then "color" when present: SetColor updating field and previous.
    void ReadXml(YXmlNode& element) override;
    /// ScaleX(32) x ScaleY(32).
    void GetContentSize(int32_t& width, int32_t& height) override;
    /// Posts the editor's own change event.
    void NotifyChange(YControl* child) override;
    /// The base state, then "color": the hex text of the four component values.
    bool SaveState(YXmlNode& node) override;
    /// The base state; with "savesubcontrolstate" also SetColor of "color" (default: the current
    /// colour) updating field and previous, then the field's mode from the checked mode box.
    void LoadState(YXmlNode& node) override;

    /// Brings every part to the colour the record gives (or binds): the cell (changed flag set),
    /// the component values (a grey keeps the hue, black hue and saturation), the trackers, the
    /// field (with updateField), the hex text, the current rectangle and, with updatePrevious,
    /// the previous one. Posts no event.
    void SetColor(const YValueRecord<uint32_t>& record, bool updateField, bool updatePrevious);
    uint32_t Colour() const { return colour.Get(); }
    /// The colour of the red, green, blue and alpha values.
    uint32_t ComposedColour() const;

    // ---- The handlers; each but OnModeChecked posts the change event ----
    void OnRandom(YEventArgs& args);
    void OnRandomWithAlpha(YEventArgs& args);
    void OnPaletteButton(YEventArgs& args);  // sender: the clicked colour button
    void OnFieldChanged(YEventArgs& args);
    void OnRgbaTracker(YEventArgs& args);
    void OnHsvTracker(YEventArgs& args);
    void OnHexEdited(YEventArgs& args);
    void OnModeChecked(YEventArgs& args);
    void OnPreviousClicked(YEventArgs& args);

    YColorComponentValue red, green, blue, alpha;
    YColorComponentValue hue, saturation, value;
    YBindableCell<uint32_t> colour{0xFFFFFFFFu};
    YColorField* field = nullptr;
    YRadioGroup modeGroup;            // the Hue, Saturation and Value boxes
    std::vector<YTracker*> trackers;  // red, green, blue, alpha, hue, saturation, value
    YEdit* hex = nullptr;
    YColorRect* current = nullptr;   // "ColorBox"
    YColorRect* previous = nullptr;  // "ColorBoxPrevious"
    YPresetManager presets;          // the "ycolor" preset set

private:
    void OnPresetLoaded(YEventArgs& args);
    void BuildPalette();
    void BuildComponents();
    void ApplyFieldMode();
};

}  // namespace veltrane::editors
