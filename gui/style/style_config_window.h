#pragma once
// YBaseStyleConfiguration: the base of the windows in which the user changes a style while the
// program runs. It is a top-level window bound to one style, keeps the settings the style had
// when the window opened, and owns the style's colour-scheme presets. Each edit is one full
// cycle: a settings node, the style's ApplySettings, its ReadDefinition, then every window using
// the style is updated (YWindows::UpdateStyle); the default style's settings are then saved for
// the next start (SaveDefaultStyleSettings). Cancel puts the opening settings back. GUI thread.

#include <cstdint>

#include "gui/control/control.h"
#include "gui/style/style_presets.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline gui {

class YStyle;

class YBaseStyleConfiguration : public YControl {
public:
    /// A top-level window "YBaseStyleConfiguration" captioned "Style configuration", owned by the
    /// window of forControl (none when null), laid out from its content, that uses the style
    /// (borrowed; it must outlive the window) and saves its settings. Its window state is saved,
    /// its size and its sub-controls' states are not. Throws what the window's creation throws.
    YBaseStyleConfiguration(YControl* forControl, YStyle& style);
    ~YBaseStyleConfiguration() override;

    /// Applies the window's edits to the style: styleChanged when another style package was
    /// chosen, presetLoaded when a colour scheme was loaded. Throws what applying the settings
    /// or loading the package throws; the style keeps what it reached.
    virtual void Apply(bool styleChanged, bool presetLoaded) = 0;

    /// Reloads the style's definition (after making the style private when asked) and applies
    /// it to every window using it; then a shown preset window keeps at least its size and is
    /// activated, else this window is, unless a window of its own runs modally over it (a colour
    /// button's editor keeps the front). Marks the style changed; the default style's settings
    /// are written to "StyleSettingsV13.cfg".
    void Refresh(bool makePrivateFirst);
    /// The Cancel button: the opening settings go back into the style, the style is reloaded
    /// and the window's modal run ends with 2.
    void OnCancel(YEventArgs& args);

    // The listeners through which the controls apply: a style chosen, a setting edited, a
    // preset loaded.
    void ApplyStyleChosen(YEventArgs&) { Apply(true, false); }
    void ApplyEdit(YEventArgs&) { Apply(false, false); }
    void ApplyPresetLoaded(YEventArgs&) { Apply(false, true); }

    /// True once the style was changed through this window.
    bool Changed() const { return changed_ != 0; }
    /// The style being configured: the window's style, followed when it is made private.
    YStyle& ConfiguredStyle() const { return *style_; }
    StylePresetManager& Presets() { return presets_; }
    const YXmlNode& OpeningSettings() const { return openingSettings_; }

protected:
    /// Makes the window's style private before it is changed (YWindows::ReleaseStyle: a style
    /// shared with other holders is replaced by a copy); the configured style and the presets
    /// follow it. Without the GUI subsystem the style stays as it is.
    YStyle& MakeStylePrivate();

private:
    uint8_t changed_ = 0;
    StylePresetManager presets_;
    YStyle* style_;
    YXmlNode openingSettings_;
};

}  // namespace veltrane::inline gui
