#include "presets/graph_object.h"

#include <algorithm>
#include <cmath>

#include "core/containers/hashed_name.h"
#include "core/events/caption_ref.h"
#include "gui/control/control.h"
#include "gui/control/preset_name_editor.h"
#include "xml/dom/xml_node.h"

YGraphObjectBase::~YGraphObjectBase() {
    if (graphEditor != nullptr) {
        YArray<YGraphObjectBase*>& list = graphEditor->GraphObjects();
        const auto found = std::find(list.begin(), list.end(), this);
        if (found != list.end()) {
            graphEditor = nullptr;
            if (handleControl) {
                handleControl->BeforeDestroy();
                handleControl.reset();  // leaves the editor's children on its way
            }
            list.RemoveAt_Ptr(static_cast<int32_t>(found - list.begin()), true);
        } else {
            // Not in the list: the control goes with the editor's children.
            (void)handleControl.release();
        }
    }
    attachment.Release();
    name = YString();
    DisconnectAll();
}

bool YGraphObjectBase::WantsExpandedPreset() { return false; }

bool YGraphObjectBase::GetPresetName(YXmlNode* element, YCaptionRef& caption) {
    if (element == nullptr || !element->HasAttribute(YHashedName::FromLiteral("name"))) return false;
    const YString presetName = element->GetAttribute().ToString();
    caption = YCaptionRef(presetName.IsEmpty() ? YString("Unnamed preset") : presetName, 24);
    return true;
}

bool YGraphObjectBase::SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool, const YString& suggestedName) {
    YPresetNameEditor* editor = GetPresetNameEditor();
    return element != nullptr && editor != nullptr && editor->EditPresetNameAndInfo(*element, presetCount, window, suggestedName);
}

bool YGraphObjectBase::LoadPreset(YXmlNode*, YControl*) { return false; }

void YGraphObjectBase::OnRandomized() {}

uint32_t YGraphObjectBase::EffectiveColour() const {
    uint32_t colour = (ownColour >> 24) != 0 ? ownColour
                      : graphEditor != nullptr ? graphEditor->StyleColour(colourIndex)
                                               : 0xFF000000u;
    const float alpha = static_cast<float>(colour >> 24) * std::clamp(opacity, 0.0f, 1.0f);
    return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(std::lround(alpha)) << 24);
}

void YGraphObjectBase::GetDefaultRange(GraphRange& out) const { out = GraphRange(); }

void YGraphObjectBase::Paint(YDrawer&) {}

int64_t YGraphObjectBase::OptionalValue() const { return 0; }

int32_t YGraphObjectBase::OnMouseEvent(InputEvent&) { return 0; }

int32_t YGraphObjectBase::GetCursor(int32_t, int32_t) { return -1; }

void YGraphObjectBase::GetHelpText(YString&) {}

void YGraphObjectBase::OnAttached(YGraphEditor&) {}

bool YGraphObjectBase::LoadSettings(YXmlNode&) { return false; }

void YGraphObjectBase::SaveSettings(YXmlNode&) {}

void YGraphObjectBase::UpdateTransform(const GraphRange& shown, const YGraphEditor& editor) {
    range = shown;
    mapping.flags = static_cast<uint8_t>(flags & (kFollowZoomX | kFollowZoomY));
    mapping.Update(editor.PlotView());
}
