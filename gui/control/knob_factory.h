#pragma once
// How the control base makes the knobs of AddKnob: the composite widgets install the factory of
// their knob; until then AddKnob fails with the not-implemented error.

#include <atomic>

#include "core/events/caption_ref.h"
#include "core/text/ystring.h"

class YControl;
class YValue;

class YKnobFactory {
public:
    virtual ~YKnobFactory() = default;
    /// A knob child of the parent over the value (owned by the knob when ownsValue); the parent
    /// owns the knob. GUI thread.
    virtual YControl* CreateKnob(YControl& parent, const YString& name, YValue* value, bool ownsValue) = 0;
    /// Replaces the knob's label.
    virtual void SetLabel(YControl& knob, const YCaptionRef& label) = 0;
};

namespace knobfactory {
inline std::atomic<YKnobFactory*>& Slot() {
    static std::atomic<YKnobFactory*> factory{nullptr};
    return factory;
}
}  // namespace knobfactory

/// Installs the factory (borrowed; null removes it). Any thread.
inline void SetKnobFactory(YKnobFactory* factory) { knobfactory::Slot().store(factory); }
inline YKnobFactory* GetKnobFactory() { return knobfactory::Slot().load(); }
