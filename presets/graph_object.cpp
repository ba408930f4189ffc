#include "presets/graph_object.h"

#include <algorithm>
#include <cmath>

#include "core/containers/hashed_name.h"
#include "core/events/caption_ref.h"
#include "graphics/drawer/drawer.h"
#include "gui/control/control.h"
#include "gui/control/preset_name_editor.h"
#include "xml/dom/xml_node.h"

namespace veltrane::inline presets {

YGraphObjectBase::~YGraphObjectBase() {
    if (graphEditor != nullptr) {
        YArray<YGraphObjectBase*>& list = graphEditor->GraphObjects();
        const auto found = std::find(list.begin(), list.end(), this);
        if (found != list.end()) {
            graphEditor = nullptr;
            if (layerControl) {
                layerControl->BeforeDestroy();
                layerControl.reset();  // leaves the editor's children on its way
            }
            list.RemoveAt_Ptr(static_cast<int32_t>(found - list.begin()), true);
        } else {
            // Not in the list: the control goes with the editor's children.
            (void)layerControl.release();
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

bool YGraphObjectBase::SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool,
                                  const YString& suggestedName) {
    YPresetNameEditor* editor = GetPresetNameEditor();
    return element != nullptr && editor != nullptr &&
           editor->EditPresetNameAndInfo(*element, presetCount, window, suggestedName);
}

bool YGraphObjectBase::LoadPreset(YXmlNode*, YControl*) { return false; }

void YGraphObjectBase::OnRandomized() {}

uint32_t YGraphObjectBase::GetColor(YDrawer& drawer) const {
    const uint32_t style = drawer.GetStdColor(colourIndex);
    const uint32_t styleAlpha = style >> 24;
    uint32_t rgb = style & 0x00FFFFFFu;
    uint32_t alpha = 0;
    const auto scaled = [this](uint32_t a) {
        const double value = static_cast<double>(a) * static_cast<double>(opacity);
        if (!(value > 0.0)) return 0u;  // also a NaN opacity
        return static_cast<uint32_t>(std::min(value, 255.0));
    };
    if ((ownColour >> 24) != 0) {
        rgb = ownColour & 0x00FFFFFFu;
        alpha = ((scaled(ownColour >> 24) + 1) * styleAlpha) >> 8;
    } else {
        alpha = scaled(styleAlpha);
    }
    return rgb | (std::max<uint32_t>(alpha, 1) << 24);
}

void YGraphObjectBase::GetDefaultRange(GraphRange& out) const { out = GraphRange(); }

void YGraphObjectBase::Paint(YDrawer&) {}

void YGraphObjectBase::GetMinimalSize(int32_t& width, int32_t& height) {
    width = 0;
    height = 0;
}

int32_t YGraphObjectBase::OnMouseEvent(InputEvent&) { return 0; }

int32_t YGraphObjectBase::GetCursor(int32_t, int32_t) { return -1; }

void YGraphObjectBase::GetHelp(YXmlNode&) {}

void YGraphObjectBase::ResetState() {}

void YGraphObjectBase::WriteDocumentation(void*) {}

void YGraphObjectBase::OnViewChanged(YGraphEditor&) {}

bool YGraphObjectBase::SaveXml(YXmlNode&) { return false; }

void YGraphObjectBase::LoadXml(YXmlNode&) {}

void YGraphObjectBase::UpdateTransform(const GraphRange& shown, const YGraphEditor& editor) {
    range = shown;
    mapping.flags = static_cast<uint8_t>(flags & (kFollowZoomX | kFollowZoomY));
    mapping.Update(editor.PlotView());
}

}  // namespace veltrane::inline presets
