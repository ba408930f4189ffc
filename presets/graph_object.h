#pragma once
// The base of every object a graph editor draws and edits as a layer (value and envelope graphs,
// waveform layers, step graphs, the signal generator's objects). It speaks the controls' preset
// protocol, so a graph object names and asks for presets like a control, and it owns what the
// editor attaches to it. GUI thread only.

#include <cstdint>
#include <memory>

#include "core/base/array.h"
#include "core/events/event.h"
#include "core/base/ystring.h"
#include "gui/dialogs/graph_mapping.h"
#include "xml/dom/xml_attachment.h"

namespace veltrane::inline core {
class YCaptionRef;
}
namespace veltrane::inline xml {
class YXmlNode;
}
namespace veltrane::inline graphics {
class YDrawer;
}
namespace veltrane::inline gui {
class YControl;
struct InputEvent;
}  // namespace veltrane::inline gui

namespace veltrane::inline presets {

class YGraphObjectBase;

/// What a graph object needs of the editor that holds it; the editor itself comes later.
class YGraphEditor {
public:
    virtual ~YGraphEditor() = default;
    /// The editor's object list, in painting order; the entries are borrowed.
    virtual YArray<YGraphObjectBase*>& GraphObjects() = 0;
    /// Where the graph area is and which part of each axis it shows.
    virtual GraphPlotView PlotView() const = 0;
    /// The style colour of the index (bytes B, G, R, A).
    virtual uint32_t StyleColour(int32_t index) const = 0;
};

class YGraphObjectBase : public YEventReceiver {
public:
    /// Flag bits as the editor reads them: Interactive and Visible together offer the object
    /// input and cursor queries; Visible alone paints it and collects its help; WantsLayer asks
    /// for an own layer control when the GUI draws in software; OnTop paints it in the second
    /// pass; the follow flags make the object's mapping follow the editor's zoom.
    enum Flags : uint8_t {
        kInteractive = 0x01,
        kVisible = 0x02,
        kWantsLayer = 0x04,
        kOnTop = 0x08,
        kFollowZoomX = 0x20,
        kFollowZoomY = 0x40,
        kInitialFlags = 0x73,
    };

    YGraphObjectBase() = default;
    /// Leaves the editor's object list when it is in it (deleting the handle control), deletes an
    /// owned attachment and disconnects from every event.
    ~YGraphObjectBase() override;

    // ---- The virtual operations, in their slot order ----
    /// Slot 1: false.
    virtual bool WantsExpandedPreset();
    /// Slot 2: false without a "name" attribute; else the name, or "Unnamed preset" when it is
    /// empty, and true.
    virtual bool GetPresetName(YXmlNode* element, YCaptionRef& caption);
    /// Slot 3: asks the installed preset-name editor for the new preset's name and information
    /// and writes them onto the element; false when cancelled, without an editor or element.
    virtual bool SavePreset(YXmlNode* element, int32_t presetCount, YControl* window, bool quiet,
                            const YString& suggestedName);
    /// Slot 4: false (nothing loaded).
    virtual bool LoadPreset(YXmlNode* element, YControl* window);
    /// Slot 5: nothing.
    virtual void OnRandomized();
    /// Slot 6: the drawer's style colour of the colour index, or the own colour when its alpha
    /// is not 0 (its alpha times the opacity, then times the style alpha); the alpha scaled by
    /// the opacity, truncated to 0..255 and never 0.
    virtual uint32_t GetColor(YDrawer& drawer) const;
    /// Slot 7: 0, 1, 0, 1; the editor takes it from the first object added to it.
    virtual void GetDefaultRange(GraphRange& range) const;
    /// Slot 8: nothing.
    virtual void Paint(YDrawer& drawer);
    /// Slot 9: the smallest plot the object needs; 0 x 0.
    virtual void GetMinimalSize(int32_t& width, int32_t& height);
    /// Slot 10: 0 (not handled).
    virtual int32_t OnMouseEvent(InputEvent& event);
    /// Slot 11: -1 (no pointer).
    virtual int32_t GetCursor(int32_t x, int32_t y);
    /// Slot 12: fills a help node ("controlname", "control", "controlitem" children); nothing.
    virtual void GetHelp(YXmlNode& node);
    /// Slot 13: from the editor's state reset; nothing.
    virtual void ResetState();
    /// Slot 14: from the editor's documentation; nothing.
    virtual void WriteDocumentation(void* writer);
    /// Slot 15: after the object is added, on every view change and plot rearrangement; nothing.
    virtual void OnViewChanged(YGraphEditor& editor);
    /// Slot 16: false (nothing saved).
    virtual bool SaveXml(YXmlNode& element);
    /// Slot 17: nothing.
    virtual void LoadXml(YXmlNode& element);

    /// Copies the shown range into the mapping's record and maps it onto the editor's graph area,
    /// through the editor's zoom on the axes whose follow flag is set.
    void UpdateTransform(const GraphRange& shown, const YGraphEditor& editor);

    std::unique_ptr<YControl> layerControl;  // created by the editor for flag kWantsLayer
    YGraphEditor* graphEditor = nullptr;     // set exactly while the object is in its list
    int32_t colourIndex = 1;
    uint32_t ownColour = 0x00FFFFFF;
    float opacity = 1.0f;
    YString name;
    YXmlAttachmentSlot attachment;
    uint8_t flags = kInitialFlags;
    GraphRange range;
    GraphMapping mapping{range};
};

}  // namespace veltrane::inline presets
