#pragma once
// Small pieces the envelope and signal-generator editors share: the "Enable" switch command, a
// shared caption of a text and a standard icon. GUI thread. (The graph axis lives in editors/graph.)

#include <cstdint>

#include "core/events/caption_ref.h"
#include "core/events/command.h"

namespace veltrane::audio {

/// What the "Enable" switch drives; the control base implements it.
class EnableTarget {
public:
    virtual void SetEnabled(bool enabled) = 0;
    /// The child-enable link that the control's effective enabled state consults.
    virtual void SetChildEnableLink(bool enabled) = 0;
    virtual void Relayout() = 0;

protected:
    ~EnableTarget() = default;
};

/// The switch command "Enable" bound to a boolean cell (borrowed, must outlive the command).
/// Its state drives the target's enabled state, or its child-enable link with setsChildLink.
class EnableCommand : public YCommand {
public:
    /// Applies the current value once.
    EnableCommand(YControl* parent, bool* binding, EnableTarget* target, bool setsChildLink);

    void ApplyValue() override { Apply(); }
    /// Passes the bound value on to the target (nothing without a target).
    void Apply();
    /// After the value changed: Apply, then relayout the target.
    void OnChange();

    bool* Binding;
    EnableTarget* Target;  // borrowed; may be null
    uint8_t SetsChildLink;
};

/// out becomes a new shared caption with the 8-bit text, the standard icon and the image side
/// (0 right of the text, 1 left, 2 below, 3 above).
void MakeTextIconCaption(YCaptionRef& out, const char* text, int32_t stdIcon, uint8_t imageSide);

}  // namespace veltrane::audio
