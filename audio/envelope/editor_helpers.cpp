/*
 * Pushes a bound boolean into a switch command's value and on to its target, and builds captions
 * that pair text with an icon.
 */
#include "audio/envelope/editor_helpers.h"

#include <utility>

#include "core/base/ystring.h"

namespace veltrane::audio {

EnableCommand::EnableCommand(YControl* parent, bool* binding, EnableTarget* target, bool setsChildLink)
    : YCommand(YString("Enable"), YCaptionRef(YString("Enable"), 8), true, {static_cast<uint8_t>(*binding ? 1 : 0)}),
      Binding(binding),
      Target(target),
      SetsChildLink(setsChildLink ? 1 : 0) {
    owner = parent;
    Apply();
}

// The bound cell is the source and value is overwritten from it, so a new state must be in the
// cell before this runs.
void EnableCommand::Apply() {
    const bool on = *Binding;
    value.assign(1, on ? 1 : 0);
    if (!Target) return;
    if (SetsChildLink) Target->SetChildEnableLink(on);
    else Target->SetEnabled(on);
}

void EnableCommand::OnChange() {
    Apply();
    if (Target) Target->Relayout();
}

// Built in a local, so out changes only once the caption is complete.
void MakeTextIconCaption(YCaptionRef& out, const char* text, int32_t stdIcon, uint8_t imageSide) {
    YCaptionRef caption = YCaptionRef::FromTextAndStdIcon(YString::FromLatin1(text), stdIcon, 0);
    caption.Detach().imageSide = imageSide;
    out = std::move(caption);
}

}  // namespace veltrane::audio
