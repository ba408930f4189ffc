#pragma once
// What the signal generator needs of subsystems above or beside it, as narrow interfaces with
// stand-ins: the preset manager binding (with the current-preset record of the editor), and the
// exchange of the editor's zoom record. The preset and editor code install the real ones.

#include <cstdint>
#include <memory>

#include "core/events/event.h"
#include "core/base/ystring.h"

namespace veltrane::inline xml {
class YXmlExchange;
class YXmlNode;
}  // namespace veltrane::inline xml

namespace veltrane::audio {

/// The generator's side of the preset manager: set up with its owner and settings name, a change
/// event the generator listens to, the name and info dialogs and the current-preset record.
class PresetBinding {
public:
    virtual ~PresetBinding() = default;
    virtual void Setup(void* owner, const YString& settingsName) = 0;
    virtual YEvent24& ChangeEvent() = 0;
    /// Asks the preset's name and info for a save; false when the user cancels.
    virtual bool EditPresetNameAndInfo(YXmlNode& node) = 0;
    /// The "CurrentPresetID" / "CurrentPresetName" record on the settings element.
    virtual void ExchangeCurrentPreset(YXmlExchange& exchange) = 0;
};

/// The stand-in until the preset manager installs its factory: it remembers its settings name,
/// accepts every save and keeps no current preset (writes and reads nothing).
class DetachedPresetBinding final : public PresetBinding {
public:
    void Setup(void* owner, const YString& settingsName) override;
    YEvent24& ChangeEvent() override { return changed_; }
    bool EditPresetNameAndInfo(YXmlNode&) override { return true; }
    void ExchangeCurrentPreset(YXmlExchange&) override {}
    const YString& SettingsName() const { return settingsName_; }
    void* Owner() const { return owner_; }

private:
    YEvent24 changed_;
    YString settingsName_;
    void* owner_ = nullptr;
};

using PresetBindingFactory = std::unique_ptr<PresetBinding> (*)();
/// Null restores the stand-in. Set at start-up, before generators are made.
void SetPresetBindingFactory(PresetBindingFactory factory);
std::unique_ptr<PresetBinding> MakePresetBinding();

/// The editor's zoom state of the generator graph, opaque here; the graph editor's view-range
/// exchange reads and writes it through the installed hook.
struct ViewZoomRecord {
    double values[8] = {0, 1, 0, 1, 0, 0, 0, 0};
};
using ViewZoomExchange = void (*)(YXmlExchange& exchange, ViewZoomRecord& zoom, const YString& name);
/// Null restores the stand-in, which writes and reads nothing (so "Zoom" stays empty).
void SetViewZoomExchange(ViewZoomExchange exchange);
void ExchangeViewZoom(YXmlExchange& exchange, ViewZoomRecord& zoom, const YString& name);

/// The common preset-name rule: the node's "name" attribute, "Unnamed preset" when empty; false
/// when the node has no such attribute.
bool GetPresetName(YXmlNode& node, YString& name);

}  // namespace veltrane::audio
